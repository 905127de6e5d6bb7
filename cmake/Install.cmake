# The executable plus one completion script per shell, where each shell looks for them. The
# program being installed writes the scripts during the install, so an install needs nothing
# built beyond the program itself.
install(TARGETS telvio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(completion_dir ${CMAKE_BINARY_DIR}/completions)
install(CODE "
  file(MAKE_DIRECTORY \"${completion_dir}\")
  foreach(pair bash:telvio.bash zsh:_telvio fish:telvio.fish powershell:telvio.ps1)
    string(REPLACE \":\" \";\" pair \"\${pair}\")
    list(GET pair 0 shell)
    list(GET pair 1 name)
    execute_process(COMMAND \"$<TARGET_FILE:telvio>\" __quarn completion \${shell}
                    OUTPUT_FILE \"${completion_dir}/\${name}\" RESULT_VARIABLE failed)
    if(NOT failed EQUAL 0)
      message(FATAL_ERROR \"$<TARGET_FILE:telvio> __quarn completion \${shell}: \${failed}\")
    endif()
  endforeach()")
install(FILES ${completion_dir}/telvio.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME telvio)
install(FILES ${completion_dir}/_telvio DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
install(FILES ${completion_dir}/telvio.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
install(FILES ${completion_dir}/telvio.ps1 DESTINATION ${CMAKE_INSTALL_BINDIR})

if(TELVIO_BUILD_TESTS)
  # Installs into a scratch prefix from whatever the tree holds, as `cmake --install` after
  # `scripts/demo` (which builds the program and the sandbox only) does.
  add_test(NAME install_writes_completions
    COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_BINARY_DIR}/install-check
            -P ${PROJECT_SOURCE_DIR}/tests/install/check_install.cmake)
endif()
