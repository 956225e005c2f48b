// The desktop's entry point for a Windows CE program (linked into the desktop build's programs).
//
// Windows CE's CreateProcess takes the program and its command line apart, and the audio player
// passes a file's path as the whole command line, spaces and all. A desktop shell, Wine and
// CreateProcess callers quote an argument that holds a space, so the path arrives in one pair of
// quotes: that pair is taken off, and the program sees the path as on the head unit. Anything
// else (no quotes, or quotes inside) passes unchanged.
//
// The desktop runtime opens the standard streams in text mode, which writes every "\n" as
// "\r\n"; Windows CE's runtime writes a program's output as it is. The streams are put in binary
// mode, so that Veltrix's report has the same bytes as on the head unit.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
    // A windowed program has no standard streams: the calls then fail and change nothing.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (commandLine != NULL) {
        const size_t length = wcslen(commandLine);
        if (length >= 2 && commandLine[0] == L'"' && commandLine[length - 1] == L'"' &&
            wcschr(commandLine + 1, L'"') == commandLine + length - 1) {
            commandLine[length - 1] = 0;
            ++commandLine;
        }
    }
    return ProgramWinMain(instance, previous, commandLine, showCommand);
}
