# The suite's names read well and stay put: every test binary lists the same names twice in a row,
# and neither those listings nor CTest's own carry gtest's byte dumps ("N-byte object <...>") of a
# case that cannot print itself. Run as:
#   cmake -DBINARIES=<a,b,...> -DCTEST=<ctest> -DBUILD_DIR=<build> -P test_names.cmake
foreach(variable BINARIES CTEST BUILD_DIR)
  if(NOT ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()
string(REPLACE "," ";" binaries "${BINARIES}")

function(listing out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "listing failed (${result}): ${ARGN}\n${errors}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(check_listing name text again)
  if(NOT text STREQUAL again)
    message(FATAL_ERROR "${name}: two listings differ")
  endif()
  string(REGEX MATCHALL "[^\n]*[0-9]+-byte object <[^\n]*" dumps "${text}")
  if(dumps)
    list(LENGTH dumps count)
    list(GET dumps 0 first)
    message(FATAL_ERROR "${name}: ${count} names show a byte dump, the first:\n${first}")
  endif()
endfunction()

foreach(binary IN LISTS binaries)
  listing(first ${binary} --gtest_list_tests)
  listing(second ${binary} --gtest_list_tests)
  get_filename_component(name ${binary} NAME)
  check_listing(${name} "${first}" "${second}")
endforeach()

listing(first ${CTEST} --test-dir ${BUILD_DIR} -N)
listing(second ${CTEST} --test-dir ${BUILD_DIR} -N)
check_listing("ctest -N" "${first}" "${second}")
message(STATUS "test names are readable and the same in two listings")
