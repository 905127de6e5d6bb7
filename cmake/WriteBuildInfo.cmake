# Writes build_info.cpp from `git` when SRC is a checkout; empty fields otherwise.
set(revision "")
set(commit_time "")
set(modified "false")
set(tag_version "")
find_program(GIT git)
if(GIT AND EXISTS ${SRC}/.git)
  execute_process(COMMAND ${GIT} -C ${SRC} rev-parse HEAD
    OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    set(revision "")
  endif()
  if(revision)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${GIT} -C ${SRC} show -s --format=%cd --date=format-local:%Y-%m-%dT%H:%M:%SZ HEAD
      OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT} -C ${SRC} status --porcelain --untracked-files=no
      OUTPUT_VARIABLE dirty OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(dirty)
      set(modified "true")
    endif()
    execute_process(COMMAND ${GIT} -C ${SRC} describe --tags --exact-match HEAD
      OUTPUT_VARIABLE tag_version OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(tag_version AND modified)
      set(tag_version "${tag_version}+dirty")
    endif()
  endif()
endif()
if(revision)
  set(has "true")
else()
  set(has "false")
endif()
set(content "// Generated at build time from git metadata.
#include \"quarn/version.h\"
namespace quarn {
extern const BuildMetadata kBuildMetadata;
const BuildMetadata kBuildMetadata{${has}, \"${tag_version}\", \"${revision}\", \"${commit_time}\", ${modified}};
}
")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT "${old}" STREQUAL "${content}")
  file(WRITE ${OUT} "${content}")
endif()
