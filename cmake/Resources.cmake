# Resources compiled by tools/rescomp.
#
# headunit_add_resources(TARGET <target> MANIFEST <file> [DEPENDS <targets or files>...])
#   Compiles the manifest's resources into <target> (make it an OBJECT library or an executable:
#   the generated object registers the resources while the program starts, so it must be linked
#   whole, which a static library would not do).
#
# headunit_add_resource_library(OUTPUT <file> MANIFEST <file> [TARGET <name>] [DEPENDS ...])
#   Writes a resource library file (such as Halvane.DLL), built with `all` by the target <name>
#   (by default resource_library_<file name>).
#
# Manifests are configured first: ${VARIABLE} references (the skin's output folder, a generated
# file) are substituted at configure time. Relative files are taken from the manifest's folder.

# Substitutes the manifest into the build tree and lists the files it names, so that the build
# reruns the compiler when one of them changes.
function(_headunit_configure_manifest manifest configuredVar inputsVar baseVar)
    get_filename_component(manifest ${manifest} ABSOLUTE)
    get_filename_component(base ${manifest} DIRECTORY)
    get_filename_component(name ${manifest} NAME)
    set(configured ${CMAKE_CURRENT_BINARY_DIR}/${name}.configured)
    configure_file(${manifest} ${configured})
    file(STRINGS ${configured} lines)
    set(inputs "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^[ \t]*([^ \t#][^ \t]*)[ \t]+([^ \t]+)[ \t]+(.+)$")
            string(STRIP "${CMAKE_MATCH_3}" file)
            string(REGEX REPLACE "^\"(.*)\"$" "\\1" file "${file}")
            if(NOT IS_ABSOLUTE "${file}")
                set(file "${base}/${file}")
            endif()
            list(APPEND inputs "${file}")
        endif()
    endforeach()
    set(${configuredVar} ${configured} PARENT_SCOPE)
    set(${inputsVar} ${inputs} PARENT_SCOPE)
    set(${baseVar} ${base} PARENT_SCOPE)
endfunction()

function(headunit_add_resources)
    cmake_parse_arguments(R "" "TARGET;MANIFEST" "DEPENDS" ${ARGN})
    if(NOT R_TARGET OR NOT R_MANIFEST)
        message(FATAL_ERROR "headunit_add_resources needs TARGET and MANIFEST")
    endif()
    _headunit_configure_manifest(${R_MANIFEST} configured inputs base)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${R_TARGET}_resources.cpp)
    add_custom_command(OUTPUT ${source}
        COMMAND rescomp source ${configured} ${source} --base ${base}
        DEPENDS rescomp ${configured} ${inputs} ${R_DEPENDS}
        COMMENT "Compiling the resources of ${R_TARGET}"
        VERBATIM)
    target_sources(${R_TARGET} PRIVATE ${source})
    target_link_libraries(${R_TARGET} PRIVATE platform)
endfunction()

function(headunit_add_resource_library)
    cmake_parse_arguments(R "" "OUTPUT;MANIFEST;TARGET" "DEPENDS" ${ARGN})
    if(NOT R_OUTPUT OR NOT R_MANIFEST)
        message(FATAL_ERROR "headunit_add_resource_library needs OUTPUT and MANIFEST")
    endif()
    if(NOT R_TARGET)
        get_filename_component(fileName ${R_OUTPUT} NAME)
        string(MAKE_C_IDENTIFIER "resource_library_${fileName}" R_TARGET)
    endif()
    _headunit_configure_manifest(${R_MANIFEST} configured inputs base)
    add_custom_command(OUTPUT ${R_OUTPUT}
        COMMAND rescomp library ${configured} ${R_OUTPUT} --base ${base}
        DEPENDS rescomp ${configured} ${inputs} ${R_DEPENDS}
        COMMENT "Writing the resource library ${R_OUTPUT}"
        VERBATIM)
    add_custom_target(${R_TARGET} ALL DEPENDS ${R_OUTPUT})
endfunction()

# headunit_add_rc_script(OUTPUT <file.rc> MANIFEST <file>)
#   The desktop Windows build: writes the manifest's resources as a script for windres, with the
#   host's rescomp (HOST_RESCOMP).
function(headunit_add_rc_script)
    cmake_parse_arguments(R "" "OUTPUT;MANIFEST" "" ${ARGN})
    _headunit_configure_manifest(${R_MANIFEST} configured inputs base)
    add_custom_command(OUTPUT ${R_OUTPUT}
        COMMAND ${HOST_RESCOMP} rc ${configured} ${R_OUTPUT} --base ${base}
        DEPENDS ${configured} ${inputs}
        COMMENT "Writing the resource script ${R_OUTPUT}"
        VERBATIM)
endfunction()

# headunit_add_region(OUTPUT <file> TABLE <file>)
#   Compiles a band table into RGNDATA bytes at build time; a manifest then names the output.
function(headunit_add_region)
    cmake_parse_arguments(R "" "OUTPUT;TABLE" "" ${ARGN})
    get_filename_component(table ${R_TABLE} ABSOLUTE)
    add_custom_command(OUTPUT ${R_OUTPUT}
        COMMAND rescomp region ${table} ${R_OUTPUT}
        DEPENDS rescomp ${table}
        COMMENT "Compiling the region ${R_TABLE}"
        VERBATIM)
endfunction()
