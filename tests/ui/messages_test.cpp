// Message order, WM_QUIT, sends on one thread and across threads, WM_COPYDATA, registered names.
#include <atomic>
#include <cstring>
#include <thread>

#include "ui_fixture.h"

namespace ui_testing {
namespace {

class MessagesTest : public UiTest {};

TEST_F(MessagesTest, PostedComeBeforePaintBeforeTimersAndQuitEndsTheLoop) {
    HWND hwnd = MakeWindow(WS_VISIBLE, 0, 0, 100, 100); // created with its whole area to paint
    ASSERT_NE(hwnd, nullptr);
    SetTimer(hwnd, 7, 10, nullptr);
    // Advancing 20 ms passes the 10 ms interval, so a WM_TIMER, the creation paint and the posts
    // are all pending at once.
    platform::clock::Advance(20); // the timer is due as well
    PostMessageW(hwnd, WM_USER + 1, 0, 0);
    PostMessageW(hwnd, WM_USER + 2, 0, 0);

    std::vector<UINT> got;
    MSG msg;
    // The count stops the loop, because the timer keeps coming due and GetMessageW would otherwise
    // keep returning.
    while (got.size() < 4 && GetMessageW(&msg, nullptr, 0, 0)) {
        got.push_back(msg.message);
        DispatchMessageW(&msg); // the default procedure validates the paint
    }
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_PAINT, WM_TIMER}));

    PostMessageW(hwnd, WM_USER + 3, 0, 0);
    // The quit is posted after WM_USER + 3. The earlier post is returned first, then GetMessageW
    // returns false with WM_QUIT and the exit code 5 in wParam.
    PostQuitMessage(5);
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, UINT(WM_USER + 3));
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, WPARAM(5));
}

TEST_F(MessagesTest, AWindowThatNeverValidatesKeepsGettingPaintAndHiddenWindowsGetNone) {
    HWND hidden = MakeWindow(0, 0, 0, 50, 50);
    HWND shown = MakeWindow(WS_VISIBLE, 0, 0, 50, 50, nullptr,
                            [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                                // Returning 0 without BeginPaint leaves the update area invalid,
                                // so WM_PAINT is generated again on every peek.
                                return m == WM_PAINT ? 0 : DefWindowProcW(h, m, w, l);
                            });
    MSG msg;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.hwnd, shown);
        EXPECT_EQ(msg.message, UINT(WM_PAINT));
        DispatchMessageW(&msg);
    }
    ValidateRect(shown, nullptr);
    // After ValidateRect nothing remains: the hidden window has had no paint pending while it was
    // hidden.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    // Showing the window makes its area need paint, so it now gets WM_PAINT.
    ShowWindow(hidden, SW_SHOW);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, hidden);
}

TEST_F(MessagesTest, SendsOnOneThreadAreDirectAndReentrant) {
    // a is captured by reference because b's procedure must reach the window that is created after
    // b.
    HWND a = nullptr;
    HWND b =
        MakeWindow(0, 0, 0, 10, 10, nullptr, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_USER + 1) {
                return SendMessageW(a, WM_USER + 2, w + 1, 0) * 10;
            }
            return DefWindowProcW(h, m, w, l);
        });
    a = MakeWindow(0, 0, 0, 10, 10, nullptr, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_USER) {
            return SendMessageW(b, WM_USER + 1, w + 1, 0) + 1;
        }
        if (m == WM_USER + 2) {
            return LRESULT(w);
        }
        return DefWindowProcW(h, m, w, l);
    });
    log.clear();
    // a gets w = 1 and sends b w = 2. b sends a w = 3, and a answers 3. b then returns 30, and a
    // returns 31.
    EXPECT_EQ(SendMessageW(a, WM_USER, 1, 0), 31); // (1 + 1 + 1) * 10 + 1
    EXPECT_EQ(
        Sequence({WM_USER, WM_USER + 1, WM_USER + 2}),
        (std::vector<std::pair<HWND, UINT>>{{a, WM_USER}, {b, WM_USER + 1}, {a, WM_USER + 2}}));
    MSG msg;
    // Sends on one thread call the procedures directly, so nothing is left in the queue.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER + 10, PM_REMOVE)); // nothing queued
}

