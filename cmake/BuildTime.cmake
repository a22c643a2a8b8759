# What shortens a clean build of the trees; nothing here changes what is built.
#
# The sources are small beside the headers they include (Poco, Boost, GoogleTest, the standard
# library): a library or test program is compiled as a few unity sources of several files each
# (QMSY_UNITY_BUILD, on by default; off, every file is compiled alone, as a check that each
# stands on its own includes). Precompiled headers were measured beside the unity sources and
# made the sanitizer build slower (a header of some 150 MB read by every unity source): none.
option(QMSY_UNITY_BUILD "Compile each library and test program as a few unity sources" ON)

# The compiler cache, when there is one (never required; QMSY_CCACHE=OFF or CCACHE_DISABLE=1
# turns it off).
option(QMSY_CCACHE "Compile through ccache when it is installed" ON)
if(QMSY_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(QMSY_CCACHE_PROGRAM ccache)
  if(QMSY_CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER ${QMSY_CCACHE_PROGRAM})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${QMSY_CCACHE_PROGRAM})
  endif()
endif()

# qmsy_unity_build(TARGET...): each TARGET compiled as unity sources of eight files. A file's
# internal names (in an unnamed namespace, or static) must then be the only ones of their name
# in the whole TARGET, whichever batch the file falls in: with the tests, ctest's unity.<TARGET>
# compiles all the files of TARGET as one source with its own flags (cmake/unity_names.py), and
# fails on two files that define the same name, wherever the batch boundaries fall.
function(qmsy_unity_build)
  if(QMSY_UNITY_BUILD)
    set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  if(QMSY_BUILD_TESTS AND CMAKE_EXPORT_COMPILE_COMMANDS)
    foreach(target IN LISTS ARGN)
      get_target_property(binary_dir ${target} BINARY_DIR)
      add_test(NAME unity.${target}
               COMMAND ${QMSY_SYSTEM_PYTHON3} ${PROJECT_SOURCE_DIR}/cmake/unity_names.py
                       ${PROJECT_BINARY_DIR}/compile_commands.json
                       ${binary_dir}/CMakeFiles/${target}.dir)
      set_tests_properties(unity.${target} PROPERTIES LABELS unity TIMEOUT 300)
    endforeach()
  endif()
endfunction()
