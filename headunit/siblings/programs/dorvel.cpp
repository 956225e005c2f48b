// Dorvel.exe, the stand-in of the head unit's auxiliary-input program.
#include <windows.h>

#include "headunit/siblings/aux_input_program.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
    (void)instance;
    (void)previous;
    (void)showCommand;
    siblings::AuxInputProgram program(siblings::CommandLineOf(commandLine));
    return siblings::RunStandIn(program);
}