TEST_F(MessagesTest, ASendFromAnotherThreadWaitsAndAnswersSendsMadeToIt) {
    const char payload[] = "\\USBDisk\\Music\\a.mp3";
    std::atomic<HWND> workerWindow{nullptr};
    std::string received;
    HWND main =
        MakeWindow(0, 0, 0, 10, 10, nullptr, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_COPYDATA) {
                const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(l);
                received.assign(static_cast<const char*>(data->lpData), data->cbData);
                // Re-entrant across threads: the worker answers while it waits for us.
                return LRESULT(data->dwData) + SendMessageW(workerWindow, WM_USER + 5, 0, 0);
            }
            return DefWindowProcW(h, m, w, l);
        });
    ASSERT_NE(main, nullptr);
    LRESULT answer = 0;
    // The worker blocks in SendMessageW while main's procedure sends back to the worker's window.
    // The worker must answer WM_USER + 5 with 100 during that wait, or both threads would wait on
    // each other.
    std::thread worker([&] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            return m == WM_USER + 5 ? 100 : DefWindowProcW(h, m, w, l);
        };
        wc.lpszClassName = u"WORKERWND";
        RegisterClassW(&wc);
        // workerWindow is atomic because main's procedure reads it on the main thread. It is
        // stored before the send, so the procedure sees it set.
        workerWindow = CreateWindowExW(0, u"WORKERWND", u"", 0, 0, 0, 1, 1, nullptr, nullptr,
                                       nullptr, nullptr);
        // The terminator is left out of cbData, so received compares equal to
        // std::string(payload). The answer is the dwData of 10024 plus the worker's 100, which is
        // 10124.
        COPYDATASTRUCT data{10024, DWORD(sizeof payload - 1), const_cast<char*>(payload)};
        answer = SendMessageW(main, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
        // This post comes only after the send has returned, so when the loop sees it the
        // WM_COPYDATA exchange is finished.
        PostMessageW(main, WM_USER + 9, 0, 0);
        DestroyWindow(workerWindow);
    });
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) && msg.message != WM_USER + 9) {
        DispatchMessageW(&msg);
    }
    // Joining before the checks makes the worker's write to answer visible to this thread.
    worker.join();
    EXPECT_EQ(received, std::string(payload));
    EXPECT_EQ(answer, 10124);
}

TEST_F(MessagesTest, PostsAndSendsToWindowsThatAreGone) {
    HWND hwnd = MakeWindow(0, 0, 0, 10, 10);
    PostMessageW(hwnd, WM_USER, 0, 0);
    // The post queued for the window is dropped with it, which is why the pump logs nothing.
    DestroyWindow(hwnd);
    log.clear();
    platform::ui::PumpFor(0);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(PostMessageW(hwnd, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 0);
    COPYDATASTRUCT data{1, 0, nullptr};
    // Posting WM_COPYDATA is expected to fail even to a live window, since its data pointer is
    // only used by sends.
    EXPECT_FALSE(
        PostMessageW(MakeWindow(0, 0, 0, 1, 1), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
}

TEST_F(MessagesTest, AFullQueueFailsThePost) {
    HWND hwnd = MakeWindow(0, 0, 0, 10, 10);
    constexpr size_t kQueueHolds = 10000; // posts, as a queue of the device
    for (size_t i = 0; i < kQueueHolds; ++i) {
        ASSERT_TRUE(PostMessageW(hwnd, WM_USER, i, 0)) << i;
    }
    // Clearing the last error makes sure the code checked below comes from the failing post
    // itself.
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(hwnd, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_QUOTA));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    // The first message taken is the first one posted, with wParam 0, so a failed post keeps the
    // queue's order and contents.
    EXPECT_EQ(msg.wParam, 0u) << "what the queue held is kept";
    EXPECT_TRUE(PostMessageW(hwnd, WM_USER, 1, 0)) << "room again once one is taken";
}

TEST_F(MessagesTest, RegisteredMessagesHaveOneNumberPerName) {
    const UINT mcu = RegisterWindowMessageW(u"WM_MCU_GET_MODE");
    const UINT usb = RegisterWindowMessageW(u"WM_USB_GET_MODE");
    // Registered numbers fall in 0xC000 to 0xFFFF, and equal names are matched without regard to
    // case.
    EXPECT_GE(mcu, 0xC000u);
    EXPECT_LE(mcu, 0xFFFFu);
    EXPECT_NE(mcu, usb);
    EXPECT_EQ(RegisterWindowMessageW(u"wm_mcu_get_mode"), mcu);
    // Folded as the display server folds names, so both modes give one number to these.
    EXPECT_EQ(RegisterWindowMessageW(u"\u00C9TAT_\u0416"),
              RegisterWindowMessageW(u"\u00E9tat_\u0436"));
    // An empty name and a null name both give 0 and are not registered.
    EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
    EXPECT_EQ(RegisterWindowMessageW(nullptr), 0u);
}

} // namespace
} // namespace ui_testing
