# The executable plus one completion script per shell, where each shell looks for them.
install(TARGETS telvio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(completion_dir ${CMAKE_BINARY_DIR}/completions)
add_custom_command(TARGET telvio POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${completion_dir}
  COMMAND $<TARGET_FILE:telvio> __quarn completion bash > ${completion_dir}/telvio.bash
  COMMAND $<TARGET_FILE:telvio> __quarn completion zsh > ${completion_dir}/_telvio
  COMMAND $<TARGET_FILE:telvio> __quarn completion fish > ${completion_dir}/telvio.fish
  COMMAND $<TARGET_FILE:telvio> __quarn completion powershell > ${completion_dir}/telvio.ps1
  VERBATIM)
install(FILES ${completion_dir}/telvio.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME telvio)
install(FILES ${completion_dir}/_telvio DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
install(FILES ${completion_dir}/telvio.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
install(FILES ${completion_dir}/telvio.ps1 DESTINATION ${CMAKE_INSTALL_BINDIR})
