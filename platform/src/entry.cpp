// The program's main: joins the arguments into one command line and calls WinMain.
#include <string>

#include <windows.h>

#include "platform/program.h"
#include "platform/unicode.h"

#define SW_SHOW_DEFAULT_COMMAND 5

int main(int argc, char** argv) {
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            joined += ' ';
        }
        joined += argv[i];
    }
    std::u16string commandLine = platform::Utf8ToUtf16(joined);
    return WinMain(platform::ProgramInstance(), nullptr, commandLine.data(),
                   SW_SHOW_DEFAULT_COMMAND);
}
