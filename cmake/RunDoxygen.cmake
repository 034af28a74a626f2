# Builds the developers' reference: Doxygen over the installed headers (the
# list Install.cmake writes), the guide's Markdown pages in docs/ and the
# examples they quote from examples/, into OUTPUT/html. Fails, listing them,
# on any Doxygen warning. Folders that do not exist yet are left out.
# Variables: SOURCE_DIR, HEADERS (file listing the headers), OUTPUT, DOXYGEN,
# VERSION.
foreach(variable SOURCE_DIR HEADERS OUTPUT DOXYGEN VERSION)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "RunDoxygen.cmake needs ${variable}")
    endif()
endforeach()

if(NOT EXISTS "${DOXYGEN}")
    message(FATAL_ERROR "doxygen is not installed (scripts/install-deps installs it)")
endif()
file(STRINGS ${HEADERS} headers)
set(inputs ${headers})
set(DOCS_EXAMPLES "")
set(DOCS_IMAGES "")
set(DOCS_MAINPAGE "")
if(IS_DIRECTORY ${SOURCE_DIR}/docs)
    list(APPEND inputs ${SOURCE_DIR}/docs)
    set(DOCS_IMAGES ${SOURCE_DIR}/docs)
    if(EXISTS ${SOURCE_DIR}/docs/index.md)
        set(DOCS_MAINPAGE ${SOURCE_DIR}/docs/index.md)
    endif()
endif()
if(IS_DIRECTORY ${SOURCE_DIR}/examples)
    set(DOCS_EXAMPLES ${SOURCE_DIR}/examples)
endif()
list(JOIN inputs " \\\n                         " DOCS_INPUT)

set(PROJECT_VERSION ${VERSION})
set(DOCS_OUTPUT ${OUTPUT})
# Paths shown relative to the headers' root, the guide's to the source tree.
set(DOCS_STRIP "${SOURCE_DIR}/src ${SOURCE_DIR}")
set(DOCS_WARNINGS ${OUTPUT}/warnings.txt)
file(REMOVE_RECURSE ${OUTPUT}/html)
file(MAKE_DIRECTORY ${OUTPUT})
file(REMOVE ${DOCS_WARNINGS})
configure_file(${SOURCE_DIR}/cmake/Doxyfile.in ${OUTPUT}/Doxyfile @ONLY)

execute_process(COMMAND ${DOXYGEN} ${OUTPUT}/Doxyfile WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "doxygen failed (${rc}):\n${out}\n${err}")
endif()
set(warnings "")
if(EXISTS ${DOCS_WARNINGS})
    file(READ ${DOCS_WARNINGS} warnings)
endif()
if(NOT warnings STREQUAL "")
    message(FATAL_ERROR "doxygen warnings:\n${warnings}")
endif()
message(STATUS "reference written to ${OUTPUT}/html/index.html")
