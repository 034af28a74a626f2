# Installation: the libraries with their headers under include/vexlor/<layer>/,
# a CMake package (find_package(Vexlor CONFIG) → Vexlor::korvel_<layer>), a
# pkg-config file (component "dev"), the utility with its bundle, desktop
# entry, metainfo and icon, and the commands with their manual pages
# (component "runtime"). The Debian packages follow the two components.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KORVEL_INSTALLED_LIBRARIES)
set(KORVEL_PKGCONFIG_LIBS)
foreach(layer IN LISTS KORVEL_LAYERS)
    if(TARGET korvel_${layer})
        list(APPEND KORVEL_INSTALLED_LIBRARIES korvel_${layer})
        # Static libraries link highest layer first.
        list(PREPEND KORVEL_PKGCONFIG_LIBS -lkorvel_${layer})
        install(DIRECTORY src/${layer}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vexlor/${layer}
                COMPONENT dev FILES_MATCHING PATTERN "*.h")
    endif()
endforeach()

target_include_directories(korvel_foundation PUBLIC
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/vexlor>)

install(TARGETS ${KORVEL_INSTALLED_LIBRARIES} EXPORT VexlorTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(EXPORT VexlorTargets NAMESPACE Vexlor::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vexlor COMPONENT dev)

# What the libraries need from the system, found again by the package's users.
set(KORVEL_CONFIG_DEPENDENCIES "find_dependency(Threads)\n")
set(KORVEL_PKGCONFIG_REQUIRES "")
if(TARGET korvel_db)
    string(APPEND KORVEL_CONFIG_DEPENDENCIES "find_dependency(SQLite3)\n")
    list(APPEND KORVEL_PKGCONFIG_REQUIRES sqlite3)
endif()
if(TARGET korvel_platform)
    string(APPEND KORVEL_CONFIG_DEPENDENCIES "find_dependency(Qt6 COMPONENTS Core Gui Widgets DBus)\n")
    list(APPEND KORVEL_PKGCONFIG_REQUIRES Qt6Core Qt6Gui Qt6Widgets Qt6DBus)
endif()
foreach(extra IN LISTS KORVEL_EXTRA_CONFIG_DEPENDENCIES)
    string(APPEND KORVEL_CONFIG_DEPENDENCIES "${extra}\n")
endforeach()
list(APPEND KORVEL_PKGCONFIG_REQUIRES ${KORVEL_EXTRA_PKGCONFIG_REQUIRES})

configure_package_config_file(cmake/VexlorConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/VexlorConfig.cmake
    INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vexlor)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VexlorConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VexlorConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/VexlorConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vexlor COMPONENT dev)

list(JOIN KORVEL_PKGCONFIG_LIBS " " KORVEL_PKGCONFIG_LIBS)
list(JOIN KORVEL_PKGCONFIG_REQUIRES ", " KORVEL_PKGCONFIG_REQUIRES)
configure_file(cmake/vexlor.pc.in ${CMAKE_CURRENT_BINARY_DIR}/vexlor.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vexlor.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

# An application of the family: the executable, its bundle (the bundle look-up
# finds <prefix>/share/<exe>/ from <prefix>/bin/<exe>), desktop entry, icon and
# metainfo, all named by the desktop identifier `id`.
function(korvel_install_application exe bundle id)
    install(TARGETS ${exe} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
    install(DIRECTORY ${bundle}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/${exe} COMPONENT runtime)
    install(FILES packaging/${id}.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/${exe}/Resources COMPONENT runtime)
    install(FILES packaging/${id}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT runtime)
    install(FILES packaging/${id}.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT runtime)
    configure_file(packaging/${id}.metainfo.xml ${CMAKE_CURRENT_BINARY_DIR}/${id}.metainfo.xml
                   @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${id}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT runtime)
endfunction()
korvel_install_application(vexlor-utility app/bundle com.vexlor.VexlorUtility)
# Manual pages go compressed, as Debian's policy wants them.
function(korvel_install_manual page)
    set(staged ${CMAKE_CURRENT_BINARY_DIR}/packaging/${page})
    configure_file(${PROJECT_SOURCE_DIR}/packaging/${page} ${staged} COPYONLY)
    execute_process(COMMAND gzip -9nf ${staged})
    install(FILES ${staged}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
endfunction()
korvel_install_manual(vexlor-utility.1)
# The main window's picture, made by `make package` (the metainfo's screenshot).
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/main-window.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vexlor-utility/screenshots COMPONENT runtime
        OPTIONAL)
# The viewer, installed as the utility is.
if(TARGET vexlor-viewer)
    korvel_install_application(vexlor-viewer viewer/bundle com.vexlor.VexlorViewer)
    korvel_install_manual(vexlor-viewer.1)
endif()
if(TARGET vexlor-image)
    install(TARGETS vexlor-image RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
    if(TARGET vexlor-image-platform)
        # Where vexlor-image looks for its platform module.
        get_target_property(module_dir vexlor-image-platform VEXLOR_INSTALL_DIR)
        install(TARGETS vexlor-image-platform LIBRARY DESTINATION ${module_dir}
                COMPONENT runtime)
    endif()
    korvel_install_manual(vexlor-image.1)
    # The desktop's thumbnailer entry, and the Radiance HDR type for the shared
    # MIME database (whose own package rebuilds it by a trigger on the folder).
    install(FILES packaging/vexlor.thumbnailer
            DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers COMPONENT runtime)
    install(FILES packaging/vexlor-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
            RENAME vexlor.xml COMPONENT runtime)
endif()
if(TARGET vexlor-media)
    install(TARGETS vexlor-media RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
    korvel_install_manual(vexlor-media.1)
endif()
