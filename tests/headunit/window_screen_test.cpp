// The server's window front end under Xvfb: what the X server shows is the composed screen, for
// windows of test clients and for Corvina with the audio player behind it.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "headunit/server/demo_disk.h"
#include "headunit_fixture.h"
#include "x_screen_capture.h"

namespace {

using headunit_testing::HeadUnitTest;
using headunit_testing::ReadText;
using headunit_testing::Spawn;
using headunit_testing::WaitExit;
using headunit_testing::WaitUntil;

class WindowFrontEnd : public HeadUnitTest {
protected:
    void TearDown() override {
        HeadUnitTest::TearDown();
        if (xvfb_ && xvfb_->pid != 0) {
            kill(xvfb_->pid, SIGTERM);
            WaitExit(*xvfb_);
        }
    }

    // Starts Xvfb with a screen of the head unit's size; the display name, or "" when it cannot.
    std::string StartXvfb() {
        const std::string output = runtime + "/xvfb.out";
        xvfb_ = Spawn({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "800x480x24",
                       "-nolisten", "tcp", "-noreset"},
                      output);
        if (!xvfb_) {
            return "";
        }
        std::string display;
        WaitUntil(
            [&] {
                std::istringstream text(ReadText(output));
                std::string line;
                while (std::getline(text, line)) {
                    if (!line.empty() &&
                        line.find_first_not_of("0123456789") == std::string::npos) {
                        display = ":" + line;
                        return true;
                    }
                }
                return false;
            },
            10000);
        return display;
    }

    // Starts the server in a window on the display, with these extra arguments of serve.
    bool ServeInWindow(const std::string& display, const std::vector<std::string>& extra) {
        xDisplay_.emplace("DISPLAY", display);
        std::vector<std::string> arguments{HEADUNIT_PROGRAM, "serve",     "--root",
                                           root.Host(),      "--runtime", runtime};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        server = Spawn(arguments, runtime + "/server.out");
        return server && WaitUntil([&] {
                   std::string error;
                   return headunit::ControlClient::Connect(socket, error).has_value();
               });
    }

    // Pixels of the X screen that differ from the composed screen, once they agree or the
    // patience is out; the two are read anew each time, since the window follows within a frame.
    int DifferingFromTheXScreen(const std::string& display) {
        int differing = -1;
        WaitUntil([&] {
            auto screen = Control().Screenshot();
            auto shown = headunit_testing::CaptureXScreen(display, 800, 480);
            if (!screen || !shown) {
                return false;
            }
            differing = 0;
            for (int y = 0; y < 480; ++y) {
                for (int x = 0; x < 800; ++x) {
                    differing += shown->At(x, y) != screen->At(x, y) ? 1 : 0;
                }
            }
            return differing == 0;
        });
        return differing;
    }

    // Taps and waits until the screen has changed and then stayed as it is for a second, longer
    // than Corvina holds its thread still at the end of a busy period (taps meanwhile go unheard).
    bool TapAndSettle(int x, int y) {
        const auto before = Control().Screenshot();
        Control().Pen(x, y, headunit::PenAction::Tap);
        std::optional<platform::Surface> last;
        auto since = std::chrono::steady_clock::now();
        const auto same = [](const platform::Surface& a, const platform::Surface& b) {
            return std::equal(a.Pixels().begin(), a.Pixels().end(), b.Pixels().begin(),
                              b.Pixels().end());
        };
        return before && WaitUntil([&] {
                   auto now = Control().Screenshot();
                   if (!now) {
                       return false;
                   }
                   if (!last || !same(*now, *last)) {
                       last = std::move(now);
                       since = std::chrono::steady_clock::now();
                       return false;
                   }
                   return !same(*last, *before) &&
                          std::chrono::steady_clock::now() - since > std::chrono::seconds(1);
               });
    }

    std::optional<headunit_testing::Process> xvfb_;
    std::optional<testing_support::ScopedEnv> xDisplay_;
};

TEST_F(WindowFrontEnd, TheWindowShowsTheComposedScreen) {
    const std::string display = StartXvfb();
    if (display.empty()) {
        GTEST_SKIP() << "Xvfb cannot start here";
    }
    ASSERT_TRUE(ServeInWindow(display, {"--no-install"})) << ReadText(runtime + "/server.out");

    auto& back =
        StartClient("window BACK 0 0 800 480 203040; window PLAYER 489 81 238 196 ffff00; loop");
    ASSERT_TRUE(WaitForLine(back, "looping"));
    auto& front = StartClient("window FRONT 0 0 800 480 c04000 hole:489,81,727,277; window BADGE "
                              "20 20 60 40 00ff80 topmost; loop");
    ASSERT_TRUE(WaitForLine(front, "looping"));
    ASSERT_TRUE(WaitForPixel(600, 150, 0xffff00));
    ASSERT_TRUE(WaitForPixel(30, 30, 0x00ff80));
    EXPECT_EQ(DifferingFromTheXScreen(display), 0)
        << "pixels of the X screen that differ from the composed screen";
}

TEST_F(WindowFrontEnd, TheWindowShowsCorvinaAsTheServerComposesIt) {
    const std::string display = StartXvfb();
    if (display.empty()) {
        GTEST_SKIP() << "Xvfb cannot start here";
    }
    ASSERT_TRUE(headunit::MakeDemoDisk(root.HostOf("\\USBDisk")));
    // The player's progress bar stays still: a file plays for an hour.
    {
        testing_support::ScopedEnv playMs("HEADUNIT_PLAY_MS", "3600000");
        ASSERT_TRUE(ServeInWindow(display, {"--launch", "\\Programs\\Corvina.exe"}))
            << ReadText(runtime + "/server.out");
    }
    ASSERT_TRUE(root.Exists("\\Programs\\Corvina.exe")) << "Corvina is not built";
    ASSERT_TRUE(WaitUntil([&] { return WindowOfClass(u"CORVINA").has_value(); }));

    // Audio, Music, Road Trip and its first track: Corvina's list with the player behind.
    ASSERT_TRUE(WaitUntil([&] { return WindowOfClass(u"CORVINA")->visible; }));
    for (const auto& [x, y] : {std::pair{105, 215}, std::pair{320, 159}, std::pair{320, 261}}) {
        ASSERT_TRUE(TapAndSettle(x, y)) << "no answer to the tap at " << x << ", " << y;
    }
    Control().Pen(320, 159, headunit::PenAction::Tap);
    ASSERT_TRUE(WaitUntil([&] {
        return ReadText(runtime + "/LUMBRA.log").find("tags title=\"Open Road\"") !=
               std::string::npos;
    })) << ReadText(runtime + "/LUMBRA.log");
    EXPECT_EQ(DifferingFromTheXScreen(display), 0)
        << "pixels of the X screen that differ from the composed screen";
}

} // namespace
