# Install rules, the CMake package (zspriteConfig.cmake, zspriteConfigVersion.cmake, the
# exported targets zsprite::engine and zsprite::platform) and zsprite.pc.
include(CMakePackageConfigHelpers)

set(zsprite_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/zsprite)

# The engine's public headers. The benchmark scene's headers sit beside it in src/scene: they
# belong to the programs, not to the library, and are not installed.
install(FILES
    ${PROJECT_SOURCE_DIR}/include/zsprite/band_runner.h
    ${PROJECT_SOURCE_DIR}/include/zsprite/cpu.h
    ${PROJECT_SOURCE_DIR}/include/zsprite/draw_params.h
    ${PROJECT_SOURCE_DIR}/include/zsprite/encodings.h
    ${PROJECT_SOURCE_DIR}/include/zsprite/export.h
    ${PROJECT_SOURCE_DIR}/include/zsprite/global.h
    ${PROJECT_SOURCE_DIR}/include/zsprite/pic_writer.h
    ${PROJECT_SOURCE_DIR}/include/zsprite/pictures.h
    ${PROJECT_SOURCE_DIR}/include/zsprite/row_views.h
    ${PROJECT_SOURCE_DIR}/include/zsprite/set_file.h
    ${PROJECT_SOURCE_DIR}/include/zsprite/surfaces.h
    ${PROJECT_SOURCE_DIR}/include/zsprite/zsprite.h
    ${PROJECT_BINARY_DIR}/include/zsprite/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zsprite)

set(exported zsprite_engine)
set(ZSPRITE_HAS_PLATFORM OFF)
if(TARGET zsprite_platform)
  list(APPEND exported zsprite_platform)
  set(ZSPRITE_HAS_PLATFORM ON)
  install(FILES ${PROJECT_SOURCE_DIR}/src/platform/include/qimage_bitmap.h
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zsprite/platform)
endif()
install(TARGETS ${exported} EXPORT zspriteTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT zspriteTargets NAMESPACE zsprite:: DESTINATION ${zsprite_cmake_dir})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/zspriteConfig.cmake.in
  ${PROJECT_BINARY_DIR}/zspriteConfig.cmake
  INSTALL_DESTINATION ${zsprite_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zspriteConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zspriteConfig.cmake ${PROJECT_BINARY_DIR}/zspriteConfigVersion.cmake
  DESTINATION ${zsprite_cmake_dir})

# pkg-config: the engine only. A static engine needs the C++ runtime of whoever links it, which
# a C++ compiler driver adds by itself.
# The prefix is found from the .pc file's own place, so `cmake --install --prefix` may move it.
file(RELATIVE_PATH pc_to_prefix /p/${CMAKE_INSTALL_LIBDIR}/pkgconfig /p)
configure_file(${CMAKE_CURRENT_LIST_DIR}/zsprite.pc.in ${PROJECT_BINARY_DIR}/zsprite.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zsprite.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
