# Every dependency is a Debian package (scripts/bootstrap installs them).
find_package(nlohmann_json 3.10 REQUIRED)
find_package(yaml-cpp REQUIRED)
find_package(Threads REQUIRED)

# {fmt} header-only: no shared library to load at start-up.
find_path(FMT_INCLUDE_DIR fmt/format.h REQUIRED)
add_library(telvio_fmt INTERFACE)
target_include_directories(telvio_fmt SYSTEM INTERFACE ${FMT_INCLUDE_DIR})
target_compile_definitions(telvio_fmt INTERFACE FMT_HEADER_ONLY=1)

# yaml-cpp linked statically when the archive is there (start-up cost).
find_library(YAMLCPP_STATIC NAMES libyaml-cpp.a)
if(YAMLCPP_STATIC)
  add_library(telvio_yaml INTERFACE)
  target_link_libraries(telvio_yaml INTERFACE ${YAMLCPP_STATIC})
  # The package's own include directory, without linking its shared library.
  get_target_property(YAMLCPP_INCLUDE_DIRS yaml-cpp INTERFACE_INCLUDE_DIRECTORIES)
  target_include_directories(telvio_yaml SYSTEM INTERFACE ${YAMLCPP_INCLUDE_DIRS})
else()
  add_library(telvio_yaml INTERFACE)
  target_link_libraries(telvio_yaml INTERFACE yaml-cpp)
endif()
