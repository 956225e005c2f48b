// SendMessageTimeoutW between threads on the virtual clock: the answer when it comes, ERROR_TIMEOUT
// at the bound when the receiver hangs, at once on a hung receiver with SMTO_ABORTIFHUNG, the
// caller's own sends left waiting with SMTO_BLOCK, and a late-handled WM_COPYDATA that still sees
// its bytes.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "ui_fixture.h"

namespace ui_testing {
namespace {

constexpr UINT kAnswer = WM_USER + 1;     // answers 42
constexpr UINT kHang = WM_USER + 2;       // posted: sleeps 40 s of the clock
constexpr UINT kCallBack = WM_USER + 3;   // sends kCalledBack to the main window, answers it + 1
constexpr UINT kCalledBack = WM_USER + 4; // the main window answers 7
constexpr UINT kQuit = WM_USER + 5;
// The timeout used by every timed send, in milliseconds of the clock; the hang of kHang lasts
// longer.
constexpr UINT kBound = 5000;

// A window on a thread of its own, with its own message loop.
class Peer {
public:
    // The constructor waits until the thread has created the window, so Window() is set once
    // construction returns.
    explicit Peer(HWND mainWindow) : mainWindow_(mainWindow) {
        thread_ = std::thread([this] { Run(); });
        while (window_ == nullptr) {
            std::this_thread::yield();
        }
    }
    // kQuit makes the peer's loop end, so join returns after its window is destroyed on its own
    // thread.
    ~Peer() {
        PostMessageW(window_, kQuit, 0, 0);
        thread_.join();
    }
    HWND Window() const { return window_; }
    void Hang() {
        PostMessageW(window_, kHang, 0, 0);
        // Waiting until the handler has started guarantees the peer is inside Sleep, and no longer
        // reading its queue, before the caller sends.
        while (!hanging_) {
            std::this_thread::yield();
        }
    }
    std::string copied; // the bytes of the last WM_COPYDATA (the peer's thread writes it)
    std::atomic<int> copies{0};

private:
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        // Messages handled during creation come before SetWindowLongPtrW, so self is null then.
        // Only the default branch runs for those messages.
        auto* self = reinterpret_cast<Peer*>(GetWindowLongPtrW(h, GWLP_USERDATA));
        switch (m) {
        case kAnswer:
            return 42;
        case kHang:
            self->hanging_ = true;
            Sleep(40000);
            self->hanging_ = false;
            return 0;
        case kCallBack:
            return SendMessageW(self->mainWindow_, kCalledBack, 0, 0) + 1;
        case WM_COPYDATA: {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(l);
            // copied is written before copies is incremented. A thread that sees copies nonzero
            // therefore also sees the bytes.
            self->copied.assign(static_cast<const char*>(data->lpData), data->cbData);
            ++self->copies;
            return LRESULT(data->dwData) + 1;
        }
        case kQuit:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(h, m, w, l);
        }
    }

    void Run() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Peer::Proc;
        wc.lpszClassName = u"PEERWND";
        RegisterClassW(&wc);
        HWND hwnd =
            CreateWindowExW(0, u"PEERWND", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        // The user data is set before window_ is published, so a caller woken by the constructor
        // can send kAnswer or kCallBack and find self.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(this));
        window_ = hwnd;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0)) {
            DispatchMessageW(&msg);
        }
        DestroyWindow(hwnd);
    }

    HWND mainWindow_;
    std::atomic<HWND> window_{nullptr};
    std::atomic<bool> hanging_{false};
    std::thread thread_;
};

class TimedSendsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        main = MakeWindow(0, 0, 0, 10, 10, nullptr, [](HWND h, UINT m, WPARAM w, LPARAM l) {
            return m == kCalledBack ? LRESULT(7) : DefWindowProcW(h, m, w, l);
        });
        ASSERT_NE(main, nullptr);
    }
    HWND main = nullptr;
};

