# Install rules, the CMake package (zspriteConfig.cmake, zspriteConfigVersion.cmake, the
# exported targets zsprite::engine and zsprite::platform) and zsprite.pc, by component.
include(CMakePackageConfigHelpers)

set(zsprite_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/zsprite)

# The engine's public headers: every header in include/zsprite. The benchmark scene's headers
# sit beside it in src/scene: they belong to the programs, not to the library.
file(GLOB public_headers ${PROJECT_SOURCE_DIR}/include/zsprite/*.h)
install(FILES ${public_headers} ${PROJECT_BINARY_DIR}/include/zsprite/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zsprite COMPONENT dev)

# Components: `dev` is the engine for developers (the package libzsprite-dev); `platform`, the
# QImage bitmap, is installed by `cmake --install` but packaged by none, since it would make
# the package's users install Qt; the programs install as `programs` (the package zsprite).
install(TARGETS zsprite_engine EXPORT zspriteTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT dev)
install(EXPORT zspriteTargets NAMESPACE zsprite:: DESTINATION ${zsprite_cmake_dir} COMPONENT dev)
if(TARGET zsprite_platform)
  install(FILES ${PROJECT_SOURCE_DIR}/src/platform/include/qimage_bitmap.h
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zsprite/platform COMPONENT platform)
  install(TARGETS zsprite_platform EXPORT zspritePlatformTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT platform
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT platform
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT platform)
  install(EXPORT zspritePlatformTargets NAMESPACE zsprite:: DESTINATION ${zsprite_cmake_dir}
          COMPONENT platform)
endif()

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/zspriteConfig.cmake.in
  ${PROJECT_BINARY_DIR}/zspriteConfig.cmake
  INSTALL_DESTINATION ${zsprite_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zspriteConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zspriteConfig.cmake ${PROJECT_BINARY_DIR}/zspriteConfigVersion.cmake
  DESTINATION ${zsprite_cmake_dir} COMPONENT dev)

# pkg-config: the engine only. A static engine needs the C++ runtime of whoever links it, which
# a C++ compiler driver adds by itself.
# The prefix is found from the .pc file's own place, so `cmake --install --prefix` may move it.
file(RELATIVE_PATH pc_to_prefix /p/${CMAKE_INSTALL_LIBDIR}/pkgconfig /p)
configure_file(${CMAKE_CURRENT_LIST_DIR}/zsprite.pc.in ${PROJECT_BINARY_DIR}/zsprite.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zsprite.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT dev)
