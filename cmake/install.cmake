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

# The .pc file names the prefix it is installed to. It is written when it
# is installed, so that `cmake --install --prefix` counts, and its libdir
# and includedir are plain paths (pkg-config leaves "pkgconfig/../.." as it
# is). With DESTDIR it names the final prefix, as a package needs.
install(CODE "
  set(MT_PC_TEMPLATE \"${PROJECT_SOURCE_DIR}/cmake/moltracore.pc.in\")
  set(MT_PC_OUT \"${PROJECT_BINARY_DIR}/moltracore.pc\")
  set(MT_INSTALL_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(MT_INSTALL_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(MT_VERSION \"${PROJECT_VERSION}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/write_pc.cmake\")
")
install(FILES ${PROJECT_BINARY_DIR}/moltracore.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The documents: the tool's formats, the post language, the messages.
file(GLOB MT_DOCS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${MT_DOCS} DESTINATION ${CMAKE_INSTALL_DOCDIR})
