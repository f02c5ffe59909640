# The files that installing traxplot puts under its prefix, the same for `cmake --install` and
# for the .deb. The README and the decisions are there whenever the source tree has them; the
# window module (WINDOW_MODULE, relative to the prefix) whenever the build has a window, and the
# full program (FULL_PROGRAM) whenever the program a user starts is the static one.
function(TraxplotExpectedFiles source_dir out_var)
  set(files
      bin/traxplot
      share/applications/traxplot.desktop
      share/icons/hicolor/256x256/apps/traxplot.png
      share/icons/hicolor/scalable/apps/traxplot.svg
      share/doc/traxplot/copyright
      share/man/man1/traxplot.1.gz)
  if(EXISTS ${source_dir}/README.md)
    list(APPEND files share/doc/traxplot/README.md)
  endif()
  if(EXISTS ${source_dir}/docs/decisions.md)
    list(APPEND files share/doc/traxplot/decisions.md)
  endif()
  if(WINDOW_MODULE)
    list(APPEND files ${WINDOW_MODULE})
  endif()
  if(FULL_PROGRAM)
    list(APPEND files ${FULL_PROGRAM})
  endif()
  list(SORT files)
  set(${out_var} ${files} PARENT_SCOPE)
endfunction()

# Fails with the files that are missing from `found` and those it has beyond `expected`.
function(TraxplotCompareFileLists what expected found)
  set(missing ${expected})
  set(extra ${found})
  if(found)
    list(REMOVE_ITEM missing ${found})
  endif()
  if(expected)
    list(REMOVE_ITEM extra ${expected})
  endif()
  if(missing OR extra)
    list(JOIN missing "\n  " missing_text)
    list(JOIN extra "\n  " extra_text)
    message(FATAL_ERROR "${what} differs from the expected list.\n"
                        "Missing:\n  ${missing_text}\nNot expected:\n  ${extra_text}")
  endif()
endfunction()
