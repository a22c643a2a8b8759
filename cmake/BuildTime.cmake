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

# qmsy_unity_build(TARGET...): each TARGET compiled as unity sources of eight files.
function(qmsy_unity_build)
  if(QMSY_UNITY_BUILD)
    set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

# qmsy_compile_alone(TARGET FILES...): FILES (from the top of the tree) compiled each on its
# own, outside TARGET's unity sources: each defines, in an unnamed namespace, a name that
# another file of TARGET defines too.
function(qmsy_compile_alone target)
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target}
                              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
