// Lumbra.exe, the stand-in of the head unit's audio player.
#include <windows.h>

#include "headunit/siblings/audio_player.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
    (void)instance;
    (void)previous;
    (void)showCommand;
    siblings::AudioPlayer program(siblings::CommandLineOf(commandLine),
                                  siblings::PlayDurationFromEnvironment());
    return siblings::RunStandIn(program);
}