TEST_F(TimedSendsTest, AnswerComesThroughAndAHungReceiverCostsTheBoundOnceThenNothing) {
    Peer peer(main);
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutW(peer.Window(), kAnswer, 0, 0, SMTO_ABORTIFHUNG, kBound, &result),
              0);
    EXPECT_EQ(result, DWORD_PTR(42));
    // A window on the caller's own thread is called directly, so there is nothing to time out.
    EXPECT_NE(SendMessageTimeoutW(main, kCalledBack, 0, 0, SMTO_NORMAL, kBound, &result), 0)
        << "a window of the caller's thread is called at once";
    EXPECT_EQ(result, DWORD_PTR(7));

    peer.Hang();
    char bytes[] = "\\USBDisk\\Music\\a.mp3";
    COPYDATASTRUCT data{10024, DWORD(std::strlen(bytes)), bytes};
    const DWORD before = GetTickCount();
    result = 99;
    SetLastError(0);
    EXPECT_EQ(SendMessageTimeoutW(peer.Window(), WM_COPYDATA, 0, LPARAM(&data), SMTO_ABORTIFHUNG,
                                  kBound, &result),
              0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
    // The clock advances by exactly the bound, and result stays 99 because a failed timed send
    // writes no answer.
    EXPECT_EQ(GetTickCount() - before, DWORD(kBound)) << "given up at the bound, not before";
    EXPECT_EQ(result, DWORD_PTR(99)) << "no answer written";
    // Overwriting the caller's buffer shows, at the end of the test, that the peer read a copy of
    // the bytes taken at send time.
    std::memset(bytes, 'x', sizeof bytes - 1); // the caller's bytes are gone

    const DWORD hungAt = GetTickCount();
    SetLastError(0);
    EXPECT_EQ(SendMessageTimeoutW(peer.Window(), kAnswer, 0, 0, SMTO_ABORTIFHUNG, kBound, &result),
              0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
    // The peer has been hung for the whole 5000 ms bound, so SMTO_ABORTIFHUNG fails without
    // advancing the clock.
    EXPECT_EQ(GetTickCount(), hungAt) << "a receiver hung for 5 s is not waited for";

    // Sleeping 40 s lets the peer's own 40 s sleep end. The peer then handles the WM_COPYDATA
    // still waiting for it, which is what the spin on copies waits for.
    Sleep(40000); // the receiver wakes and handles what waited for it
    while (peer.copies == 0) {
        std::this_thread::yield();
    }
    EXPECT_NE(SendMessageTimeoutW(peer.Window(), kAnswer, 0, 0, SMTO_ABORTIFHUNG, kBound, &result),
              0);
    EXPECT_EQ(result, DWORD_PTR(42));
    EXPECT_EQ(peer.copies, 1);
    EXPECT_EQ(peer.copied, "\\USBDisk\\Music\\a.mp3") << "the late WM_COPYDATA had a copy";
}

TEST_F(TimedSendsTest, BlockLeavesSendsToTheCallerWaitingAndNormalAnswersThem) {
    Peer peer(main);
    struct Case {
        UINT flags;
        bool answered;
    };
    for (const Case c : {Case{SMTO_NORMAL, true}, Case{SMTO_BLOCK, false}}) {
        SCOPED_TRACE(c.flags);
        log.clear();
        const DWORD before = GetTickCount();
        DWORD_PTR result = 0;
        // With SMTO_NORMAL, the main thread answers the peer's kCalledBack while it waits, giving
        // 7 + 1 = 8 at once. With SMTO_BLOCK it does not answer, so the call fails at the bound
        // with result still 0.
        const LRESULT ok =
            SendMessageTimeoutW(peer.Window(), kCallBack, 0, 0, c.flags, kBound, &result);
        EXPECT_EQ(ok != 0, c.answered);
        EXPECT_EQ(result, c.answered ? DWORD_PTR(8) : DWORD_PTR(0));
        EXPECT_EQ(GetTickCount() - before, c.answered ? DWORD(0) : DWORD(kBound));
        EXPECT_EQ(Of(kCalledBack).size(), c.answered ? 1u : 0u);
        platform::ui::PumpFor(0); // the peer's send, left waiting, is answered now
        EXPECT_EQ(Of(kCalledBack).size(), 1u);
    }
}

TEST_F(TimedSendsTest, AWindowThatIsGoneFailsAtOnce) {
    HWND gone = MakeWindow(0, 0, 0, 1, 1);
    DestroyWindow(gone);
    // Both a destroyed window and a null handle fail without waiting, set
    // ERROR_INVALID_WINDOW_HANDLE and leave result at 5.
    for (HWND hwnd : {gone, HWND(nullptr)}) {
        SetLastError(0);
        DWORD_PTR result = 5;
        EXPECT_EQ(SendMessageTimeoutW(hwnd, kAnswer, 0, 0, SMTO_NORMAL, kBound, &result), 0);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
        EXPECT_EQ(result, DWORD_PTR(5));
    }
}

} // namespace
} // namespace ui_testing
