# The libFuzzer targets (`make fuzz`): clang with AddressSanitizer and UndefinedBehaviorSanitizer,
# the flags coming from the Makefile so the client's code is instrumented too. Each target is its
# logic from Tests/Fuzz/ (also replayed over its corpus by the ordinary tests) behind one entry
# point; of the client's sources only those the targets' logic reaches are compiled.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "NUVLO_FUZZ needs clang and libFuzzer (make fuzz configures clang++-14)")
endif()

# The sources `seeds` reach: the seeds and, transitively, the sources of every header of the
# project they include (the .cpp files beside a header whose names begin with its own, and those
# in a folder of its name).
function(nuvlo_source_closure out)
  set(pending ${ARGN})
  set(seen)
  set(sources)
  while(pending)
    list(POP_FRONT pending file)
    if(file IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${file})
    if(file MATCHES "\\.cpp$")
      list(APPEND sources ${file})
    endif()
    file(STRINGS ${file} lines REGEX "^#include \"")
    foreach(line ${lines})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
      foreach(base Sources Tests)
        set(path ${CMAKE_SOURCE_DIR}/${base}/${included})
        if(EXISTS ${path})
          list(APPEND pending ${path})
          if(path MATCHES "\\.h$")
            string(REGEX REPLACE "\\.h$" "" stem ${path})
            file(GLOB parts ${stem}*.cpp ${stem}/*.cpp)
            list(APPEND pending ${parts})
          endif()
          break()
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# <executable>:<logic class>; the corpus of each is Tests/Fuzz/corpus/<executable>/.
set(NUVLO_FUZZERS
  json_records:JSONRecordsFuzzer
  local_files:LocalFilesFuzzer
  validation_manifest:ValidationManifestFuzzer
  url_dispatcher:URLDispatcherFuzzer
  page_bridges:PageBridgesFuzzer
  event_socket:EventSocketFuzzer)
# Sources no include leads to: the settings window's members defined in each pane's files, the
# WebSocket task's network half, and the image decoders, a file a format behind one header.
set(NUVLO_FUZZ_EXTRA_SEEDS
  Sources/Settings/*/SettingsShell*.cpp
  Sources/Platform/Network/WebSocket*.cpp
  Sources/Platform/ImageDecoding/*.cpp)

# The sources every target reaches are compiled once, in unity batches, into one library that each
# target links. Each batch is compiled whole, so a target can pull in the sources its batch-mates
# reach and the library holds them all. Sorted, a folder's files share a batch as they do in the
# client's library.
set(seeds)
foreach(pattern ${NUVLO_FUZZ_EXTRA_SEEDS})
  file(GLOB matched CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${pattern})
  list(APPEND seeds ${matched})
endforeach()
foreach(pair ${NUVLO_FUZZERS})
  string(REGEX REPLACE "^.*:" "" logic ${pair})
  list(APPEND seeds ${CMAKE_SOURCE_DIR}/Tests/Fuzz/${logic}.cpp)
endforeach()
nuvlo_source_closure(reached ${seeds})
list(FILTER reached EXCLUDE REGEX "/Tests/Fuzz/")
list(REMOVE_ITEM reached ${CMAKE_SOURCE_DIR}/Sources/Platform/Runtime/AsioCompilation.cpp)
list(SORT reached)
get_target_property(NUVLO_CORE_LINKS NuvloCore INTERFACE_LINK_LIBRARIES)
add_library(nuvlo_fuzz_sources STATIC EXCLUDE_FROM_ALL ${reached})
target_include_directories(nuvlo_fuzz_sources PUBLIC Sources Tests)
target_link_libraries(nuvlo_fuzz_sources PUBLIC ${NUVLO_CORE_LINKS} GTest::gtest)
target_compile_definitions(nuvlo_fuzz_sources PUBLIC
  NUVLO_BUILD_DIR="${CMAKE_BINARY_DIR}" NUVLO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_precompile_headers(nuvlo_fuzz_sources PRIVATE Sources/Platform/Precompiled.h)
nuvlo_warnings(nuvlo_fuzz_sources)
nuvlo_unity(nuvlo_fuzz_sources)

add_custom_target(fuzzers)
foreach(pair ${NUVLO_FUZZERS})
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 name)
  list(GET pair 1 logic)
  add_executable(${name} EXCLUDE_FROM_ALL Tests/Fuzz/Entry/LibFuzzerEntry.cpp Tests/Fuzz/${logic}.cpp)
  target_compile_definitions(${name} PRIVATE NUVLO_FUZZER=${logic} NUVLO_FUZZER_HEADER="Fuzz/${logic}.h")
  target_link_libraries(${name} PRIVATE nuvlo_fuzz_sources)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_precompile_headers(${name} REUSE_FROM nuvlo_fuzz_sources)
  nuvlo_warnings(${name})
  add_dependencies(fuzzers ${name})
endforeach()

# The simulator: the whole client and its test support (the stand-in, the delegate's fixture), so
# it links the client's library and the test support library, built by clang here too, instead of
# the sources the other targets reach. Its corpus is Tests/Fuzz/corpus/simulation/.
file(GLOB_RECURSE simulation_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Tests/Simulation/*.cpp)
list(FILTER simulation_sources EXCLUDE REGEX "/SimulationTests\\.cpp$")
add_executable(simulation EXCLUDE_FROM_ALL Tests/Fuzz/Entry/LibFuzzerEntry.cpp Tests/App/AppDelegate/AppDelegateTest.cpp
  ${simulation_sources})
target_compile_definitions(simulation PRIVATE NUVLO_FUZZER=SimulationFuzzer NUVLO_FUZZER_HEADER="Simulation/SimulationFuzzer.h")
target_link_libraries(simulation PRIVATE NuvloTestSupport)
target_link_options(simulation PRIVATE -fsanitize=fuzzer)
target_precompile_headers(simulation REUSE_FROM NuvloTestSupport)
nuvlo_warnings(simulation)
nuvlo_finds_modules(simulation)
add_dependencies(fuzzers simulation)
