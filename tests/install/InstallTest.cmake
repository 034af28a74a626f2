# Installs the built project into a fresh prefix and checks it from outside:
#   STEP=install   cmake --install into PREFIX
#   STEP=consumer  builds and runs a program against the installed package
#   STEP=utility   starts the installed utility from another folder
#   STEP=headers   compiles every installed header on its own
#   STEP=xmlonly   a program on the XML library alone, through the CMake
#                  package's xml component and through pkg-config
# Variables: BUILD_DIR, SOURCE_DIR, PREFIX, WORK, STEP, SANITIZE, CXX.
function(run)
    execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "failed (${rc}): ${ARGV}\n${out}\n${err}")
    endif()
    set(LAST_OUTPUT "${out}" PARENT_SCOPE)
endfunction()

if(STEP STREQUAL "install")
    file(REMOVE_RECURSE ${PREFIX})
    run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
    foreach(expected
            lib/libkorvel_foundation.a include/vexlor/foundation/XCReporter.h
            include/vexlor/image/tga/qrx_tgatool.h lib/cmake/Vexlor/VexlorConfig.cmake
            lib/pkgconfig/vexlor.pc bin/vexlor-utility share/vexlor-utility/Info.plist
            share/vexlor-utility/Resources/ToolTips/Translations_en.xml
            share/applications/com.vexlor.VexlorUtility.desktop
            share/icons/hicolor/scalable/apps/com.vexlor.VexlorUtility.svg
            bin/vexlor-image share/man/man1/vexlor-image.1.gz
            share/thumbnailers/vexlor.thumbnailer share/mime/packages/vexlor.xml
            bin/vexlor-media share/man/man1/vexlor-media.1.gz
            share/man/man1/vexlor-utility.1.gz share/metainfo/com.vexlor.VexlorUtility.metainfo.xml)
        if(NOT EXISTS ${PREFIX}/${expected})
            message(FATAL_ERROR "not installed: ${expected}")
        endif()
    endforeach()
    # Headers private to a layer stay in the source tree.
    foreach(private platform/ui/QtBridge.h platform/ui/ViewPeer.h platform/ui/peers
            platform/media/MovieInput.h image/freeimage/FreeImageStream.h)
        if(EXISTS ${PREFIX}/include/vexlor/${private})
            message(FATAL_ERROR "private header installed: ${private}")
        endif()
    endforeach()
    # Nothing installed names the tree it was built in (nor, so, the prefix:
    # the package is relocatable). A sanitizer build is never packaged, and its
    # sanitizers keep each object's absolute source name whatever the prefix
    # maps say: there, only the text files are checked.
    set(binary_files "")
    if(SANITIZE)
        set(binary_files -I)
    endif()
    execute_process(COMMAND grep -rlF ${binary_files} -e ${SOURCE_DIR} -e ${BUILD_DIR} ${PREFIX}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE found)
    if(rc EQUAL 0)
        message(FATAL_ERROR "installed files that name the build tree:\n${found}")
    endif()
elseif(STEP STREQUAL "consumer")
    file(REMOVE_RECURSE ${WORK})
    file(MAKE_DIRECTORY ${WORK}/run)
    set(flags "")
    if(SANITIZE)
        set(flags -DCMAKE_CXX_FLAGS=-fsanitize=address,undefined
                  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined)
    endif()
    run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/install/consumer -B ${WORK}/build
        -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_CXX_COMPILER=${CXX} ${flags})
    run(${CMAKE_COMMAND} --build ${WORK}/build)
    run(${WORK}/build/consumer ${WORK}/run)
    message(STATUS "${LAST_OUTPUT}")
elseif(STEP STREQUAL "headers")
    file(REMOVE_RECURSE ${WORK})
    run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/install/headers -B ${WORK}
        -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_CXX_COMPILER=${CXX})
    run(${CMAKE_COMMAND} --build ${WORK} -j2)
