# The desktop Windows build (MinGW-w64, see cmake/toolchains): Corvina.exe, Veltrix.exe and the
# skin library Halvane.DLL from the same program sources as the head unit's build, against the
# real Windows headers. Only the programs are built: the platform layer, the simulator, the tools
# and the tests are Linux code. The skin's pictures and the window shape are made by the host's
# tools, so a Linux build (HEADUNIT_HOST_BUILD, built first: scripts/build_windows.sh does both)
# lends its rescomp, its skin folder and its region data.

set(HEADUNIT_HOST_BUILD "${PROJECT_SOURCE_DIR}/build" CACHE PATH
    "A Linux build of this tree with rescomp, the skin and the window shape built")
foreach(hostFile tools/rescomp/rescomp skin/halvane corvina/resources/window_shape.rgn)
    if(NOT EXISTS "${HEADUNIT_HOST_BUILD}/${hostFile}")
        message(FATAL_ERROR "The Windows build needs ${HEADUNIT_HOST_BUILD}/${hostFile}: build "
                            "the Linux targets rescomp and corvina_resources first "
                            "(scripts/build_windows.sh does)")
    endif()
endforeach()
set(HOST_RESCOMP "${HEADUNIT_HOST_BUILD}/tools/rescomp/rescomp")
set(SKIN_OUTPUT_DIR "${HEADUNIT_HOST_BUILD}/skin")
set(CORVINA_WINDOW_SHAPE "${HEADUNIT_HOST_BUILD}/corvina/resources/window_shape.rgn")

enable_language(RC)

# The flags of the Linux build, with every warning an error, and what only Windows CE has from one
# header ahead of every program source. For C++ alone: windres takes the same compile options.
set(HEADUNIT_WINDOWS_CXX_OPTIONS -Wall -Wextra -Wshadow -Wno-missing-field-initializers -Werror
    -ffunction-sections -fdata-sections -include ${PROJECT_SOURCE_DIR}/windows/wince_compat.h)
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${HEADUNIT_WINDOWS_CXX_OPTIONS}>")
# Windows CE is Unicode throughout: TEXT() and the API's names are the wide ones.
add_compile_definitions(UNICODE _UNICODE)
# No MinGW runtime DLL beside the programs: they run from a folder of their own, as on the head
# unit, and under Wine without a search path.
add_link_options(-static -Wl,--gc-sections)

# Program code includes its headers from the tree's root ("veltrix/...", "shared/...").
foreach(api shared_program_api veltrix_program_api corvina_program_api)
    add_library(${api} INTERFACE)
    target_include_directories(${api} INTERFACE ${PROJECT_SOURCE_DIR})
endforeach()
# The desktop's wide entry point (wWinMain, which calls the program's WinMain as Windows CE
# would) and the system libraries the programs call.
add_library(program_entry INTERFACE)
target_sources(program_entry INTERFACE ${PROJECT_SOURCE_DIR}/windows/desktop_entry.cpp)
target_link_options(program_entry INTERFACE -municode)
target_link_libraries(program_entry INTERFACE user32 gdi32 msimg32)

include(Resources)

add_subdirectory(shared)
add_subdirectory(veltrix)
add_subdirectory(corvina)
# The Wine tests' resource probe and post tool (tests/wine), built for both platforms.
add_subdirectory(tests/wine/probe)
add_subdirectory(tests/wine/post)

# The file names of the head unit. Veltrix keeps the console subsystem, so that its report reaches
# whoever started it (a shell, Wine, a test) on standard output; Corvina is a windowed program.
set_target_properties(veltrix PROPERTIES OUTPUT_NAME Veltrix)
set_target_properties(corvina PROPERTIES OUTPUT_NAME Corvina WIN32_EXECUTABLE ON)
