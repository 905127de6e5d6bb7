# Version metadata from git, refreshed on every build without forcing a relink when unchanged.
set(TELVIO_BUILDINFO ${CMAKE_BINARY_DIR}/generated/build_info.cpp)
add_custom_target(telvio_buildinfo_gen
  COMMAND ${CMAKE_COMMAND} -DSRC=${PROJECT_SOURCE_DIR} -DOUT=${TELVIO_BUILDINFO}
          -P ${PROJECT_SOURCE_DIR}/cmake/WriteBuildInfo.cmake
  BYPRODUCTS ${TELVIO_BUILDINFO}
  COMMENT "" VERBATIM)
