// headunit: the simulated head unit. "serve" runs the display server; the other commands drive
// the one that runs (found through HEADUNIT_DISPLAY or the runtime folder, HEADUNIT_RUNTIME).
#include <cstdio>
#include <string>
#include <vector>

#include "headunit/control_command.h"
#include "headunit/key_map.h"
#include "headunit/serve_command.h"
#include "platform/unicode.h"
#include "shared/interface_message_names.h"

namespace {

// The names "post" takes, wrapped to the help text's column.
std::string MessageNames() {
    // Interface names come first, then registered names, the same order in which ParseMessage
    // tries them.
    std::vector<std::string> names;
    for (const InterfaceMessageName& named : INTERFACE_MESSAGE_NAMES) {
        names.emplace_back(named.name);
    }
    for (const WCHAR* name : INTERFACE_REGISTERED_MESSAGES) {
        names.push_back(platform::Utf16ToUtf8(name));
    }
    std::string text;
    size_t line = 0;
    // Every item but the last gets a trailing comma. A new line starts when the line already has
    // text and a space plus the item would pass 60 characters: at 55, an item of 7 gives 55 + 1 +
    // 7 = 63, so it wraps. The first item on a line never wraps.
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string item = names[i] + (i + 1 < names.size() ? "," : "");
        if (line > 0 && line + 1 + item.size() > 60) {
            // Indents the continuation lines to the column where PrintHelp places this text.
            text += "\n" + std::string(32, ' ');
            line = 0;
        } else if (line > 0) {
            text += ' ';
            ++line;
        }
        text += item;
        line += item.size();
    }
    return text;
}

void PrintHelp() {
    std::printf(R"(usage: headunit COMMAND [ARGUMENTS]

Serve the head unit's 800 x 480 screen:
  headunit serve [--headless] [--root DIR] [--runtime DIR]
                 [--disk DIR | --disk-image FILE [--read-only] | --demo-disk | --no-disk]
                 [--no-install] [--launch 'PROGRAM ARGS']... [--verbose]
      --headless     no window; look at the screen with headunit screenshot
      --root DIR     the device root ("\"); default: a fresh one with a demo disk, removed at the end
      --runtime DIR  the private runtime folder (mode 0700) with the socket; default:
                     HEADUNIT_RUNTIME, else $TMPDIR/headunit-UID
      --disk DIR     insert a copy of DIR as the USB disk; --demo-disk: the demo disk;
                     --no-disk: start without a disk
      --disk-image FILE  a FAT16 or FAT32 image as the USB disk, mounted read-write with
                     fusefat (FUSE); what the programs write goes into it; --read-only: a
                     write-protected stick (also an image this user may not write)
      --no-install   leave the root's \Programs folder as it is; without it the built
                     programs are installed there first
      --launch 'PROGRAM ARGS'  start a program of the device, e.g. '\Programs\Lumbra.exe small'
      --verbose      the programs' output (their debug lines) on this terminal; without it
                     each program writes to PROGRAM.log in the runtime folder (Corvina.exe.log)

Drive the head unit that runs:
  headunit tap X Y              pen down and up at (X, Y)
  headunit press X Y            pen down
  headunit release X Y          pen up
  headunit key CODE             a key of the head unit (MCU parameter 32 to Corvina)
  headunit mcu report PARAM VALUE   "WM_MCU_GET_MODE" (PARAM, VALUE) to Corvina
  headunit mcu set PARAM VALUE  the MCU's value of a parameter (0 to 255) for get requests
  headunit mcu log              the requests the MCU got, oldest first
  headunit usb insert [DIR]     insert a copy of DIR as the USB disk (without DIR: the disk
                                removed before, else the demo disk); "WM_USB_GET_MODE" (1, 1)
  headunit usb insert --image FILE [--read-only]
                                a FAT image as the USB disk (see serve --disk-image); without
                                FILE, usb insert brings back an image removed before
  headunit usb remove           remove the USB disk: "WM_USB_GET_MODE" (0, 0), then an image
                                is unmounted cleanly (the answer comes when it is)
  headunit usb pull [--delay MS]
                                pull the image disk out: its file system stops answering at
                                once, the removal is announced MS later (default 300)
  headunit screenshot FILE.png  the composed screen
  headunit windows              the top-level windows, topmost first
  headunit post CLASS MESSAGE [WPARAM LPARAM]
                                post a message of the head unit's interface to the topmost
                                window of CLASS: a number, or one of
                                %s
                                e.g. headunit post CORVINA WM_BROWSER_SHOW 1 1
  headunit power-cycle          accessory power off (MCU parameter 24 = 2 to Corvina), every
                                program ends as at a power cut once Corvina has written its
                                marker (at most 3 s), then \Programs\Corvina.exe starts again

Keys in the window (key code, meaning):
)",
                MessageNames().c_str());
    // The key table is printed after the main text because it comes from KeyBindings at run time,
    // with each code right-aligned to three digits.
    for (const auto& binding : headunit::KeyBindings()) {
        std::printf("  %-10s %3u  %s\n", binding.key, unsigned(binding.code), binding.meaning);
    }
    std::printf(R"(The mouse is the pen; closing the window stops the server.

Exit codes: 0 done, 1 refused by the head unit, 2 wrong arguments, 3 no head unit running.
)");
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h" ||
        arguments[0] == "help") {
        PrintHelp();
        // Help with no arguments counts as wrong arguments (2), while asking for help exits with
        // 0.
        return arguments.empty() ? 2 : 0;
    }
    if (arguments[0] == "serve") {
        // Serve gets the arguments without "serve", while RunControl gets the subcommand as its
        // first argument.
        return headunit::RunServe({arguments.begin() + 1, arguments.end()});
    }
    // Any other first word goes to RunControl, which rejects unknown commands with exit code 2.
    return headunit::RunControl(arguments);
}
