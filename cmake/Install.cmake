# The executable plus one completion script per shell, where each shell looks for them.
install(TARGETS telvio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TELVIO_COMPLETION_DIR}/telvio.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME telvio)
install(FILES ${TELVIO_COMPLETION_DIR}/_telvio DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
install(FILES ${TELVIO_COMPLETION_DIR}/telvio.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
install(FILES ${TELVIO_COMPLETION_DIR}/telvio.ps1 DESTINATION ${CMAKE_INSTALL_BINDIR})
