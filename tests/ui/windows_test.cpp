// Classes, creation, destruction order, window data, visibility, z-order and searches.
#include "ui_fixture.h"

namespace ui_testing {
namespace {

class WindowsTest : public UiTest {};

TEST_F(WindowsTest, CreationCarriesTheParameterAndCanBeRefused) {
    int object = 0;
    LPVOID seen = nullptr;
    HWND hwnd = nullptr;
    {
        // The handler is filed under nullptr by hand, as MakeWindow does, because MakeWindow
        // passes no creation parameter. Proc adopts the handler on WM_NCCREATE and removes the
        // nullptr entry.
        handlers[nullptr] = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_CREATE) {
                seen = reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams;
            }
            return DefWindowProcW(h, m, w, l);
        };
        // The lowercase class name still finds TESTWND, because class lookup ignores case.
        hwnd = CreateWindowExW(0, u"testwnd", u"T", 0, 1, 2, 30, 40, nullptr, nullptr, nullptr,
                               &object);
    }
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(seen, &object);
    EXPECT_EQ(Sequence({WM_NCCREATE, WM_CREATE}),
              (std::vector<std::pair<HWND, UINT>>{{hwnd, WM_NCCREATE}, {hwnd, WM_CREATE}}));
    // Handles keep their two low bits clear. The z-order test later sets the low bit of one handle
    // to carry a request.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(hwnd) & 3u, 0u);

    // The log is cleared so that the WM_DESTROY counted below can only come from the refused
    // window.
    log.clear();
    HWND refused =
        MakeWindow(0, 0, 0, 10, 10, nullptr, [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // Returning -1 from WM_CREATE refuses creation. CreateWindowExW then returns nullptr,
            // yet the half-made window still gets one WM_DESTROY, and its handle is invalid
            // afterwards.
            return m == WM_CREATE ? -1 : DefWindowProcW(h, m, w, l);
        });
    EXPECT_EQ(refused, nullptr);
    ASSERT_EQ(Of(WM_DESTROY).size(), 1u);
    EXPECT_FALSE(IsWindow(Of(WM_DESTROY)[0].hwnd));

    EXPECT_EQ(
        CreateWindowExW(0, u"NOSUCHCLASS", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    // No parent is passed, so the WS_CHILD window is refused.
    EXPECT_EQ(MakeWindow(WS_CHILD, 0, 0, 1, 1, nullptr), nullptr); // a child needs a parent
}

TEST_F(WindowsTest, AClassNameIsRegisteredOncePerProcess) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = u"TestWnd";
    // The name differs from TESTWND only in case, so it counts as already registered.
    EXPECT_EQ(RegisterClassW(&wc), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
    wc.lpszClassName = u"";
    // An empty class name is refused as well.
    EXPECT_EQ(RegisterClassW(&wc), 0);
    HWND hwnd = MakeWindow(0, 0, 0, 1, 1);
    // Unregistering fails while a window of the class still exists and succeeds once the last one
    // is gone.
    EXPECT_FALSE(UnregisterClassW(u"TESTWND", nullptr)); // it still has a window
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClassW(u"TESTWND", nullptr));
    // With the class gone, creating a window of it fails.
    EXPECT_EQ(MakeWindow(0, 0, 0, 1, 1), nullptr);
}

TEST_F(WindowsTest, DestructionTakesChildrenFirst) {
    std::vector<std::pair<HWND, bool>> destroyed; // window, parent still a window then
    auto recorder = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_DESTROY) {
            destroyed.emplace_back(h, IsWindow(GetParent(h)) != FALSE);
        }
        return DefWindowProcW(h, m, w, l);
    };
    HWND top = MakeWindow(WS_VISIBLE, 0, 0, 100, 100, nullptr, recorder);
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, recorder);
    HWND grandchild = MakeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, child, recorder);
    HWND second = MakeWindow(WS_CHILD, 60, 0, 10, 10, top, recorder);
    // Capture is set on the deepest window to check that destroying an ancestor releases it.
    SetCapture(grandchild);

    EXPECT_TRUE(DestroyWindow(top));
    ASSERT_EQ(destroyed.size(), 4u);
    // second was created after child, so it lies above child among top's children and is destroyed
    // first. child's subtree then goes from the bottom up, and top comes last.
    EXPECT_EQ(destroyed[0].first, second); // the topmost child first
    EXPECT_EQ(destroyed[1].first, grandchild);
    EXPECT_EQ(destroyed[2].first, child);
    EXPECT_EQ(destroyed[3].first, top);
    // When the grandchild receives WM_DESTROY, its parent child is still a window.
    EXPECT_TRUE(destroyed[1].second); // a child's handler still reaches its parent
    for (HWND h : {top, child, grandchild, second}) {
        EXPECT_FALSE(IsWindow(h));
    }
    EXPECT_EQ(GetCapture(), nullptr);
    // A second destroy of the same handle fails.
    EXPECT_FALSE(DestroyWindow(top));
}

