# Run by qmsy_test_suites (cmake/TestSuites.cmake) after a test program is linked: writes
# OUTPUT, the ctest entries of the suites of PROGRAM, each named PREFIX<Suite> and running
# PROGRAM --gtest_filter=<Suite>.* in WORKING_DIRECTORY.
#
#   cmake -D PROGRAM=... -D PREFIX=... -D WORKING_DIRECTORY=... -D OUTPUT=... -P ListTestSuites.cmake
execute_process(
  COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  TIMEOUT 60
  RESULT_VARIABLE result
  OUTPUT_VARIABLE listed
  ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listed}${errors}")
endif()

# A suite's line is its name and a full stop (a typed or parameterised suite's may end in a
# comment); its tests follow, indented.
string(REGEX MATCHALL "(^|\n)[^ \n#][^ \n]*\\." lines "${listed}")
set(entries "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  string(REGEX REPLACE "\\.$" "" suite "${line}")
  string(APPEND entries
    "add_test([==[${PREFIX}${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${PREFIX}${suite}]==] PROPERTIES "
    "WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==])\n")
endforeach()
if(entries STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} listed no test suite:\n${listed}")
endif()
file(WRITE "${OUTPUT}" "${entries}")
