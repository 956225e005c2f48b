// Oskarn.exe, the stand-in of the head unit's video player.
#include <windows.h>

#include "headunit/siblings/video_player.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
    (void)instance;
    (void)previous;
    (void)showCommand;
    siblings::PlayerWindow program(siblings::kVideoPlayerKind, siblings::CommandLineOf(commandLine),
                                   siblings::PlayDurationFromEnvironment());
    return siblings::RunStandIn(program);
}