// A WM_DESTROY handler still reads its window's data and draws, but nothing new may start on the
// window: each refusal names the handle as invalid.
TEST_F(WindowsTest, AWindowBeingDestroyedAnswersButTakesNoNewWork) {
    // Each case makes one call on the dying window and reports whether it succeeded. whileDying
    // says whether that call should still succeed inside WM_DESTROY.
    struct Case {
        const char* call;
        std::function<bool(HWND)> succeeds;
        bool whileDying;
    };
    const std::vector<Case> cases = {
        {"GetWindowLongW", [](HWND h) { return GetWindowLongW(h, GWL_USERDATA) == 7; }, true},
        {"GetDC",
         [](HWND h) {
             HDC dc = GetDC(h);
             return dc != nullptr && ReleaseDC(h, dc) != 0;
         },
         true},
        {"InvalidateRect", [](HWND h) { return InvalidateRect(h, nullptr, FALSE) != FALSE; }, true},
        {"SetWindowLongW",
         [](HWND h) {
             // SetWindowLongW returns the previous value, which may validly be 0, so success is
             // judged by the last error instead.
             SetLastError(ERROR_SUCCESS);
             SetWindowLongW(h, GWL_USERDATA, 7);
             return GetLastError() == ERROR_SUCCESS;
         },
         false},
        {"SetTimer", [](HWND h) { return SetTimer(h, 1, 10, nullptr) != 0; }, false},
        {"CreateWindowExW child",
         [this](HWND h) { return MakeWindow(WS_CHILD, 0, 0, 1, 1, h) != nullptr; }, false},
    };
    std::map<std::string, std::pair<bool, DWORD>> seen; // call: succeeded, error
    HWND hwnd =
        MakeWindow(0, 0, 0, 10, 10, nullptr, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_DESTROY) {
                for (const Case& c : cases) {
                    // The last error is cleared before each call so that an error left by an
                    // earlier case is not charged to this one.
                    SetLastError(ERROR_SUCCESS);
                    const bool succeeded = c.succeeds(h);
                    seen[c.call] = {succeeded, GetLastError()};
                }
            }
            return DefWindowProcW(h, m, w, l);
        });
    ASSERT_NE(hwnd, nullptr);
    // The value is set before destruction so that GetWindowLongW has 7 to read. Cases run in
    // vector order, so that read comes before the SetWindowLongW case.
    SetWindowLongW(hwnd, GWL_USERDATA, 7);
    ASSERT_TRUE(DestroyWindow(hwnd));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The count shows that the WM_DESTROY handler really ran every case.
        ASSERT_EQ(seen.count(c.call), 1u);
        EXPECT_EQ(seen[c.call].first, c.whileDying);
        if (!c.whileDying) {
            EXPECT_EQ(seen[c.call].second, DWORD(ERROR_INVALID_WINDOW_HANDLE));
        }
    }
}

