# Builds the .deb with CPack into a scratch folder and checks it without installing it: the file
# name, the control fields, dependencies that cover every shared library the program loads,
# and a payload of exactly the expected files, owned by root with Debian's modes.
# The window module is held to the same: its SDL2 must be in Depends although the program itself
# never links it.
# The full program, where the program a user starts is the static one, is held to it as well.
# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DVERSION=... -DBINARY=... -DCPACK=... [-DWINDOW_MODULE=lib/...so
#       -DWINDOW_MODULE_FILE=...] [-DFULL_PROGRAM=lib/... -DFULL_PROGRAM_FILE=...] -P check-debian-package.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/expected-files.cmake)

function(Run out_var)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed (${rc}):\n${out}\n${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

set(scratch ${BUILD_DIR}/packaging/deb-check)
file(REMOVE_RECURSE ${scratch})
Run(cpack_log ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${scratch})
Run(arch dpkg --print-architecture)

file(GLOB debs RELATIVE ${scratch} ${scratch}/*.deb)
if(NOT debs STREQUAL "traxplot_${VERSION}_${arch}.deb")
  message(FATAL_ERROR "Expected only traxplot_${VERSION}_${arch}.deb, cpack made: ${debs}")
endif()
set(deb ${scratch}/${debs})

function(ExpectField name pattern)
  Run(value dpkg-deb --field ${deb} ${name})
  if(NOT value MATCHES "${pattern}")
    message(FATAL_ERROR "Control field ${name} is '${value}', expected to match '${pattern}'")
  endif()
endfunction()
string(REPLACE "." "\\." version_pattern "${VERSION}")
ExpectField(Package "^traxplot$")
ExpectField(Version "^${version_pattern}$")
ExpectField(Architecture "^${arch}$")
ExpectField(Section "^graphics$")
ExpectField(Priority "^optional$")
ExpectField(Maintainer "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
# A one-line synopsis, then an extended description of indented lines.
ExpectField(Description "^[^\n]+\n [^\n]+\n [^\n]+")

# dpkg-shlibdeps ran when every library the program needs belongs to a package in Depends.
Run(depends dpkg-deb --field ${deb} Depends)
string(REGEX MATCHALL "[a-z0-9][a-z0-9.+-]+" depends_names "${depends}")
if(NOT "libc6" IN_LIST depends_names)
  message(FATAL_ERROR "Depends has no libc6, so dpkg-shlibdeps did not run: '${depends}'")
endif()
# libpng is loaded by its soname when a PNG is written, so no NEEDED entry names it.
if(NOT "libpng16-16" IN_LIST depends_names)
  message(FATAL_ERROR "Depends does not name libpng16-16, which the program loads to write a PNG: '${depends}'")
endif()
set(needed "")
foreach(object ${BINARY} ${FULL_PROGRAM_FILE} ${WINDOW_MODULE_FILE})
  # A static program has no dynamic section: readelf says so and names no library.
  execute_process(COMMAND readelf --dynamic ${object} OUTPUT_VARIABLE dynamic ERROR_QUIET)
  string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" object_needed "${dynamic}")
  list(APPEND needed ${object_needed})
endforeach()
list(REMOVE_DUPLICATES needed)
if(WINDOW_MODULE_FILE AND NOT needed MATCHES "libSDL2")
  message(FATAL_ERROR "The window module ${WINDOW_MODULE_FILE} does not link SDL2: ${needed}")
endif()
foreach(entry IN LISTS needed)
  string(REGEX REPLACE "Shared library: \\[([^]]+)\\]" "\\1" soname "${entry}")
  Run(owners dpkg --search "*/${soname}")
  string(REGEX MATCHALL "(^|\n)[^:,\n]+" owner_names "${owners}")
  set(covered FALSE)
  foreach(owner IN LISTS owner_names)
    string(STRIP "${owner}" owner)
    if(owner IN_LIST depends_names)
      set(covered TRUE)
    endif()
  endforeach()
  if(NOT covered)
    message(FATAL_ERROR "${soname} (from ${owners}) is not covered by Depends: '${depends}'")
  endif()
endforeach()

# Payload: regular files only, each root-owned; the programs 0755, everything else (the window
# module too, as Debian installs shared objects) 0644.
Run(contents dpkg-deb --contents ${deb})
string(REPLACE "\n" ";" lines "${contents}")
set(found "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^-")
    continue()
  endif()
  if(NOT line MATCHES "^(-[rwx-]+) root/root +[0-9]+ [0-9-]+ [0-9:]+ \\./usr/(.+)$")
    message(FATAL_ERROR "Unexpected entry in the package: ${line}")
  endif()
  set(mode ${CMAKE_MATCH_1})
  set(path ${CMAKE_MATCH_2})
  list(APPEND found ${path})
  if(path STREQUAL "bin/traxplot" OR (FULL_PROGRAM AND path STREQUAL FULL_PROGRAM))
    set(wanted_mode "-rwxr-xr-x")
  else()
    set(wanted_mode "-rw-r--r--")
  endif()
  if(NOT mode STREQUAL wanted_mode)
    message(FATAL_ERROR "${path} has mode ${mode} in the package, expected ${wanted_mode}")
  endif()
endforeach()
list(SORT found)
TraxplotExpectedFiles(${SOURCE_DIR} expected)
TraxplotCompareFileLists("The package payload under /usr" "${expected}" "${found}")

file(REMOVE_RECURSE ${scratch})
