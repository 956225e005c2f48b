# Project-wide compiler settings and the helpers every component uses.

add_compile_options(-Wall -Wextra -Wshadow -Wno-missing-field-initializers)
# Each function and datum in a section of its own, so that a program linked with --gc-sections
# keeps only what it reaches (Veltrix; see veltrix/CMakeLists.txt).
add_compile_options(-ffunction-sections -fdata-sections)
if(HEADUNIT_WERROR)
    add_compile_options(-Werror)
endif()

if(HEADUNIT_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# headunit_add_test(NAME name LABEL component SOURCES ... LIBS ...)
# One GoogleTest executable; every test case is registered with CTest under the component label.
function(headunit_add_test)
    cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    # Tests reach everything: the programs' code, the platform's own API and the whole tree.
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} platform GTest::gtest GTest::gtest_main)
    # Standalone unless a test starts its own display server: a head unit that runs in the
    # user's runtime folder must not take the tests' windows.
    gtest_discover_tests(${T_NAME}
        PROPERTIES LABELS ${T_LABEL} ENVIRONMENT "HEADUNIT_DISPLAY=none"
        DISCOVERY_TIMEOUT 60)
endfunction()

# headunit_program_api(NAME FOLDER...)
# The interface that program code (Corvina, Veltrix, shared/) builds against. Its include path holds
# only <windows.h> and win/ of the platform, shared/ and the program's own folders (links in the
# build tree to the sources), and it links the platform library without the platform's include
# path. So a program file that includes the platform's own C++ API (platform/*.h), a header of the
# simulator or of the tests fails to build: program code reaches Linux only through <windows.h>.
function(headunit_program_api NAME)
    set(dir ${CMAKE_BINARY_DIR}/program_include/${NAME})
    file(MAKE_DIRECTORY ${dir})
    foreach(entry windows.h win stdio.h)
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/platform/include/${entry} ${dir}/${entry} SYMBOLIC)
    endforeach()
    foreach(folder shared ${ARGN})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${dir}/${folder} SYMBOLIC)
    endforeach()
    add_library(${NAME} INTERFACE)
    target_include_directories(${NAME} INTERFACE ${dir})
    target_link_libraries(${NAME} INTERFACE $<LINK_ONLY:platform>)
endfunction()

# Fuzzing builds instrument every library for coverage; the fuzz targets add the fuzzer's main.
if(HEADUNIT_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