elseif(STEP STREQUAL "xmlonly")
    file(REMOVE_RECURSE ${WORK})
    set(flags "")
    set(sanitize "")
    if(SANITIZE)
        set(sanitize -fsanitize=address,undefined)
        set(flags -DCMAKE_CXX_FLAGS=${sanitize} -DCMAKE_EXE_LINKER_FLAGS=${sanitize})
    endif()
    run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/install/xml-only -B ${WORK}/cmake
        -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_CXX_COMPILER=${CXX} ${flags})
    run(${CMAKE_COMMAND} --build ${WORK}/cmake)
    run(${WORK}/cmake/xml_only)
    # pkg-config: the prefix is found from the file's place, and a plain
    # --libs links the static libraries.
    set(ENV{PKG_CONFIG_PATH} ${PREFIX}/lib/pkgconfig)
    run(pkg-config --variable=includedir vexlor)
    string(STRIP "${LAST_OUTPUT}" includedir)
    file(REAL_PATH "${includedir}" includedir)
    file(REAL_PATH "${PREFIX}/include/vexlor" expected)
    if(NOT includedir STREQUAL expected)
        message(FATAL_ERROR "vexlor.pc points to ${includedir}, not ${expected}")
    endif()
    run(pkg-config --cflags --libs vexlor)
    separate_arguments(pkg_flags UNIX_COMMAND "${LAST_OUTPUT}")
    run(${CXX} ${sanitize} ${SOURCE_DIR}/tests/install/xml-only/main.cpp ${pkg_flags}
        -o ${WORK}/xml_only_pkgconfig)
    run(${WORK}/xml_only_pkgconfig)
elseif(STEP STREQUAL "utility")
    file(REMOVE_RECURSE ${WORK})
    file(MAKE_DIRECTORY ${WORK}/cwd ${WORK}/home)
    set(ENV{HOME} ${WORK}/home)
    set(ENV{XDG_DATA_HOME} ${WORK}/home/data)
    set(ENV{XDG_CONFIG_HOME} ${WORK}/home/config)
    set(ENV{LANG} C)
    unset(ENV{LANGUAGE})
    unset(ENV{LC_ALL})
    unset(ENV{LC_MESSAGES})
    set(ENV{QT_QPA_PLATFORM} offscreen)
    # The picture of the main window goes beside the log: a link there (to a
    # file of the user's) is replaced, never written through.
    set(support "${WORK}/home/data/Application Support/Vexlor6")
    file(MAKE_DIRECTORY "${support}")
    file(WRITE ${WORK}/home/users-file.txt "the user's own file")
    file(CREATE_LINK ${WORK}/home/users-file.txt "${support}/VexlorUtilityRenderLog.png" SYMBOLIC)
    execute_process(COMMAND ${PREFIX}/bin/vexlor-utility WORKING_DIRECTORY ${WORK}/cwd
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "the installed utility failed (${rc}):\n${out}\n${err}")
    endif()
    file(READ ${WORK}/home/users-file.txt users)
    if(NOT users STREQUAL "the user's own file" OR IS_SYMLINK "${support}/VexlorUtilityRenderLog.png"
       OR NOT EXISTS "${support}/VexlorUtilityRenderLog.png")
        message(FATAL_ERROR "the main window's picture was written through the link")
    endif()
    set(log "${support}/VexlorUtilityRenderLog.txt")
    if(NOT EXISTS "${log}")
        message(FATAL_ERROR "no log at ${log}:\n${out}\n${err}")
    endif()
    file(READ "${log}" text)
    foreach(expected "Start time : "
            "TranslationXMLPath = ${PREFIX}/share/vexlor-utility/Resources/ToolTips/Translations_en.xml"
            "Application was terminated normally")
        string(FIND "${text}" "${expected}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "the log lacks \"${expected}\":\n${text}")
        endif()
    endforeach()
    file(GLOB collections "${WORK}/home/data/Application Support/Vexlor6/VexlorUtilityRenderLog_DiagnosticReports_*")
    if(NOT collections)
        message(FATAL_ERROR "no diagnostic collection in the user's folder")
    endif()
    file(GLOB stray ${WORK}/cwd/*)
    if(stray)
        message(FATAL_ERROR "the utility wrote into its working folder: ${stray}")
    endif()
else()
    message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
