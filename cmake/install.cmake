include(CMakePackageConfigHelpers)

install(TARGETS moltracore EXPORT moltracoreTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT moltracoreTargets NAMESPACE moltracore::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/moltracore)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/moltracoreConfig.cmake.in
  ${PROJECT_BINARY_DIR}/moltracoreConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/moltracore)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/moltracoreConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/moltracoreConfig.cmake
  ${PROJECT_BINARY_DIR}/moltracoreConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/moltracore)

# The .pc file finds its prefix from where it lies, so an installed tree
# can be moved.
file(RELATIVE_PATH MT_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
configure_file(${PROJECT_SOURCE_DIR}/cmake/moltracore.pc.in
  ${PROJECT_BINARY_DIR}/moltracore.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/moltracore.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The documents: the tool's formats, the post language, the messages.
file(GLOB MT_DOCS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${MT_DOCS} DESTINATION ${CMAKE_INSTALL_DOCDIR})
