# Installs the build into a scratch DESTDIR with the Debian prefix and checks the tree: exactly
# the expected files, the man page as configured, the desktop entry, icons and documents as
# committed, a 256 x 256 PNG icon, and the window module where the installed program looks for it.
# cmake -DBUILD_DIR=... -DSOURCE_DIR=... [-DWINDOW_MODULE=lib/...so] [-DFULL_PROGRAM=lib/...]
#       -P check-install-tree.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/expected-files.cmake)

set(root ${BUILD_DIR}/packaging/install-tree-check)
file(REMOVE_RECURSE ${root})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${root}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE install_rc OUTPUT_VARIABLE install_log ERROR_VARIABLE install_log)
if(NOT install_rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${install_log}")
endif()

TraxplotExpectedFiles(${SOURCE_DIR} relative)
list(TRANSFORM relative PREPEND usr/ OUTPUT_VARIABLE expected)
file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
list(SORT found)
TraxplotCompareFileLists("The install tree" "${expected}" "${found}")
set(usr ${root}/usr)

function(ExpectSameFile installed source)
  file(SHA256 ${installed} installed_sum)
  file(SHA256 ${source} source_sum)
  if(NOT installed_sum STREQUAL source_sum)
    message(FATAL_ERROR "${installed} is not a copy of ${source}")
  endif()
endfunction()
ExpectSameFile(${usr}/share/applications/traxplot.desktop ${SOURCE_DIR}/packaging/traxplot.desktop)
ExpectSameFile(${usr}/share/icons/hicolor/scalable/apps/traxplot.svg
               ${SOURCE_DIR}/packaging/traxplot.svg)
ExpectSameFile(${usr}/share/icons/hicolor/256x256/apps/traxplot.png
               ${SOURCE_DIR}/packaging/traxplot.png)
ExpectSameFile(${usr}/share/doc/traxplot/copyright ${SOURCE_DIR}/packaging/copyright)
foreach(doc README.md docs/decisions.md)
  get_filename_component(name ${doc} NAME)
  if(EXISTS ${SOURCE_DIR}/${doc})
    ExpectSameFile(${usr}/share/doc/traxplot/${name} ${SOURCE_DIR}/${doc})
  endif()
endforeach()

# The page is gzip data that unpacks to the configured page.
execute_process(COMMAND gzip -dc ${usr}/share/man/man1/traxplot.1.gz
                RESULT_VARIABLE gzip_rc OUTPUT_VARIABLE unpacked ERROR_VARIABLE gzip_log)
file(READ ${BUILD_DIR}/packaging/traxplot.1 configured)
if(NOT gzip_rc EQUAL 0 OR NOT unpacked STREQUAL configured)
  message(FATAL_ERROR "The installed man page does not unpack to ${BUILD_DIR}/packaging/traxplot.1 "
                      "${gzip_log}")
endif()

# PNG signature, then the IHDR chunk: width and height as 32-bit big-endian numbers.
file(READ ${usr}/share/icons/hicolor/256x256/apps/traxplot.png png_head LIMIT 24 HEX)
if(NOT png_head MATCHES "^89504e470d0a1a0a0000000d4948445200000100" OR
   NOT png_head MATCHES "00000100$")
  message(FATAL_ERROR "The 256x256 icon is not a 256 x 256 PNG (header ${png_head})")
endif()

foreach(program bin/traxplot ${FULL_PROGRAM})
  file(READ ${usr}/${program} elf_head LIMIT 4 HEX)
  if(NOT elf_head STREQUAL "7f454c46")
    message(FATAL_ERROR "${program} is not an executable (header ${elf_head})")
  endif()
endforeach()

# The installed program finds and loads its window module (through the full program, where the
# two are apart): asked for a window on a display that is not there, it is SDL in the module that
# says so, not the program that the module or the full program is missing.
if(WINDOW_MODULE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=WAYLAND_DISPLAY DISPLAY=:32767 SDL_VIDEODRIVER=x11
                          ${usr}/bin/traxplot --window
                  INPUT_FILE /dev/null RESULT_VARIABLE window_rc OUTPUT_VARIABLE window_log
                  ERROR_VARIABLE window_log)
  if(NOT window_rc EQUAL 2 OR NOT window_log MATCHES "cannot reach the display :32767 for the window")
    message(FATAL_ERROR "The installed traxplot does not load its window module ${WINDOW_MODULE} "
                        "(exit ${window_rc}): ${window_log}")
  endif()
endif()

# The desktop entry starts the installed program and names the installed icon.
file(STRINGS ${usr}/share/applications/traxplot.desktop exec_line REGEX "^Exec=")
file(STRINGS ${usr}/share/applications/traxplot.desktop icon_line REGEX "^Icon=")
if(NOT exec_line MATCHES "^Exec=traxplot( |$)" OR NOT icon_line STREQUAL "Icon=traxplot")
  message(FATAL_ERROR "The desktop entry does not start bin/traxplot with the traxplot icon: "
                      "${exec_line} ${icon_line}")
endif()

file(REMOVE_RECURSE ${root})
