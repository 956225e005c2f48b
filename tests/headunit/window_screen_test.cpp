// The server's window front end under Xvfb: what the X server shows is the composed screen.
#include <signal.h>

#include <sstream>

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
        WaitUntil([&] {
            std::istringstream text(ReadText(output));
            std::string line;
            while (std::getline(text, line)) {
                if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
                    display = ":" + line;
                    return true;
                }
            }
            return false;
        }, 10000);
        return display;
    }

    std::optional<headunit_testing::Process> xvfb_;
};

TEST_F(WindowFrontEnd, TheWindowShowsTheComposedScreen) {
    const std::string display = StartXvfb();
    if (display.empty()) {
        GTEST_SKIP() << "Xvfb cannot start here";
    }
    setenv("DISPLAY", display.c_str(), 1);
    std::vector<std::string> arguments{HEADUNIT_PROGRAM, "serve", "--no-install", "--root", root.Host(),
                                       "--runtime", runtime};
    server = Spawn(arguments, runtime + "/server.out");
    ASSERT_TRUE(server);
    ASSERT_TRUE(WaitUntil([&] {
        std::string error;
        return headunit::ControlClient::Connect(socket, error).has_value();
    })) << ReadText(runtime + "/server.out");

    auto& back = StartClient("window BACK 0 0 800 480 203040; window PLAYER 489 81 238 196 ffff00; loop");
    ASSERT_TRUE(WaitForLine(back, "looping"));
    auto& front = StartClient("window FRONT 0 0 800 480 c04000 hole:489,81,727,277; window BADGE 20 20 60 40 00ff80 topmost; loop");
    ASSERT_TRUE(WaitForLine(front, "looping"));
    ASSERT_TRUE(WaitForPixel(600, 150, 0xffff00));
    ASSERT_TRUE(WaitForPixel(30, 30, 0x00ff80));
    auto screen = Control().Screenshot();
    ASSERT_TRUE(screen);

    int differing = -1;
    WaitUntil([&] {
        auto shown = headunit_testing::CaptureXScreen(display, 800, 480);
        if (!shown) {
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
    EXPECT_EQ(differing, 0) << "pixels of the X screen that differ from the composed screen";
}

} // namespace