TEST_F(WindowsTest, UserDataHoldsAPointerAndVisibilityFollowsTheParent) {
    HWND top = MakeWindow(0, 0, 0, 100, 100);
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top);
    int object = 0;
    const auto pointer = reinterpret_cast<LONG_PTR>(&object);
    // The previous value is 0 because nothing had been stored yet.
    EXPECT_EQ(SetWindowLongPtrW(child, GWLP_USERDATA, pointer), 0);
    EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongPtrW(child, GWLP_USERDATA)), &object);
    // The LONG slot is only the low half, as on a 64-bit Windows.
    EXPECT_EQ(GetWindowLongW(child, GWL_USERDATA), LONG(pointer));

    // WS_VISIBLE on the child is not enough while its parent is still hidden.
    EXPECT_FALSE(IsWindowVisible(child));
    // ShowWindow returns the earlier visibility: false before showing and true before hiding.
    EXPECT_FALSE(ShowWindow(top, SW_SHOWNORMAL));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(ShowWindow(top, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(top));
    RECT client;
    ASSERT_TRUE(GetClientRect(child, &client));
    // The child has no frame styles, so its client area is the whole 10 by 10 window.
    EXPECT_EQ(client.right, 10);
    EXPECT_EQ(client.bottom, 10);
}

TEST_F(WindowsTest, TopLevelZOrderKeepsTopmostWindowsAbove) {
    using platform::ui::TopLevelZOrder;
    HWND a = MakeWindow(WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, WS_EX_TOPMOST, u"A");
    HWND b = MakeWindow(WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, 0, u"B");
    HWND c = MakeWindow(WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, 0, u"C");
    // a is topmost and stays first. Among the normal windows, the newer c lies above b.
    EXPECT_EQ(TopLevelZOrder(), (std::vector<HWND>{a, c, b}));

    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    EXPECT_EQ(TopLevelZOrder(), (std::vector<HWND>{a, b, c}));
    SetWindowPos(c, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    // HWND_TOPMOST moves c to the top of the topmost band, above a, and also sets WS_EX_TOPMOST on
    // it.
    EXPECT_EQ(TopLevelZOrder(), (std::vector<HWND>{c, a, b}));
    EXPECT_NE(GetWindowLongW(c, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    // The low bit asks for the last active popup as well; the window itself comes up.
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(a) | 1));
    EXPECT_EQ(TopLevelZOrder(), (std::vector<HWND>{a, c, b}));
    SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    // HWND_NOTOPMOST places a at the top of the normal band, under c and above b.
    EXPECT_EQ(TopLevelZOrder(), (std::vector<HWND>{c, a, b}));
    RECT r;
    EXPECT_TRUE(GetWindowRect(a, &r));
    EXPECT_EQ(r.right, 10); // SWP_NOSIZE | SWP_NOMOVE kept the rectangle
}

TEST_F(WindowsTest, FindWindowMatchesClassWithoutCaseAndTitleExactly) {
    HWND top = MakeWindow(0, 0, 0, 10, 10, nullptr, nullptr, 0, u"CORVINA");
    MakeWindow(WS_CHILD, 0, 0, 1, 1, top, nullptr, 0, u"CHILD");
    // The class name matches regardless of case.
    EXPECT_EQ(FindWindowW(u"testwnd", nullptr), top);
    EXPECT_EQ(FindWindowW(nullptr, u"CORVINA"), top);
    // The title must match exactly, so the lowercase title finds nothing even with the right
    // class.
    EXPECT_EQ(FindWindowW(u"TESTWND", u"corvina"), nullptr);
    EXPECT_EQ(FindWindowW(nullptr, u"CHILD"), nullptr); // children are not found
    EXPECT_EQ(FindWindowW(u"LUMBRA", nullptr), nullptr);
}

} // namespace
} // namespace ui_testing
