# `cmake --install BUILD --prefix PREFIX` with no completion script built beforehand: every
# installed file must be there, and the bash script must complete telvio.
file(REMOVE_RECURSE "${PREFIX}" "${BUILD}/completions")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE failed)
if(NOT failed EQUAL 0)
  message(FATAL_ERROR "install failed (${failed}):\n${out}${err}")
endif()
foreach(path bin/telvio bin/telvio.ps1 share/bash-completion/completions/telvio share/zsh/site-functions/_telvio
             share/fish/vendor_completions.d/telvio.fish)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(READ "${PREFIX}/share/bash-completion/completions/telvio" bash)
if(NOT bash MATCHES "complete .*telvio")
  message(FATAL_ERROR "the bash script does not complete telvio:\n${bash}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
