# The core (src/data, src/screen, src/plot, src/flow) sees its surroundings only through the display
# surface and the keyboard interface: no file of it may include a front-end header, SDL, libpng or
# a terminal header. Run as: cmake -DSOURCE_DIR=<tree> -P core_includes.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(core_files)
foreach(part data screen plot flow)
  file(GLOB_RECURSE part_files LIST_DIRECTORIES false "${SOURCE_DIR}/src/${part}/*")
  list(APPEND core_files ${part_files})
endforeach()
if(NOT core_files)
  message(FATAL_ERROR "no core files under ${SOURCE_DIR}/src")
endif()

set(forbidden_patterns
    "(^|/)(frontends|app|plan)/"                        # the layers above, also by a relative path
    "^SDL" "^(libpng[0-9]*/)?png" "^zlib\\.h$" "^X11/"    # the window's and the picture's libraries
    "^(ncurses[a-z]*/)?(termios|termio|sgtty|curses|ncurses|term|unistd)\\.h$"  # terminals (ncursesw/ too)
    "^sys/(ioctl|select|poll)\\.h$"
    "^nlohmann/")                                        # the scripted front-end's JSON
set(faults "")
foreach(file IN LISTS core_files)
  file(STRINGS "${file}" include_lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS include_lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"]")
      continue()
    endif()
    set(included "${CMAKE_MATCH_1}")
    foreach(pattern IN LISTS forbidden_patterns)
      if(included MATCHES "${pattern}")
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
        string(APPEND faults "  ${shown}: #include ${included}\n")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "core files include what only a front-end may:\n${faults}")
endif()
list(LENGTH core_files count)
message(STATUS "${count} core files include no front-end, SDL, libpng or terminal header")
