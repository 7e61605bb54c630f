# Installation and packages. The tool (component "tool"): the command, its
# man page, licence and changelog; a .tar.gz and a .deb on Linux, a .zip for
# Windows. The reader as a library (component "development"): its headers,
# the static library, a CMake package and a pkg-config file; installed by
# cmake --install, in none of the packages.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(D88CUT_MAINTAINER "d88cut authors <noreply@d88cut.invalid>" CACHE STRING
    "The packages' maintainer: a name and a mail address")

set(generated ${CMAKE_CURRENT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${generated})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md ${CMAKE_CURRENT_SOURCE_DIR}/docs/d88cut.1.in
             ${CMAKE_CURRENT_SOURCE_DIR}/docs/d88image.3 ${CMAKE_CURRENT_SOURCE_DIR}/docs/d88image_fs.3
             ${CMAKE_CURRENT_SOURCE_DIR}/docs/README-Windows.txt)

# The man page carries the project's version.
configure_file(docs/d88cut.1.in ${CMAKE_CURRENT_BINARY_DIR}/docs/d88cut.1 @ONLY)

# Compresses a file as Debian wants it: gzip -9, no name or time stamp.
function(d88cut_gzip input output)
  execute_process(COMMAND gzip -9n -c ${input} OUTPUT_FILE ${output} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot compress ${input}")
  endif()
endfunction()

if(WIN32)
  install(TARGETS d88cut RUNTIME DESTINATION . COMPONENT tool)
  # The zip: d88cut.exe, LICENSE and a README for Windows users beside it,
  # as Windows tools expect them: UTF-8 with a byte order mark, CR LF.
  file(READ docs/README-Windows.txt text)
  string(REPLACE "\n" "\r\n" text "${text}")
  set(byte_order_mark "﻿")  # U+FEFF, the three bytes EF BB BF in UTF-8
  file(WRITE ${generated}/README-Windows.txt "${byte_order_mark}${text}")
  file(READ LICENSE text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${generated}/LICENSE.txt "${text}")
  install(FILES ${generated}/README-Windows.txt DESTINATION . COMPONENT tool)
  install(FILES ${generated}/LICENSE.txt DESTINATION . RENAME LICENSE COMPONENT tool)
else()
  install(TARGETS d88cut RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
  d88cut_gzip(${CMAKE_CURRENT_BINARY_DIR}/docs/d88cut.1 ${generated}/d88cut.1.gz)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md
            -DOUTPUT=${generated}/changelog -DPACKAGE=d88cut "-DMAINTAINER=${D88CUT_MAINTAINER}"
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian_changelog.cmake
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot make the changelog from CHANGELOG.md")
  endif()
  d88cut_gzip(${generated}/changelog ${generated}/changelog.gz)
  install(FILES ${generated}/d88cut.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
  install(FILES ${generated}/changelog.gz docs/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT tool)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT tool)
  if(D88CUT_STATIC)
    # A static build says why it is static (a package built from the
    # default, dynamic build needs no such word).
    install(FILES docs/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
            RENAME d88cut COMPONENT tool)
  endif()
endif()

# The web page, one self-contained file the wasm preset builds
# (build/wasm/web/index.html), shipped as d88cut.html: beside d88cut.exe in
# the zip, in share/d88cut/ in the .tar.gz and the .deb. A package built
# without it leaves the page out.
set(D88CUT_PAGE "" CACHE FILEPATH
    "The built web page (build/wasm/web/index.html) the packages ship as d88cut.html; empty: none")
if(D88CUT_PAGE)
  if(NOT EXISTS "${D88CUT_PAGE}")
    message(FATAL_ERROR "D88CUT_PAGE is ${D88CUT_PAGE}, which does not exist: "
                        "build the page first (cmake --workflow --preset wasm)")
  endif()
  if(WIN32)
    set(page_destination .)
  else()
    set(page_destination ${CMAKE_INSTALL_DATADIR}/d88cut)
  endif()
  install(FILES ${D88CUT_PAGE} DESTINATION ${page_destination} RENAME d88cut.html COMPONENT tool)
  message(STATUS "The packages hold the web page ${D88CUT_PAGE} as d88cut.html")
else()
  message(STATUS "The packages leave the web page out: D88CUT_PAGE is not set "
                 "(build it with the wasm preset, then -DD88CUT_PAGE=build/wasm/web/index.html)")
endif()

# The reader as a library.
set(d88image_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/d88image)
install(TARGETS d88image EXPORT d88imageTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
# Only the interface: consumers include <d88image/d88_image.h>.
install(FILES image/include/d88image/d88_image.h image/include/d88image/file_system.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/d88image COMPONENT development)
install(EXPORT d88imageTargets NAMESPACE d88image:: DESTINATION ${d88image_cmake_dir}
        COMPONENT development)
configure_package_config_file(cmake/d88imageConfig.cmake.in ${generated}/d88imageConfig.cmake
                              INSTALL_DESTINATION ${d88image_cmake_dir})
write_basic_package_version_file(${generated}/d88imageConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
file(RELATIVE_PATH D88IMAGE_PC_TO_INCLUDE /${CMAKE_INSTALL_LIBDIR}/pkgconfig
     /${CMAKE_INSTALL_INCLUDEDIR})
configure_file(cmake/d88image.pc.in ${generated}/d88image.pc @ONLY)
install(FILES ${generated}/d88imageConfig.cmake ${generated}/d88imageConfigVersion.cmake
        DESTINATION ${d88image_cmake_dir} COMPONENT development)
install(FILES ${generated}/d88image.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT development)
# Its references, man pages d88image(3) and d88image_fs(3) (the file
# systems), with the project's version.
foreach(page d88image.3 d88image_fs.3)
  configure_file(docs/${page} ${CMAKE_CURRENT_BINARY_DIR}/docs/${page} @ONLY)
  if(NOT WIN32)
    d88cut_gzip(${CMAKE_CURRENT_BINARY_DIR}/docs/${page} ${generated}/${page}.gz)
    install(FILES ${generated}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man3
            COMPONENT development)
  endif()
endforeach()

set(CPACK_PACKAGE_NAME d88cut)
set(CPACK_PACKAGE_VENDOR "the d88cut authors")
set(CPACK_PACKAGE_CONTACT "${D88CUT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "recognise a disk of a set in a D88 image and cut its files")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_README ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# The packages hold the tool only, not the library's development files: a
# component install of that one component, as one package of the usual name.
set(CPACK_COMPONENTS_ALL tool)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/cpack_options.cmake)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${D88CUT_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The extended description; CPack puts the summary above it.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "d88cut opens a D88 floppy-disk image file, which may hold several disk
images stored back to back, and recognises DISK A, DISK B or DISK C of one
particular software set by the label in the first sector. For DISK B and
DISK C it cuts a fixed catalogue of files out of raw sectors into the
current directory.
.
Every file reaches its name only complete, never written through a link
planted in the directory; damaged disks and unreadable images are reported
on standard error.")
endif()
include(CPack)
