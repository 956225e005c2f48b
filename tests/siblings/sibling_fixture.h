// What the stand-ins' tests share: a fresh device root and runtime folder, the virtual clock, a
// clean window system, and a window of class "CORVINA" that records what the stand-ins send it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include "platform/clock.h"
#include "platform/ui_test.h"
#include "temp_device_root.h"
#include "temp_runtime_folder.h"
#include "virtual_windows_test.h"

namespace siblings_test {

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    ULONG_PTR code = 0;  // WM_COPYDATA only
    std::u16string text; // WM_COPYDATA only: the zero-terminated UTF-16 text it carried
};

// Corvina's main window as the stand-ins see it: class "CORVINA", full screen, hidden (so that the
// stand-ins' views show on the screen), recording every WM_COPYDATA and private message.
class FakeCorvina {
public:
    FakeCorvina();
    ~FakeCorvina();

    HWND Handle() const { return hwnd_; }
    const std::vector<Received>& Messages() const { return messages_; }
    std::vector<Received> Of(UINT message) const;
    // The paths of the player reports with a report code.
    std::vector<std::u16string> Reports(WPARAM code) const;

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static FakeCorvina* current_;
    HWND hwnd_ = nullptr;
    std::vector<Received> messages_;
};

class SiblingTest : public testing_support::VirtualWindowsTest {
protected:
    // Runs the message loop for a span of virtual time.
    platform::ui::PumpResult Pump(platform::clock::Millis span) {
        return platform::ui::PumpFor(span);
    }

    // Writes \Windows\PlayList.lst with these paths.
    void WritePlaylist(const std::vector<std::u16string>& paths) const;
    // Sends a player the play-file WM_COPYDATA with the path's 520-byte record; its answer.
    LRESULT SendPlayFile(HWND player, const std::u16string& path, WPARAM mode = 0) const;
    // The lines of a stand-in's log (without their tick prefix).
    std::vector<std::string> LogLines(const std::string& className) const;
    // True when some line of the log contains the text.
    bool LogHas(const std::string& className, const std::string& text) const;

    testing_support::TempDeviceRoot root;
    testing_support::TempRuntimeFolder runtime;
};

// True when each channel of two pixels differs by at most a few steps (decoders and the
// fixtures' own colour conversion round differently).
bool Near(platform::Pixel a, platform::Pixel b);

// The path of a fixture of the Veltrix tests (small .m4a files and their covers).
std::string VeltrixFixture(const std::string& name);

} // namespace siblings_test
