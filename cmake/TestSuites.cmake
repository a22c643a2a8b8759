# One ctest entry per GoogleTest suite.
#
# A sanitizer-built test program spends about half a second of processor time starting and
# ending (the sanitizers' set-up, the leak check at exit) whatever it runs: one process per
# test cost more than the tests themselves. Each suite runs in one process instead, its tests
# one after another as the program runs them without a filter.

# qmsy_test_suites(TARGET PREFIX): after each link of TARGET, lists its suites
# (--gtest_list_tests) and registers one entry per suite, named <PREFIX><Suite>
# (store.UsersDAOTest, tamber.Transports/HvTAPIClientCallTest), which runs
# TARGET --gtest_filter=<Suite>.* in the current binary directory. Until TARGET is built,
# ctest shows TARGET_NOT_BUILT instead.
function(qmsy_test_suites target prefix)
  set(suites "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS "${suites}"
    COMMAND "${CMAKE_COMMAND}" -D "PROGRAM=$<TARGET_FILE:${target}>" -D "PREFIX=${prefix}"
            -D "WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}" -D "OUTPUT=${suites}"
            -P "${PROJECT_SOURCE_DIR}/cmake/ListTestSuites.cmake"
    VERBATIM)
  set(include "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  file(WRITE "${include}"
    "if(EXISTS \"${suites}\")\n"
    "  include(\"${suites}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include}")
endfunction()
