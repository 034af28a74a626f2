# `make docs` (the target "docs"): the developers' reference in
# build/docs/html, made by cmake/RunDoxygen.cmake, which fails on any Doxygen
# warning. The -dev package installs it under share/doc/vexlor-dev/html.
#
# The reference covers the installed headers of the layers named here; a
# layer joins once every public class and function of its headers is
# documented.
set(KORVEL_REFERENCE_LAYERS foundation xml db net image platform sysinfo base ui)

get_property(korvel_public_headers GLOBAL PROPERTY KORVEL_PUBLIC_HEADERS)
set(korvel_reference_headers)
foreach(header IN LISTS korvel_public_headers)
    foreach(layer IN LISTS KORVEL_REFERENCE_LAYERS)
        if(header MATCHES "^${PROJECT_SOURCE_DIR}/src/${layer}/")
            list(APPEND korvel_reference_headers ${header})
        endif()
    endforeach()
endforeach()
list(JOIN korvel_reference_headers "\n" korvel_reference_list)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/docs/reference-headers.txt
     CONTENT "${korvel_reference_list}\n")

find_program(KORVEL_DOXYGEN doxygen)
set(KORVEL_DOCS_COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DHEADERS=${CMAKE_BINARY_DIR}/docs/reference-headers.txt -DDOXYGEN=${KORVEL_DOXYGEN}
    -DVERSION=${PROJECT_VERSION})
set(KORVEL_DOCS_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/RunDoxygen.cmake)
add_custom_target(docs COMMAND ${KORVEL_DOCS_COMMAND} -DOUTPUT=${CMAKE_BINARY_DIR}/docs
                  -P ${KORVEL_DOCS_SCRIPT}
                  COMMENT "Developers' reference in ${CMAKE_BINARY_DIR}/docs/html" VERBATIM)
install(DIRECTORY ${CMAKE_BINARY_DIR}/docs/html/
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vexlor-dev/html COMPONENT dev OPTIONAL)
