# Installation: the libraries with their headers under include/vexlor/<layer>/,
# a CMake package (find_package(Vexlor CONFIG) → Vexlor::korvel_<layer>), a
# pkg-config file (component "dev"), the utility with its bundle, desktop
# entry, metainfo and icon, and the commands with their manual pages
# (component "runtime"). The Debian packages follow the two components.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KORVEL_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vexlor)

# A header whose first line begins with "// Private to" belongs to its layer
# alone (it includes the toolkit's or a codec library's headers, which the
# targets do not provide) and is not installed.
function(korvel_install_headers layer)
    set(folder ${PROJECT_SOURCE_DIR}/src/${layer})
    file(GLOB_RECURSE headers RELATIVE ${folder} CONFIGURE_DEPENDS ${folder}/*.h)
    foreach(header IN LISTS headers)
        file(STRINGS ${folder}/${header} first LIMIT_COUNT 1)
        if(first MATCHES "^// Private to ")
            continue()
        endif()
        set_property(GLOBAL APPEND PROPERTY KORVEL_PUBLIC_HEADERS ${folder}/${header})
        get_filename_component(subfolder ${header} DIRECTORY)
        install(FILES ${folder}/${header}
                DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vexlor/${layer}/${subfolder} COMPONENT dev)
    endforeach()
endfunction()

# One export file per layer, so that a user of the package loads, and finds
# the system libraries for, only the layers it asks for (the config file's
# components). The config file learns for each layer: the layers it links,
# the imported targets it links from outside, and how to find them (the
# layer's KORVEL_FIND_DEPENDENCIES property, lines of CMake).
set(KORVEL_PKGCONFIG_LIBS)
set(KORVEL_CONFIG_LAYER_NAMES)
set(KORVEL_CONFIG_LAYERS "")
foreach(layer IN LISTS KORVEL_LAYERS)
    if(NOT TARGET korvel_${layer})
        continue()
    endif()
    set(target korvel_${layer})
    # The headers ask for C++20 (defaulted comparisons, concepts): so do the targets.
    target_compile_features(${target} PUBLIC cxx_std_20)
    korvel_install_headers(${layer})
    install(TARGETS ${target} EXPORT VexlorTargets-${layer}
            ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
    install(EXPORT VexlorTargets-${layer} NAMESPACE Vexlor::
            DESTINATION ${KORVEL_CMAKE_PACKAGE_DIR} COMPONENT dev)
    # Static libraries link highest layer first.
    list(PREPEND KORVEL_PKGCONFIG_LIBS -l${target})
    list(APPEND KORVEL_CONFIG_LAYER_NAMES ${layer})

    get_target_property(links ${target} LINK_LIBRARIES)
    set(uses)
    set(imports)
    foreach(item IN LISTS links)
        if(item MATCHES "^korvel_(.+)$")
            list(APPEND uses ${CMAKE_MATCH_1})
        elseif(item MATCHES "::")
            list(APPEND imports ${item})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES uses)
    list(REMOVE_DUPLICATES imports)
    get_target_property(find_lines ${target} KORVEL_FIND_DEPENDENCIES)
    if(NOT find_lines)
        set(find_lines "")
    endif()
    list(JOIN find_lines "\n    " find_code)
    string(APPEND KORVEL_CONFIG_LAYERS
        "set(_vexlor_uses_${layer} ${uses})\n"
        "set(_vexlor_imports_${layer} ${imports})\n"
        "macro(_vexlor_find_${layer})\n    ${find_code}\nendmacro()\n")
endforeach()

target_include_directories(korvel_foundation PUBLIC
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/vexlor>)

# Installed code names no folder of the machine it was built on: source paths
# in its debug information and file names are relative to the source tree.
set(korvel_prefix_maps -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${CMAKE_BINARY_DIR}" korvel_build_inside)
if(NOT korvel_build_inside)
    list(APPEND korvel_prefix_maps -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
endif()
foreach(target IN LISTS KORVEL_CONFIG_LAYER_NAMES)
    target_compile_options(korvel_${target} PRIVATE ${korvel_prefix_maps})
endforeach()
# The programs: every target built under app/, viewer/ and tools/.
function(korvel_map_prefixes folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT type STREQUAL "UTILITY")
            target_compile_options(${target} PRIVATE ${korvel_prefix_maps})
        endif()
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder IN LISTS subfolders)
        korvel_map_prefixes(${subfolder})
    endforeach()
endfunction()
foreach(folder app viewer tools)
    if(EXISTS ${PROJECT_SOURCE_DIR}/${folder}/CMakeLists.txt)
        korvel_map_prefixes(${PROJECT_SOURCE_DIR}/${folder})
    endif()
endforeach()

configure_package_config_file(cmake/VexlorConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/VexlorConfig.cmake
    INSTALL_DESTINATION ${KORVEL_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VexlorConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VexlorConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/VexlorConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/FindFreeImage.cmake
        DESTINATION ${KORVEL_CMAKE_PACKAGE_DIR} COMPONENT dev)

# The pkg-config file: every library and what they link, so that a plain
# `pkg-config --libs vexlor` links any program on the base (a static library
# pulls in only what the program uses). Relocatable: the prefix is found from
# the file's own place.
set(KORVEL_PKGCONFIG_REQUIRES)
if(TARGET korvel_db)
    list(APPEND KORVEL_PKGCONFIG_REQUIRES sqlite3)
endif()
if(TARGET korvel_platform)
    list(APPEND KORVEL_PKGCONFIG_REQUIRES Qt6Core Qt6Gui Qt6Widgets Qt6DBus)
endif()
list(APPEND KORVEL_PKGCONFIG_REQUIRES ${KORVEL_EXTRA_PKGCONFIG_REQUIRES})
if(TARGET korvel_image)
    list(APPEND KORVEL_PKGCONFIG_LIBS -lfreeimage)
endif()
list(APPEND KORVEL_PKGCONFIG_LIBS -pthread)
list(JOIN KORVEL_PKGCONFIG_LIBS " " KORVEL_PKGCONFIG_LIBS)
list(JOIN KORVEL_PKGCONFIG_REQUIRES ", " KORVEL_PKGCONFIG_REQUIRES)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(KORVEL_PKGCONFIG_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
    # From <prefix>/<libdir>/pkgconfig back to <prefix>.
    set(KORVEL_PKGCONFIG_PREFIX "\${pcfiledir}/..")
    string(REGEX MATCHALL "[^/]+" libdir_parts "${CMAKE_INSTALL_LIBDIR}")
    foreach(part IN LISTS libdir_parts)
        string(APPEND KORVEL_PKGCONFIG_PREFIX "/..")
    endforeach()
endif()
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
    # Its window on a render, made by `make package` (its metainfo's screenshot).
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/viewer-window.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/vexlor-viewer/screenshots COMPONENT runtime
            OPTIONAL)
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
