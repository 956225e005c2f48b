// Quenmar.exe, the stand-in of the head unit's settings program.
#include <windows.h>

#include "headunit/siblings/settings_program.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
    (void)instance;
    (void)previous;
    (void)showCommand;
    siblings::SettingsProgram program(siblings::CommandLineOf(commandLine));
    return siblings::RunStandIn(program);
}
