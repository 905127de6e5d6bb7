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
  # GCC 12 reports false -Wrestrict (and -Wmaybe-uninitialized) positives inside libstdc++'s
  # string and std::function code at -O2.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
                         -Wno-restrict -Wno-maybe-uninitialized)
  if(TELVIO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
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
  telvio_warnings(${layer}_tests)
  gtest_discover_tests(${layer}_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "TELVIO_BIN=$<TARGET_FILE:telvio>")
  telvio_sanitizer_discovered_environment(${layer}_tests)
endfunction()
