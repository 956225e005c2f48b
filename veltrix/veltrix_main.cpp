// Veltrix: started by the audio player with the path of an .m4a file as its whole command line.
#include <windows.h>

#include "veltrix/tag_extractor.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
    (void)instance;
    (void)previous;
    (void)showCommand;
    return RunTagExtractor(commandLine != NULL ? commandLine : TEXT(""));
}
