# TELVIO_SANITIZE=address,undefined: every target, tests and tools included, built with those
# sanitizers. Undefined behaviour aborts like an address error, so a test that meets either fails.
set(TELVIO_SANITIZE "" CACHE STRING "Sanitizers to build with, comma-separated (address,undefined)")

# Runtime options of every test, inherited by the programs a test starts. Leaks are checked at
# exit (the default), which the program itself skips by leaving through _Exit: its leaks show in
# the tests that run it in-process. Freed memory stays mapped: the allocator's timer for giving it
# back reads the clock from inside malloc, which the tests' faked clock cannot serve (it loads
# its own symbols on first use and allocates doing so).
set(TELVIO_SANITIZER_ENVIRONMENT
    "ASAN_OPTIONS=set:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:allocator_release_to_os_interval_ms=-1"
    "UBSAN_OPTIONS=set:print_stacktrace=1:halt_on_error=1")

if(TELVIO_SANITIZE)
  string(REPLACE "," ";" telvio_sanitizers "${TELVIO_SANITIZE}")
  foreach(sanitizer IN LISTS telvio_sanitizers)
    if(NOT sanitizer MATCHES "^(address|undefined)$")
      message(FATAL_ERROR "TELVIO_SANITIZE: \"${sanitizer}\" is not one of address, undefined")
    endif()
  endforeach()
  list(JOIN telvio_sanitizers "," telvio_sanitize_flag)
  add_compile_options(-fsanitize=${telvio_sanitize_flag} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${telvio_sanitize_flag})
  # Compiled as sanitizer builds usually are: -O1 keeps the reports' stacks true and compiles in
  # a fraction of -O3's time; line tables are all a report's stack needs. These follow the build
  # type's flags, so they win over its -O level.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-O1 -gline-tables-only)
  else()
    add_compile_options(-O1 -g1)
  endif()
  # The code that arranges the heap, and the tests that bound the address space, step aside
  # for AddressSanitizer's allocator and shadow memory (clang does not define gcc's macro).
  if("address" IN_LIST telvio_sanitizers)
    add_compile_definitions(TELVIO_ADDRESS_SANITIZER=1)
  endif()
endif()

# telvio_sanitizer_environment(tests...): the runtime options above for tests added by name.
function(telvio_sanitizer_environment)
  if(TELVIO_SANITIZE)
    set_tests_properties(${ARGN} PROPERTIES ENVIRONMENT_MODIFICATION "${TELVIO_SANITIZER_ENVIRONMENT}")
  endif()
endfunction()

# telvio_sanitizer_discovered_environment(target): the same for the tests gtest_discover_tests
# finds in `target` when CTest runs. Its PROPERTIES flatten a list of variables into separate
# arguments, so the options are applied by a script CTest reads after the discovered tests.
function(telvio_sanitizer_discovered_environment target)
  if(NOT TELVIO_SANITIZE)
    return()
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_sanitizer_environment.cmake)
  file(WRITE ${script}
       "set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT_MODIFICATION \"${TELVIO_SANITIZER_ENVIRONMENT}\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
