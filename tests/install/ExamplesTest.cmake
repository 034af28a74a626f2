# Builds the guide's examples against the installed package, as a developer
# with only the prefix would, and runs them: the first application headless
# (its log with the start and end banners), the pictures example in a folder.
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
foreach(example first-application images)
    run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/${example} -B ${WORK}/${example}
        -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_CXX_COMPILER=${CXX} ${flags})
    run(${CMAKE_COMMAND} --build ${WORK}/${example})
endforeach()

file(MAKE_DIRECTORY ${WORK}/pictures)
run(${WORK}/images/images ${WORK}/pictures)
execute_process(COMMAND ${CMAKE_COMMAND} -DPROGRAM=${WORK}/first-application/first-application
                        -DWORK=${WORK}/first-application-run
                        -P ${SOURCE_DIR}/tests/examples/FirstApplicationTest.cmake
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the installed first application did not run as it should")
endif()
