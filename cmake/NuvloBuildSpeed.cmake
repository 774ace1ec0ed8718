# Build speed: the build is limited by total compile work, so debug information is kept to line
# tables (-g1: back traces and profiles still name functions and lines) and linking uses lld.
include(CheckLinkerFlag)

foreach(config RELWITHDEBINFO DEBUG)
  string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_${config} "${CMAKE_CXX_FLAGS_${config}}")
endforeach()

# g++ collects its garbage from 128 MB of heap on; a batch needs 1 to 2 GB, so collecting from
# 1 GB on spends about a tenth less CPU for about a fifth more memory per compile.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-heapsize=1048576)
endif()

check_linker_flag(CXX -fuse-ld=lld NUVLO_HAS_LLD)
if(NUVLO_HAS_LLD)
  add_link_options(-fuse-ld=lld)
else()
  message(WARNING "lld not found (scripts/install-deps installs it); linking with the default linker")
endif()

# Unity builds: most of a file's compile time is spent parsing the same headers, so neighbouring
# files (the glob keeps a folder's files together) are compiled as one. Touching one file rebuilds
# its batch only. A file-local name must therefore be distinct within its folder's batch.
# Batches of 32 took about a tenth less CPU than 16 for the library (side by side: the inline
# functions and templates its files share are optimised once per batch), as for a test program,
# for about 2 GB per compile and twice the rebuild of one touched file.
# A target's batches are filled evenly (up to the size below), so no small last batch parses the
# headers of a full one again for a few files. The suite's tree takes larger batches (Makefile).
set(NUVLO_UNITY_BATCH_SIZE 32 CACHE STRING "Most source files per unity batch (0: one batch per target)")
set(NUVLO_TEST_UNITY_BATCH_SIZE 32 CACHE STRING "Most source files per unity batch of a test program")
option(NUVLO_UNITY_BUILD "Compile neighbouring files as one" ON)
function(nuvlo_unity target)
  set(batch ${NUVLO_UNITY_BATCH_SIZE})
  if(ARGC GREATER 1)
    set(batch ${ARGV1})
  endif()
  if(batch GREATER 0)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(count GREATER 0)
      math(EXPR batches "(${count} + ${batch} - 1) / ${batch}")
      math(EXPR batch "(${count} + ${batches} - 1) / ${batches}")
    endif()
  endif()
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ${NUVLO_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE ${batch})
  # g++ takes an included .cpp for a header and warns about each coroutine frame that holds a
  # file-local type; within one batch that is no fault.
  if(NUVLO_UNITY_BUILD)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# Most of a test batch's compile time goes to optimising code that runs once (test bodies,
# fixtures, the stand-in); -Og takes about a fifth less than -O1 (and -O1 half of -O2) and keeps
# the suite quick. The client keeps -O2. The test support and the test programs share one
# precompiled header, so both take the same level.
# Their line tables cost a tenth of a test batch and serve only a debugger: a failing check names
# its own file and line. The sanitizer builds keep them (-DNUVLO_TEST_DEBUG_INFO=-g1), so that
# their reports name the test's lines.
set(NUVLO_TEST_OPTIMISATION -Og CACHE STRING "Optimisation of the test support and the test programs")
set(NUVLO_TEST_DEBUG_INFO -g0 CACHE STRING "Debug information of the test support and the test programs")
function(nuvlo_test_optimisation target)
  target_compile_options(${target} PRIVATE ${NUVLO_TEST_OPTIMISATION} ${NUVLO_TEST_DEBUG_INFO})
endfunction()

# `make test` builds a tree of its own in which the client library takes the tests' level as well:
# side by side, a library batch at -Og without line tables took about two fifths less CPU than at
# -O2 -g1, and at -O2 the library was more than half of a clean build's work. The client that
# `make run` and `make bench` build keeps -O2 -g1, and `make asan` and `make tsan` run the suite
# against the library at -O2.
option(NUVLO_LIBRARY_AT_TEST_LEVEL "Build the client library at the tests' optimisation level" OFF)
function(nuvlo_library_optimisation target)
  if(NUVLO_LIBRARY_AT_TEST_LEVEL)
    nuvlo_test_optimisation(${target})
  endif()
endfunction()
