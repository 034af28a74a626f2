# Builds the guide's examples against the installed package, as a developer
# with only the prefix would, and runs them: the first application headless
# (its log with the start and end banners), the pictures example in a folder,
# the media library example on a small media folder.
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
