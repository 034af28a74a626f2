# Debian packages with CPack: "vexlor" (the utility, its bundle, vexlor-image, vexlor-media,
# the viewer, manual pages, desktop entry, icon and metainfo; run-time
# dependencies computed by dpkg-shlibdeps) and "vexlor-dev" (static libraries,
# headers, CMake package, pkg-config file, the developers' reference).
# `make package` builds both.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexlor)
set(CPACK_PACKAGE_VENDOR Vexlor)
set(CPACK_PACKAGE_CONTACT "Vexlor packaging <packages@vexlor.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "base of the Vexlor 3D rendering applications")
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The programs' debug information goes into a debug-symbols package
# (vexlor-dbgsym, files under /usr/lib/debug/.build-id/ where the crash
# reports' symbolisation finds them by build id); CPack strips the packaged
# programs itself when it splits it off, so it must not strip them first.
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE OFF)
set(CPACK_DEBIAN_RUNTIME_DEBUGINFO_PACKAGE ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://help.vexlor.com/utility/")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME vexlor)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
# Pictures in SVG (the window icon) and the X platform of the toolkit.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libqt6svg6, qt6-qpa-plugins")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "The utility starts the application base of the Vexlor family of 3D rendering\n\
applications and shows what it knows: its version, the application log, the\n\
media folder and the diagnostic collections of earlier runs. vexlor-image\n\
shows, decodes and converts pictures (TGA, Radiance HDR, PSD and the common\n\
formats); vexlor-media builds and searches the media library of a media folder.\n\
vexlor-viewer looks at renders and textures: Radiance HDR with exposure, TGA,\n\
layered PSD and the common formats.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME vexlor-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
    "vexlor (= ${PROJECT_VERSION}), qt6-base-dev, libsqlite3-dev, libfreeimage-dev, \
libavformat-dev, libavcodec-dev, libavutil-dev, libswscale-dev, libdw-dev, pkg-config")
set(CPACK_DEBIAN_DEV_DESCRIPTION
    "Development files: static libraries, headers, a CMake package\n\
(find_package(Vexlor CONFIG)) and a pkg-config file for building programs on\n\
the Vexlor application base: reporter and log, paths and files, threads, XML\n\
and translations, SQLite layer and media library, image buffers and codecs,\n\
the image services and the user-interface kit. The developers' reference\n\
(HTML) is in /usr/share/doc/vexlor-dev/html.")

# Copyright and change log where Debian's policy wants them, in both packages.
set(KORVEL_DOC_STAGE ${CMAKE_CURRENT_BINARY_DIR}/packaging/doc)
file(MAKE_DIRECTORY ${KORVEL_DOC_STAGE})
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright ${KORVEL_DOC_STAGE}/copyright COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${KORVEL_DOC_STAGE}/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${KORVEL_DOC_STAGE}/changelog)
foreach(component runtime dev)
    set(package vexlor)
    if(component STREQUAL "dev")
        set(package vexlor-dev)
    endif()
    install(FILES ${KORVEL_DOC_STAGE}/copyright ${KORVEL_DOC_STAGE}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

include(CPack)
