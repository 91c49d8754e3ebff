# Runs a test program as a user would, with HOME pointing at a fresh folder and no XDG folders set,
# and fails when anything appears in that folder: test programs keep the user's home untouched.
#   cmake -DPROGRAM=<test program> -DFILTER=<gtest filter> -P CheckHomeUntouched.cmake
if(DEFINED ENV{TMPDIR})
  set(temp $ENV{TMPDIR})
else()
  set(temp /tmp)
endif()
string(RANDOM LENGTH 10 suffix)
set(home ${temp}/talvir-userhome-${suffix})
file(MAKE_DIRECTORY ${home})

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env HOME=${home} --unset=XDG_CONFIG_HOME --unset=XDG_CACHE_HOME
    --unset=XDG_DATA_HOME --unset=XDG_STATE_HOME --unset=XDG_RUNTIME_DIR --unset=TALVIR_REGISTRY_FILE
    ${PROGRAM} --gtest_filter=${FILTER}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output
  TIMEOUT 100)
file(GLOB_RECURSE written LIST_DIRECTORIES true ${home}/*)
file(REMOVE_RECURSE ${home})

if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_filter=${FILTER} failed (${result}):\n${output}")
endif()
if(written)
  list(JOIN written "\n  " listing)
  message(FATAL_ERROR "The run wrote into the user's home:\n  ${listing}")
endif()
