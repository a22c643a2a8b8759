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
# comment); its tests follow, indented. A suite whose every test ends in one of two parameter
# names (a client's suite over its two transports: Name/LocalChild, Name/Http) becomes one entry
# per parameter, <PREFIX><Suite>/<parameter>: on many cores the halves of these long suites run
# side by side. Suites of more parameters (tables) stay one process.
# One list item a line (a semicolon in a parameter's printed value would split its line).
string(REPLACE ";" "," listed "${listed}")
string(REPLACE "\n" ";" lines "${listed}")
set(entries "")
set(suite "")
# Adds the entry of `suite` (with its parameters' entries when it splits).
macro(add_suite)
  if(NOT suite STREQUAL "")
    list(REMOVE_DUPLICATES parameters)
    list(LENGTH parameters count)
    if(split AND count EQUAL 2)
      foreach(parameter IN LISTS parameters)
        add_entry("${suite}/${parameter}" "${suite}.*/${parameter}")
      endforeach()
    else()
      add_entry("${suite}" "${suite}.*")
    endif()
  endif()
endmacro()
function(add_entry name filter)
  string(APPEND entries
    "add_test([==[${PREFIX}${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${PREFIX}${name}]==] PROPERTIES "
    "WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==])\n")
  set(entries "${entries}" PARENT_SCOPE)
endfunction()
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.")
    add_suite()
    set(suite "${CMAKE_MATCH_1}")
    set(parameters "")
    set(split TRUE)
  elseif(line MATCHES "^  ([^ ]+)" AND NOT suite STREQUAL "")
    if(CMAKE_MATCH_1 MATCHES "/([^/]+)$")
      list(APPEND parameters "${CMAKE_MATCH_1}")
    else()
      set(split FALSE)
    endif()
  endif()
endforeach()
add_suite()
if(entries STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} listed no test suite:\n${listed}")
endif()
file(WRITE "${OUTPUT}" "${entries}")
