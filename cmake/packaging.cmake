# Installing traxplot as a Debian desktop program: the man page, the desktop entry, the icons and
# the documents under the GNU directories, and the .deb that CPack builds from that install tree.
# The version comes from project() alone; the man page and the package take it from there.

set(TRAXPLOT_PACKAGING_SOURCE ${PROJECT_SOURCE_DIR}/packaging)
set(TRAXPLOT_PACKAGING_BINARY ${PROJECT_BINARY_DIR}/packaging)

# The man page date: SOURCE_DATE_EPOCH when a reproducible build sets it, otherwise the date of
# the page's last commit, and only outside a checkout the day of configuring.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP TRAXPLOT_MAN_DATE "%Y-%m-%d" UTC)
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%cs -- packaging/traxplot.1.in
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE TRAXPLOT_MAN_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET)
  endif()
  if(NOT TRAXPLOT_MAN_DATE MATCHES "^[0-9]+-[0-9]+-[0-9]+$")
    string(TIMESTAMP TRAXPLOT_MAN_DATE "%Y-%m-%d" UTC)
  endif()
endif()

configure_file(${TRAXPLOT_PACKAGING_SOURCE}/traxplot.1.in ${TRAXPLOT_PACKAGING_BINARY}/traxplot.1 @ONLY)

# Debian ships man pages gzipped; -n keeps the name and time out of the header so the page is
# the same byte for byte on every build.
find_program(TRAXPLOT_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${TRAXPLOT_PACKAGING_BINARY}/traxplot.1.gz
                   COMMAND ${TRAXPLOT_GZIP} -9 -n -k -f traxplot.1
                   WORKING_DIRECTORY ${TRAXPLOT_PACKAGING_BINARY}
                   DEPENDS ${TRAXPLOT_PACKAGING_BINARY}/traxplot.1
                   COMMENT "Compressing the traxplot man page" VERBATIM)
add_custom_target(traxplot_man_page ALL DEPENDS ${TRAXPLOT_PACKAGING_BINARY}/traxplot.1.gz)

install(FILES ${TRAXPLOT_PACKAGING_BINARY}/traxplot.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${TRAXPLOT_PACKAGING_SOURCE}/traxplot.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TRAXPLOT_PACKAGING_SOURCE}/traxplot.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${TRAXPLOT_PACKAGING_SOURCE}/traxplot.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

# The README and the decisions are written alongside the code; whichever is there when the tree
# is installed goes in, so neither has to exist before the other can be packaged.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/decisions.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR} OPTIONAL)
# Debian's machine-readable copyright file: the MIT licence of LICENSE, under the name Debian uses.
install(FILES ${TRAXPLOT_PACKAGING_SOURCE}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME traxplot)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "traxplot developers")
set(CPACK_PACKAGE_CONTACT "traxplot developers <traxplot@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Debian's extended description: lines under 80 columns, an empty line between paragraphs.
set(CPACK_PACKAGE_DESCRIPTION
    "An interactive planner for model-railroad track layouts built from
sectional track: American Flyer S, Lionel O27, O, O72 and Super O, Atlas HO
and N. The layout is built one numbered command at a time from full and half
straights and curves, with reversals, free placement and branch points.
Every section is drawn to scale, each joint is ticked, and a panel keeps the
parts list. A demo plays ten built-in layouts.

traxplot runs in a window or in a terminal, and in scripted runs that type a
key script and write the final screen as text or PNG and the plotting state
as JSON.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "traxplot developers <traxplot@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libpng is loaded when the first PNG is written, not linked, so dpkg-shlibdeps cannot see it.
if(NOT TRAXPLOT_STATIC_PNG)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libpng16-16")
endif()
# cairo is loaded only for the plan's PDF: without it everything else works.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcairo2")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
find_program(TRAXPLOT_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT TRAXPLOT_DPKG_SHLIBDEPS)
  message(WARNING "dpkg-shlibdeps not found (package dpkg-dev): a .deb built here lists no "
                  "library dependencies")
endif()
include(CPack)

if(TRAXPLOT_TESTS)
  set(checks ${TRAXPLOT_PACKAGING_SOURCE}/tests)
  set(module_options "")
  if(TARGET traxplot_window_module)
    set(module_options -DWINDOW_MODULE=${TRAXPLOT_MODULE_DIR}/traxplot-window.so
                       -DWINDOW_MODULE_FILE=$<TARGET_FILE:traxplot_window_module>)
  endif()
  if(TARGET traxplot_full)
    list(APPEND module_options -DFULL_PROGRAM=${TRAXPLOT_MODULE_DIR}/traxplot-full
                               -DFULL_PROGRAM_FILE=$<TARGET_FILE:traxplot_full>)
  endif()
  add_test(NAME packaging.man_page_renders
           COMMAND sh ${checks}/check-man-page.sh ${TRAXPLOT_PACKAGING_BINARY}/traxplot.1
                   ${PROJECT_VERSION})
  add_test(NAME packaging.man_page_documents_every_option
           COMMAND sh ${checks}/check-man-page-options.sh ${TRAXPLOT_PACKAGING_BINARY}/traxplot.1
                   $<TARGET_FILE:traxplot> ${PROJECT_VERSION})
  add_test(NAME packaging.man_page_example_runs
           COMMAND sh ${checks}/check-man-page-example.sh ${TRAXPLOT_PACKAGING_BINARY}/traxplot.1
                   $<TARGET_FILE:traxplot>)
  add_test(NAME packaging.desktop_entry_valid
           COMMAND sh ${checks}/check-desktop-entry.sh ${TRAXPLOT_PACKAGING_SOURCE}/traxplot.desktop)
  add_test(NAME packaging.install_tree
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
                   -DSOURCE_DIR=${PROJECT_SOURCE_DIR} ${module_options} -P ${checks}/check-install-tree.cmake)
  add_test(NAME packaging.debian_package
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
                   -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
                   -DBINARY=$<TARGET_FILE:traxplot> -DCPACK=${CMAKE_CPACK_COMMAND} ${module_options}
                   -P ${checks}/check-debian-package.cmake)
  # Both install the whole build; the package check also lets cpack run its own build step.
  set_tests_properties(packaging.install_tree packaging.debian_package PROPERTIES
                       LABELS packaging RESOURCE_LOCK traxplot_install)
  # The install check loads the window module: in a sanitizer build the system libraries behind
  # SDL leak, as in the window check.
  set_tests_properties(packaging.install_tree PROPERTIES ENVIRONMENT
                       "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/e2e/lsan.supp:print_suppressions=0")
  set_tests_properties(packaging.man_page_renders packaging.man_page_documents_every_option
                       packaging.man_page_example_runs packaging.desktop_entry_valid
                       PROPERTIES LABELS packaging)
  unset(checks)
  unset(module_options)
endif()
