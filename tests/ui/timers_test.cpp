// Timers on the virtual clock.
#include "ui_fixture.h"

namespace ui_testing {
namespace {

class TimersTest : public UiTest {
protected:
    // (timer id, virtual milliseconds since the start) of every WM_TIMER.
    std::vector<std::pair<UINT_PTR, DWORD>> ticks;
    DWORD start = 0;

    HWND TickWindow(Handler extra = nullptr) {
        start = GetTickCount();
        return MakeWindow(0, 0, 0, 10, 10, nullptr,
                          [this, extra](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                              if (m == WM_TIMER) {
                                  ticks.emplace_back(w, GetTickCount() - start);
                              }
                              return extra ? extra(h, m, w, l) : DefWindowProcW(h, m, w, l);
                          });
    }
};

TEST_F(TimersTest, TimersFireInOrderOfTheirDueTimes) {
    HWND hwnd = TickWindow();
    // Timer 2000 fires every 500 ms and 2002 every 1700 ms. Over 2000 ms that gives 500, 1000 and
    // 1500, then 2002 at 1700, then 2000 again at 2000; 2002's next tick at 3400 falls outside the
    // pump.
    SetTimer(hwnd, 2000, 500, nullptr);
    SetTimer(hwnd, 2002, 1700, nullptr);
    const auto result = platform::ui::PumpFor(2000);
    EXPECT_EQ(ticks, (std::vector<std::pair<UINT_PTR, DWORD>>{
                         {2000, 500}, {2000, 1000}, {2000, 1500}, {2002, 1700}, {2000, 2000}}));
    // The pump moves the virtual clock forward by exactly the span it was given.
    EXPECT_EQ(GetTickCount() - start, 2000u);
    EXPECT_FALSE(result.quit);
}

TEST_F(TimersTest, KillingAndResettingATimer) {
    HWND hwnd = TickWindow([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_TIMER && w == 1) {
            KillTimer(h, 1); // a one-shot
        }
        return DefWindowProcW(h, m, w, l);
    });
    // Timer 1 is first due at 100, and the handler kills it on that tick. Timer 2 would first be
    // due at 300.
    SetTimer(hwnd, 1, 100, nullptr);
    SetTimer(hwnd, 2, 300, nullptr);
    platform::ui::PumpFor(200);
    SetTimer(hwnd, 2, 300, nullptr); // set again: due a full period from now
    // Resetting timer 2 at 200 moves its first tick to 500. The 400 ms pump up to 600 therefore
    // sees it once, and its next tick at 800 lies beyond.
    platform::ui::PumpFor(400);
    EXPECT_EQ(ticks, (std::vector<std::pair<UINT_PTR, DWORD>>{{1, 100}, {2, 500}}));
    // Killing an id that is already killed fails, while the live timer 2 can still be killed once.
    EXPECT_FALSE(KillTimer(hwnd, 1));
    EXPECT_TRUE(KillTimer(hwnd, 2));
}

TEST_F(TimersTest, DestroyingAWindowEndsItsTimersAndSleepAdvancesTheClock) {
    HWND hwnd = TickWindow();
    SetTimer(hwnd, 3, 50, nullptr);
    // The window is destroyed before its first 50 ms tick, so the pump below has nothing to
    // deliver.
    DestroyWindow(hwnd);
    platform::ui::PumpFor(500);
    EXPECT_TRUE(ticks.empty());
    // The handle no longer names a window, so SetTimer refuses it and returns 0.
    EXPECT_EQ(SetTimer(hwnd, 3, 50, nullptr), 0u);

    const DWORD before = GetTickCount();
    Sleep(1700);
    EXPECT_EQ(GetTickCount() - before, 1700u);
}

TEST_F(TimersTest, ATimerProcedureRunsInsteadOfTheWindow) {
    static int calls = 0;
    calls = 0;
    HWND hwnd = TickWindow();
    // A captureless lambda converts to TIMERPROC, which is why calls is a static that is reset at
    // the start of each run. Ticks at 100 and 200 each add the id 4, which gives 8.
    SetTimer(hwnd, 4, 100, [](HWND, UINT, UINT_PTR id, DWORD) { calls += int(id); });
    platform::ui::PumpFor(250);
    EXPECT_EQ(calls, 8);
    EXPECT_TRUE(ticks.empty());
}

TEST_F(TimersTest, DispatchCallsOnlyProceduresThatSetTimerGaveThisThread) {
    static int calls = 0;
    calls = 0;
    HWND hwnd = TickWindow();
    // The same procedure address is kept so that the first case can post exactly the pointer that
    // SetTimer was given.
    const TIMERPROC counter = [](HWND, UINT, UINT_PTR, DWORD) { ++calls; };
    SetTimer(hwnd, 4, 100, counter);
    struct Case {
        const char* what;
        UINT_PTR id;
        TIMERPROC proc;
        int calls;
    };
    const Case cases[] = {
        {"the timer's own procedure", 4, counter, 1},
        {"another timer id", 5, counter, 0},
        {"any other address", 4, [](HWND, UINT, UINT_PTR, DWORD) { calls += 100; }, 0},
    };
    for (const Case& c : cases) {
        calls = 0;
        // No pump runs in this loop, so the clock never reaches the timer's 100 ms. The posted
        // message is therefore the one the PeekMessageW below takes.
        PostMessageW(hwnd, WM_TIMER, c.id, reinterpret_cast<LPARAM>(c.proc));
        MSG msg;
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << c.what;
        DispatchMessageW(&msg);
        EXPECT_EQ(calls, c.calls) << c.what;
    }
    KillTimer(hwnd, 4);
    calls = 0;
    PostMessageW(hwnd, WM_TIMER, 4, reinterpret_cast<LPARAM>(counter));
    platform::ui::PumpFor(0);
    EXPECT_EQ(calls, 0) << "a killed timer's procedure is no longer called";
    // ticks holds every WM_TIMER that reached the window procedure since TickWindow. An empty list
    // also shows that none of the three dispatches in the loop reached the window.
    EXPECT_TRUE(ticks.empty()) << "nor is the window given a WM_TIMER it did not set";
}

} // namespace
} // namespace ui_testing
