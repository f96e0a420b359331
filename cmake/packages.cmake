# Debian packages by CPack: `zsprite` (the programs, their man pages and bash completion) and
# `libzsprite-dev` (the headers, the static engine, the CMake package and zsprite.pc).
#   cmake --build build && cd build && cpack      (scripts/package.sh does this)
set(ZSPRITE_PACKAGE_MAINTAINER "zsprite developers <zsprite@users.noreply.github.com>"
    CACHE STRING "Maintainer field of the Debian packages")

# Each package carries its copyright file and changelog under /usr/share/doc/<package>.
set(package_docs ${PROJECT_BINARY_DIR}/package-docs)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" licence "${licence}")
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence " ${licence}")
string(TIMESTAMP package_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(gpl_note "")
if(zsprite_links_imagequant)
  set(gpl_note "Comment: The program zsprite links libimagequant, which is under the GPL, version 3
 or later, for 'zsprite pack --make-palette'; the zsprite binary in this package
 is therefore distributed under the GPL-3+: see /usr/share/common-licenses/GPL-3.
 zsprite's own code, and zsprite-gui, are under the Expat (MIT) licence below.
")
endif()
foreach(package zsprite libzsprite-dev)
  set(note "")
  if(package STREQUAL "zsprite")
    set(note "${gpl_note}")
  endif()
  file(WRITE ${package_docs}/${package}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: zsprite
${note}
Files: *
Copyright: 2026 the zsprite authors
License: Expat
${licence}
")
  file(WRITE ${package_docs}/${package}/changelog.Debian
"${package} (${PROJECT_VERSION}-1) unstable; urgency=medium

  * Package made by CPack from the zsprite source tree, version ${PROJECT_VERSION}.

 -- ${ZSPRITE_PACKAGE_MAINTAINER}  ${package_date}
")
endforeach()
find_program(GZIP gzip)
foreach(package zsprite libzsprite-dev)
  set(changelog ${package_docs}/${package}/changelog.Debian)
  if(GZIP)
    execute_process(COMMAND ${GZIP} -9nf -k ${changelog})
  endif()
  set(component programs)
  if(package STREQUAL "libzsprite-dev")
    set(component dev)
  endif()
  install(FILES ${package_docs}/${package}/copyright ${changelog}.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zsprite)
set(CPACK_PACKAGE_VENDOR "the zsprite authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZSPRITE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZSPRITE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME zsprite)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SHLIBDEPS ON)
# The completion needs bash-completion's helpers, and bash-completion loads it.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS bash-completion)
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION
"16-bit sprite engine: benchmark window and picture-set tools
zsprite is a software 2-D rendering engine for 16-bit pixels (5-5-5 and
5-6-5) with z-buffered compositing and six sprite encodings.
.
This package holds its programs: zsprite-gui, a window that renders the
engine's benchmark scene and times every stage, and zsprite, which runs
the same benchmark headless and makes, lists, unpacks and draws picture
sets.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libzsprite-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS "cmake, pkgconf | pkg-config")
set(CPACK_COMPONENT_DEV_DESCRIPTION
"16-bit sprite engine (development files)
zsprite is a software 2-D rendering engine for 16-bit pixels (5-5-5 and
5-6-5): layers, z-layers merged by depth, and picture sets in six sprite
encodings drawn by clipping blitters, with SSE2 and AVX2 kernels chosen at
run time. It needs nothing but the C++ standard library (C++17 headers).
.
This package holds the headers, the static library, the CMake package
(find_package(zsprite), target zsprite::engine) and the pkg-config file.")

include(CPack)
