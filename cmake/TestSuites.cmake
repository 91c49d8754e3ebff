# Run after a test program is built: lists its tests and writes one ctest entry per test suite, named
# "<program>/<suite>", that runs the suite's tests in one process (--gtest_filter=<suite>.*). A suite's
# time-out is the per-test time-out times its number of tests. Disabled tests are left out, as gtest
# leaves them out.
#   TEST_PROGRAM  the test program      WORKING_DIR  the folder the tests run in
#   OUTPUT        the ctest file        TIMEOUT_PER_TEST  seconds
execute_process(COMMAND "${TEST_PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIR}" TIMEOUT 300
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_PROGRAM} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()
get_filename_component(program "${TEST_PROGRAM}" NAME)

# One line at a time; brackets and semicolons of parameter names are kept out of the list's way.
string(REPLACE "[" "<" listing "${listing}")
string(REPLACE "]" ">" listing "${listing}")
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "^DISABLED_|/DISABLED_")
      set(suite "")
    else()
      list(APPEND suites "${suite}")
      set(count_${suite} 0)
    endif()
  elseif(suite AND line MATCHES "^  ([^ #]+)")
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
      math(EXPR count_${suite} "${count_${suite}} + 1")
    endif()
  endif()
endforeach()

set(script "")
foreach(suite IN LISTS suites)
  if(count_${suite} EQUAL 0)
    continue()
  endif()
  math(EXPR timeout "${count_${suite}} * ${TIMEOUT_PER_TEST}")
  string(APPEND script
    "add_test([=[${program}/${suite}]=] [==[${TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([=[${program}/${suite}]=] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==] "
    "TIMEOUT ${timeout})\n")
endforeach()
file(WRITE "${OUTPUT}" "${script}")
