// Corvina of the Windows build under Wine, on a virtual X screen of the head unit's size (Xvfb)
// with the prefix's virtual desktop of that size, in a prefix laid out as the head unit's file
// system: C:\Programs with Corvina.exe and Halvane.DLL, C:\USBDisk a copy of a disk when there is
// one, C:\Tools with the post tool. Driven as a person and the head unit drive it: taps through
// xdotool, key reports and interface messages through the post tool.
#pragma once

#include <optional>
#include <string>

#include "headunit_fixture.h"
#include "platform/surface.h"
#include "wine_prefix.h"

namespace wine_test {

class WineScreen {
public:
    // Xvfb and xdotool are there.
    static bool ToolsPresent();
    // Starts the X server and Corvina; nothing (with the reason) when either does not come up.
    static std::optional<WineScreen> Start(const WinePrefix& prefix, const std::string& disk,
                                           std::string& problem);
    WineScreen(WineScreen&& other) noexcept;
    WineScreen& operator=(WineScreen&&) = delete;
    WineScreen(const WineScreen&) = delete;
    WineScreen& operator=(const WineScreen&) = delete;
    // Closes Corvina, ends the prefix's programs and the X server.
    ~WineScreen();

    std::optional<platform::Surface> Screenshot() const;
    bool Tap(int x, int y) const;
    // The post tool's command line (CLASS MESSAGE [WPARAM LPARAM]); true when it posted.
    bool Post(const std::string& arguments) const;
    // Corvina's debug lines (OutputDebugString) so far, each ending in "\r\n".
    std::string DebugLines() const;

private:
    WineScreen(const WinePrefix& prefix, std::string display)
        : prefix_(&prefix), display_(std::move(display)) {}

    const WinePrefix* prefix_;
    std::string display_;
    std::optional<headunit_testing::Process> xServer_;
    std::optional<headunit_testing::Process> corvina_;
};

} // namespace wine_test
