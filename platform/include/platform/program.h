// What the layer knows about the running program: its module handle and its device path.
#pragma once

#include <string>

#include <windows.h>

namespace platform {

// Set by CreateProcessW for the started program: its device path, which GetModuleFileNameW
// answers.
inline constexpr const char* kModuleVariable = "HEADUNIT_MODULE";
// When set, a folder: each program CreateProcessW starts writes its standard output and error
// (its debug output among them) to PROGRAM.log there, appended (Corvina.exe.log for
// \Programs\Corvina.exe), instead of to the starter's. The head unit sets it so that its own
// terminal carries its own lines only; the started programs pass it on to theirs.
inline constexpr const char* kProgramLogsVariable = "HEADUNIT_PROGRAM_LOGS";

// The module handle of the running program, as WinMain receives it.
HINSTANCE ProgramInstance();

// The device path of the running program: HEADUNIT_MODULE when set, else the device path of the
// executable when it lies inside the device root, else "\" and the executable's file name.
std::u16string ProgramDevicePath();

} // namespace platform
