# The sanitizer option applies to every target the helpers below create, and to the rest.
include(${CMAKE_CURRENT_LIST_DIR}/Sanitize.cmake)

# telvio_add_layer(name DEPS ...): one static library per src/<name> directory.
function(telvio_add_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(telvio_${name} STATIC ${sources})
    target_include_directories(telvio_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(telvio_${name} PUBLIC ${ARG_DEPS})
    telvio_warnings(telvio_${name})
  else()
    add_library(telvio_${name} INTERFACE)
    target_include_directories(telvio_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(telvio_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

function(telvio_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports false -Wrestrict, -Warray-bounds, -Wstringop-overflow and -Wmaybe-uninitialized
    # positives inside libstdc++'s string and std::function code once it is inlined.
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-array-bounds -Wno-stringop-overflow
                           -Wno-maybe-uninitialized)
  else()
    # libstdc++ 12 calls its own deprecated std::get_temporary_buffer from std::stable_sort,
    # which clang reports at every caller; GCC still reports real deprecations.
    target_compile_options(${target} PRIVATE -Wno-deprecated-declarations)
  endif()
  if(TELVIO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# telvio_test_code(target): how test code is compiled. -O1: the code under test comes from the
# libraries at the build's own level, while the tests' own code (assertions, matchers, servers)
# compiles in about half the time of -O3. With GCC the heavy third-party headers are parsed once
# per binary, into a precompiled header: GoogleTest everywhere, httplib and nlohmann/json where
# the test support library brings them. Not with clang: its precompiled header records the
# build directory's path, so the compiler cache would miss every test file in a clone at another
# path, and it saves clang only about a tenth of a test file's time.
function(telvio_test_code target)
  telvio_warnings(${target})
  target_compile_options(${target} PRIVATE -O1)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(headers <gtest/gtest.h> <gmock/gmock.h> <chrono> <filesystem> <functional> <map> <memory> <optional>
              <string> <string_view> <vector>)
  get_target_property(links ${target} LINK_LIBRARIES)
  if(telvio_test_support IN_LIST links)
    list(APPEND headers <httplib.h> <nlohmann/json.hpp>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# telvio_add_test(layer DEPS ...): one GoogleTest binary per tests/<layer> directory.
function(telvio_add_test layer)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${layer}_tests ${sources})
  target_link_libraries(${layer}_tests PRIVATE ${ARG_DEPS} GTest::gtest_main GTest::gmock)
  target_include_directories(${layer}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  telvio_test_code(${layer}_tests)
  gtest_discover_tests(${layer}_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "TELVIO_BIN=$<TARGET_FILE:telvio>")
  telvio_sanitizer_discovered_environment(${layer}_tests)
endfunction()

# telvio_add_fuzz(name DEPS ...): the fuzz target fuzz/<name>.cpp. With TELVIO_FUZZ a libFuzzer
# program, fuzz_<name>; otherwise fuzz_<name>_replay, linked with the replay main. Either way a
# test replays fuzz/corpus/<name> and fuzz/regressions/<name> through it.
function(telvio_add_fuzz name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(inputs ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name} ${CMAKE_CURRENT_SOURCE_DIR}/regressions/${name})
  if(TELVIO_FUZZ)
    set(exe fuzz_${name})
    add_executable(${exe} ${name}.cpp)
    target_compile_options(${exe} PRIVATE -fsanitize=fuzzer)
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
    # libFuzzer runs the inputs it is given once each, and stops, with -runs=0.
    set(replay_args -runs=0 ${inputs})
  else()
    set(exe fuzz_${name}_replay)
    add_executable(${exe} ${name}.cpp)
    target_link_libraries(${exe} PRIVATE telvio_fuzz_replay)
    set(replay_args ${inputs})
  endif()
  target_link_libraries(${exe} PRIVATE telvio_fuzz_input ${ARG_DEPS})
  target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  telvio_warnings(${exe})
  if(TELVIO_BUILD_TESTS)
    add_test(NAME fuzz_replay_${name} COMMAND ${exe} ${replay_args})
    telvio_sanitizer_environment(fuzz_replay_${name})
    set_tests_properties(fuzz_replay_${name} PROPERTIES
                         ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp")
  endif()
endfunction()
