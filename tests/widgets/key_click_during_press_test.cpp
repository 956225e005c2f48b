// A key click on one control while the pen holds another, in a window with an opening through
// which a window behind it shows (as the main window's list opening does): the click must leave
// the held control its press and its capture, so the pen-up still comes back to it wherever the
// pen is lifted.
#include "corvina/widgets/control_group.h"
#include "corvina/widgets/repeat_button.h"
#include "widget_window.h"

namespace widget_testing {
namespace {

using platform::clock::Millis;

// Controls A (11) and B (12) of a group, and a page button outside it, on the left half; the
// right half of the window is an opening onto the window behind.
const RECT kA = {0, 0, 100, 50};
const RECT kB = {100, 0, 200, 50};
const RECT kPage = {0, 100, 50, 188};
const POINT kOverOpening = {600, 240};
const POINT kEmptySpot = {300, 300}; // in the window, on no control

class KeyClickDuringPressTest : public WidgetWindowTest {
protected:
    void SetUp() override {
        WidgetWindowTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = &KeyClickDuringPressTest::BehindProc;
        wc.lpszClassName = u"BEHIND";
        ASSERT_NE(RegisterClassW(&wc), 0);
        behind =
            CreateWindowExW(0, u"BEHIND", u"", WS_VISIBLE, 0, 0, 800, 480, NULL, NULL, NULL, NULL);
        ASSERT_NE(behind, nullptr);
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetWindowRgn(window, CreateRectRgn(0, 0, 400, 480), TRUE);
        behindPenEvents = 0;

        ASSERT_TRUE(group.Init(2));
        for (int i = 0; i < 2; ++i) {
            auto* control = new Control;
            control->Create(11 + i, i == 0 ? &kA : &kB, window, NULL);
            ASSERT_TRUE(group.Add(control));
        }
        page.Create(2001, &kPage, window, NULL);
        page.repeatPeriod = 500;
        onPenDown = [this](int x, int y) {
            if (!page.PenDown(x, y)) {
                group.PenDown(x, y);
            }
        };
        onPenUp = [this](int x, int y) {
            page.PenUp(x, y);
            group.PenUp(x, y);
        };
        onTimer = [this](UINT_PTR id) { page.OnTimer(id); };
    }
    void TearDown() override {
        onPenDown = nullptr;
        onPenUp = nullptr;
        onTimer = nullptr;
        WidgetWindowTest::TearDown();
    }
    void Tap(POINT at) {
        PenDownAt(at.x, at.y);
        PenUpAt(at.x, at.y);
    }
    std::vector<LPARAM> Hows(WORD id) const {
        std::vector<LPARAM> hows;
        for (const Command& command : commands) {
            if (command.id == id) {
                hows.push_back(command.how);
            }
        }
        return hows;
    }

    static LRESULT CALLBACK BehindProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) {
            ++behindPenEvents;
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    static inline int behindPenEvents = 0;

    HWND behind = NULL;
    ControlGroup group;
    RepeatButton page;
};

TEST_F(KeyClickDuringPressTest, TheOpeningReallyPassesThePenToTheWindowBehind) {
    Tap(kOverOpening);
    EXPECT_EQ(behindPenEvents, 2);
    EXPECT_TRUE(commands.empty());
}

TEST_F(KeyClickDuringPressTest, AKeyClickLeavesAnotherControlsPressItsCapture) {
    PenDownAt(kA.left + 10, kA.top + 10);
    ASSERT_EQ(GetCapture(), window);

    ASSERT_TRUE(group.Click(12, FALSE)); // the key's click, shown on B
    EXPECT_EQ(GetCapture(), window) << "B's click ended a press it never took";
    EXPECT_EQ(group.items[0]->state, Pressed);

    // Lifted over the opening, the pen-up still reaches the window and completes A's tap.
    PenUpAt(kOverOpening.x, kOverOpening.y);
    EXPECT_EQ(behindPenEvents, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Hows(12), std::vector<LPARAM>{COMMAND_CLICK});
    EXPECT_EQ(Hows(11), std::vector<LPARAM>{COMMAND_TAP});
    EXPECT_EQ(group.items[0]->state, Selected);

    // A later tap beside every control completes nothing: no press of A was left behind.
    commands.clear();
    Tap(kEmptySpot);
    EXPECT_TRUE(commands.empty());
}

TEST_F(KeyClickDuringPressTest, AHeldPageButtonStopsRepeatingAtPenUpAfterAKeyClick) {
    const Millis t0 = Elapsed();
    PenDownAt(kPage.left + 10, kPage.top + 10);
    Pump(600 - (Elapsed() - t0)); // one repeat so far
    ASSERT_TRUE(group.Click(11, FALSE));
    EXPECT_EQ(GetCapture(), window);

    PenUpAt(kOverOpening.x, kOverOpening.y);
    EXPECT_EQ(behindPenEvents, 0);
    EXPECT_EQ(page.state, Normal);
    Pump(5000);
    int repeats = 0;
    for (const Command& command : commands) {
        repeats += command.id == 2001 && command.highWord == COMMAND_REPEAT ? 1 : 0;
    }
    EXPECT_EQ(repeats, 1) << "the repeats stop with the pen";
    EXPECT_EQ(Hows(2001).size(), 1u) << "and a held press ends without a tap";
}

} // namespace
} // namespace widget_testing
