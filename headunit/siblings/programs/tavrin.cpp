// Tavrin.exe, the stand-in of the head unit's photo viewer.
#include <windows.h>

#include "headunit/siblings/photo_viewer.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
    (void)instance;
    (void)previous;
    (void)showCommand;
    siblings::PlayerWindow program(siblings::kPhotoViewerKind, siblings::CommandLineOf(commandLine),
                                   siblings::PlayDurationFromEnvironment());
    return siblings::RunStandIn(program);
}
