// Runs Veltrix's parts inside the test process: a fresh device root with \Temp and \Windows, the
// report and errors captured, and a refused file turned into an exception instead of an exit.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "temp_device_root.h"

namespace veltrix_test {

// Thrown where the program would have ended with this exit code.
struct ProgramEnded {
    int code;
};

inline constexpr std::string_view kInputPath = "\\Music\\song.m4a";
inline constexpr const char16_t* kInputDevicePath = u"\\Music\\song.m4a";

class VeltrixHarness {
public:
    VeltrixHarness();
    ~VeltrixHarness();
    VeltrixHarness(const VeltrixHarness&) = delete;
    VeltrixHarness& operator=(const VeltrixHarness&) = delete;

    testing_support::TempDeviceRoot& Root() { return root_; }

    // Writes the input file and scans it; the exit code when the scan refuses it, else -1.
    int Scan(std::string_view fileBytes);
    // Writes the input file and runs the whole extractor; its result or the exit code.
    int Run(std::string_view fileBytes);
    // Runs the whole extractor on whatever kInputPath holds (or nothing).
    int RunExisting();

    std::string Out() const { return Read(out_); }
    std::string Err() const { return Read(err_); }
    // The tags profile file decoded from UTF-16LE to UTF-8, or "(none)".
    std::string TagsFile() const;

private:
    static std::string Read(FILE* stream);
    testing_support::TempDeviceRoot root_;
    FILE* out_;
    FILE* err_;
};

} // namespace veltrix_test
