# Builds the guide's examples against the installed package, as a developer
# with only the prefix would, and runs them: the first application headless
# (its log with the start and end banners), the pictures example in a folder,
# the media library example on a small media folder; then the viewer, the
# family's second application, from its own folder of the source tree, shown
# headless on a picture.
# Variables: SOURCE_DIR, PREFIX, WORK, SANITIZE, CXX.
function(run)
    execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "failed (${rc}): ${ARGV}\n${out}\n${err}")
    endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
set(flags "")
if(SANITIZE)
    set(flags -DCMAKE_CXX_FLAGS=-fsanitize=address,undefined
              -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined)
endif()
foreach(example first-application images media-library)
    run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/${example} -B ${WORK}/${example}
        -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_CXX_COMPILER=${CXX} ${flags})
    run(${CMAKE_COMMAND} --build ${WORK}/${example})
endforeach()

file(MAKE_DIRECTORY ${WORK}/pictures)
run(${WORK}/images/images ${WORK}/pictures)

file(MAKE_DIRECTORY ${WORK}/medias/sub)
file(TOUCH ${WORK}/medias/one.jpg ${WORK}/medias/notes.txt ${WORK}/medias/sub/two.png)
execute_process(COMMAND ${WORK}/media-library/media-library ${WORK}/medias
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "one.jpg\ntwo.png\n2 added")
    message(FATAL_ERROR "the media library example failed (${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DPROGRAM=${WORK}/first-application/first-application
                        -DWORK=${WORK}/first-application-run
                        -P ${SOURCE_DIR}/tests/examples/FirstApplicationTest.cmake
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the installed first application did not run as it should")
endif()

# The viewer against the installed package alone.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/viewer -B ${WORK}/viewer
    -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_CXX_COMPILER=${CXX} ${flags})
run(${CMAKE_COMMAND} --build ${WORK}/viewer)
file(MAKE_DIRECTORY ${WORK}/viewer-run/home ${WORK}/viewer-run/runtime)
file(CHMOD ${WORK}/viewer-run/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{HOME} ${WORK}/viewer-run/home)
set(ENV{XDG_DATA_HOME} ${WORK}/viewer-run/home/data)
set(ENV{XDG_CONFIG_HOME} ${WORK}/viewer-run/home/config)
set(ENV{XDG_RUNTIME_DIR} ${WORK}/viewer-run/runtime)
set(ENV{LANG} C)
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${WORK}/viewer/vexlor-viewer --headless ${WORK}/pictures/picture.tga
                WORKING_DIRECTORY ${WORK}/viewer-run
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
set(log "${WORK}/viewer-run/home/data/Application Support/Vexlor6/VexlorViewerRenderLog.txt")
if(NOT rc EQUAL 0 OR err MATCHES "warning" OR NOT EXISTS "${log}")
    message(FATAL_ERROR "the viewer built against the package failed (${rc}):\n${out}\n${err}")
endif()
file(READ "${log}" text)
if(NOT text MATCHES "Application was terminated normally")
    message(FATAL_ERROR "the viewer's log lacks its end banner:\n${text}")
endif()
