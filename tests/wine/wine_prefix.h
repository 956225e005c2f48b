// A Wine prefix of a test's own, in a fresh temporary folder: made with wineboot, and its
// wineserver ended and the folder removed when the object goes. Wine runs without a display,
// without its debug channels and without the Mono and Gecko installers (there is no network).
#pragma once

#include <optional>
#include <string>

#include "platform/temporary_folder.h"

namespace wine_test {

struct WineRun {
    int code = -1;
    std::string out;
    std::string err;
};

class WinePrefix {
public:
    // Nothing when wine is missing or the prefix cannot be made.
    static std::optional<WinePrefix> Make();
    WinePrefix(WinePrefix&&) = default;
    WinePrefix& operator=(WinePrefix&&) = delete;
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;
    ~WinePrefix();

    // The host folder of C:.
    std::string DriveC() const { return folder_.Path() + "/drive_c"; }
    // Runs a program from C:\ (so that a device path such as \Temp\x is C:\Temp\x) with one
    // argument, which reaches the program as its whole command line.
    WineRun Run(const std::string& program, const std::string& argument) const;
    // Every program of the prefix on one virtual desktop of this size, on whatever X display it
    // is given: a program sees the windows of its own desktop only.
    bool UseVirtualDesktop(int width, int height) const;
    // The environment of a shell command that runs a program of the prefix, on an X display when
    // one is named.
    std::string Environment(const std::string& display = "") const;

private:
    explicit WinePrefix(platform::TemporaryFolder folder) : folder_(std::move(folder)) {}

    platform::TemporaryFolder folder_;
};

// The host's bytes of a file, or nothing when it does not exist.
std::optional<std::string> HostFile(const std::string& path);

// A text as one word of a shell command, in single quotes.
std::string Quoted(const std::string& text);
// Runs a shell command; its exit code, or -1 when it did not exit.
int Shell(const std::string& command);

} // namespace wine_test
