// WindowBase: binding of window and object, the hwnd reset, class registration per Create, and
// the window shape of resource 177.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "corvina/app/window_base.h"
#include "platform/program.h"
#include "platform/resources.h"
#include "platform/ui_test.h"
#include "virtual_windows_test.h"

namespace {

// A window that logs what reaches its own procedure, and when it is torn down.
class LoggingWindow : public WindowBase {
public:
    // Keeps both pointers without owning them; subclassGone stays null when a test does not watch
    // the object's own teardown.
    explicit LoggingWindow(std::vector<UINT>* messages, bool* subclassGone = nullptr)
        : messages_(messages), subclassGone_(subclassGone) {}
    // Sets the flag only when the object itself is destroyed, so a test can tell the end of the
    // object apart from the end of its window.
    ~LoggingWindow() override {
        if (subclassGone_ != nullptr) {
            *subclassGone_ = true;
        }
    }
    // Logs every message before anything else, answers two cases itself and passes the rest to the
    // base procedure, so the log shows exactly what reached this override.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        messages_->push_back(message);
        // Returning -1 from WM_CREATE makes window creation fail, which the test of a refused
        // window relies on.
        if (message == WM_CREATE && refuseCreate) {
            return -1;
        }
        // 42 is only a marker: a SendMessageW that returns it proves the message was routed
        // through this object.
        if (message == WM_USER) {
            return 42;
        }
        return WindowBase::WindowProc(window, message, wParam, lParam);
    }
    bool refuseCreate = false;

private:
    std::vector<UINT>* messages_;
    bool* subclassGone_;
};

class WindowBaseTest : public testing_support::VirtualWindowsTest {
protected:
    // Makes an 800 by 480 window titled with its own class name; a parent adds WS_CHILD, so one
    // helper makes both top-level and child windows.
    BOOL CreateOn(WindowBase& window, LPCWSTR className, HWND parent = NULL,
                  DWORD style = WS_VISIBLE) {
        return window.Create(0, className, className, style | (parent ? WS_CHILD : 0), 0, 0, 800,
                             480, parent, NULL, platform::ProgramInstance());
    }
    std::vector<UINT> messages;
};

TEST_F(WindowBaseTest, CreateBindsTheObjectFromWmCreateOn) {
    LoggingWindow window(&messages);
    EXPECT_EQ(window.hwnd, nullptr);
    ASSERT_TRUE(CreateOn(window, u"CORVINA"));
    ASSERT_NE(window.hwnd, nullptr);
    EXPECT_EQ(window.hInstance, platform::ProgramInstance());
    // Class and title are both "CORVINA", so finding the window by both shows it was created with
    // them.
    EXPECT_EQ(FindWindowW(u"CORVINA", u"CORVINA"), window.hwnd);
    // WM_NCCREATE came before the binding and went to DefWindowProcW.
    ASSERT_FALSE(messages.empty());
    // The log starts at WM_CREATE: nothing sent before the binding reached the override.
    EXPECT_EQ(messages.front(), UINT(WM_CREATE));
    EXPECT_EQ(SendMessageW(window.hwnd, WM_USER, 0, 0), 42);
    // The binding is the object's address kept in the window's GWLP_USERDATA.
    EXPECT_EQ(reinterpret_cast<WindowBase*>(GetWindowLongPtrW(window.hwnd, GWLP_USERDATA)),
              &window);
}

TEST_F(WindowBaseTest, DestructionForgetsTheHandleSoNothingIsDestroyedTwice) {
    auto* parent = new LoggingWindow(&messages);
    ASSERT_TRUE(CreateOn(*parent, u"CORVINA"));
    std::vector<UINT> childMessages;
    bool childGone = false;
    auto* child = new LoggingWindow(&childMessages, &childGone);
    ASSERT_TRUE(CreateOn(*child, u"FILELISTWND", parent->hwnd, 0));
    EXPECT_EQ(child->hwndParent, parent->hwnd);
    const HWND childWindow = child->hwnd;

    // Destroying the parent window destroys the child's too, and each object must see its hwnd
    // reset to null.
    DestroyWindow(parent->hwnd);
    EXPECT_EQ(parent->hwnd, nullptr);
    EXPECT_EQ(child->hwnd, nullptr); // children go first, and learn it too
    EXPECT_FALSE(IsWindow(childWindow));
    // Clearing the log first checks that deleting an object whose window is already gone sends it
    // no message at all.
    childMessages.clear();
    delete child;
    EXPECT_TRUE(childGone);
    EXPECT_TRUE(childMessages.empty());
    delete parent;

    // An object deleted with its window still there takes the window along; by then only the
    // base procedure is left to hear WM_DESTROY.
    auto* owner = new LoggingWindow(&messages);
    ASSERT_TRUE(CreateOn(*owner, u"MSGBOX"));
    const HWND ownerWindow = owner->hwnd;
    messages.clear();
    delete owner;
    EXPECT_FALSE(IsWindow(ownerWindow));
    EXPECT_TRUE(messages.empty());
}

TEST_F(WindowBaseTest, EveryCreateRegistersItsClassAnew) {
    LoggingWindow first(&messages);
    ASSERT_TRUE(CreateOn(first, u"CORVINA"));
    LoggingWindow second(&messages);
    // The class is still registered by the first window, so a second Create with it fails, and the
    // lower-case name is refused as well.
    EXPECT_FALSE(CreateOn(second, u"CORVINA"));
    EXPECT_FALSE(CreateOn(second, u"corvina"));
    EXPECT_EQ(second.hwnd, nullptr);
    // A failed Create leaves hInstance null as well as hwnd.
    EXPECT_EQ(second.hInstance, nullptr);

    struct Case {
        const char* what;
        LPCWSTR name;
    } refused[] = {
        {"no name", nullptr},
        {"empty name", u""},
        {"64 units", u"A123456789012345678901234567890123456789012345678901234567890123"},
    };
    // Null, empty and 64-unit class names are each refused.
    for (const auto& c : refused) {
        EXPECT_FALSE(CreateOn(second, c.name)) << c.what;
    }
    // 63 units is the longest name accepted, one below the refused 64.
    EXPECT_TRUE(
        CreateOn(second, u"A12345678901234567890123456789012345678901234567890123456789012"));
}

TEST_F(WindowBaseTest, AWindowThatCannotBeCreatedLeavesNoClassBehind) {
    LoggingWindow refusing(&messages);
    refusing.refuseCreate = true;
    EXPECT_FALSE(CreateOn(refusing, u"MSGBOX"));
    EXPECT_EQ(refusing.hwnd, nullptr);
    // With WM_CREATE refused no window of the class remains.
    EXPECT_EQ(FindWindowW(u"MSGBOX", nullptr), nullptr);
    LoggingWindow again(&messages);
    // A fresh Create with the same class succeeds, showing that the refused Create left no class
    // registered.
    EXPECT_TRUE(CreateOn(again, u"MSGBOX"));
}

TEST_F(WindowBaseTest, Region177IsTheScreenWithItsOpening) {
    HRGN region = WindowBase::LoadRegionResource(platform::ProgramInstance(), 177);
    ASSERT_NE(region, nullptr);
    RECT box;
    // COMPLEXREGION means the shape is not a plain rectangle, although its box is the whole 800 by
    // 480 screen.
    EXPECT_EQ(GetRgnBox(region, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 800);
    EXPECT_EQ(box.bottom, 480);
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {
        {600, 150, false}, {600, 300, true},  {460, 100, true},  {441, 82, true},
        {442, 82, false}, // a slot of the left edge
        {488, 100, true},  {489, 100, false}, {725, 100, false}, {726, 100, true},
        {486, 84, false},  {485, 84, true}, // the one-pixel steps below a slot
        {497, 257, true},  {496, 257, false}, {494, 275, true},  {544, 275, false},
        {600, 275, false}, {600, 276, true},  {799, 479, true},  {800, 100, false},
    };
    // The points sit in pairs one pixel apart across the opening's edges, for example x 488 inside
    // and 489 outside at y 100.
    for (const auto& c : cases) {
        EXPECT_EQ(PtInRegion(region, c.x, c.y) != FALSE, c.inside) << c.x << "," << c.y;
    }
    DeleteObject(region);

    // Only 177 is a region resource here; other numbers give null.
    EXPECT_EQ(WindowBase::LoadRegionResource(platform::ProgramInstance(), 178), nullptr);
    EXPECT_EQ(WindowBase::LoadRegionResource(platform::ProgramInstance(), 9999), nullptr);
}

TEST_F(WindowBaseTest, TheShapeLetsTheWindowBehindShowAndReceiveThePen) {
    std::vector<UINT> behindMessages;
    LoggingWindow behind(&behindMessages);
    ASSERT_TRUE(CreateOn(behind, u"LUMBRA"));
    LoggingWindow main(&messages);
    // WS_EX_TOPMOST keeps the shaped window above the one behind it.
    ASSERT_TRUE(main.Create(WS_EX_TOPMOST, u"CORVINA", u"CORVINA", WS_VISIBLE, 0, 0, 800, 480, NULL,
                            NULL, platform::ProgramInstance()));
    SetWindowRgn(main.hwnd, WindowBase::LoadRegionResource(platform::ProgramInstance(), 177),
                 FALSE);
    platform::ui::PumpFor(0);
    // Clearing both logs after creation and the pump leaves only what the two taps cause.
    messages.clear();
    behindMessages.clear();
    // By the cases above, (600,150) lies outside the shape and goes to the window behind, while
    // (600,300) lies inside and goes to the main window: one press each.
    platform::ui::Tap(600, 150);
    platform::ui::Tap(600, 300);
    platform::ui::PumpFor(0);
    EXPECT_EQ(std::count(behindMessages.begin(), behindMessages.end(), UINT(WM_LBUTTONDOWN)), 1);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), UINT(WM_LBUTTONDOWN)), 1);
}

TEST_F(WindowBaseTest, TheProgramsBitmapsAndIconLoadFromItsResources) {
    const HINSTANCE self = platform::ProgramInstance();
    HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(147), RT_BITMAP);
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(self, found)));
    // The resource bytes are decoded separately, so size and one pixel of LoadBitmapW's result can
    // be compared against them.
    auto decoded = platform::resources::DecodeBmp({bytes, SizeofResource(self, found)});
    ASSERT_TRUE(decoded.has_value());

    HBITMAP bitmap = LoadBitmapW(self, MAKEINTRESOURCEW(147));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, decoded->Width());
    EXPECT_EQ(info.bmHeight, decoded->Height());
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // A pixel at half the width and a third of the height, away from the edges.
    const int x = decoded->Width() / 2;
    const int y = decoded->Height() / 3;
    const platform::Pixel p = decoded->At(x, y);
    EXPECT_EQ(GetPixel(dc, x, y),
              RGB(platform::RedOf(p), platform::GreenOf(p), platform::BlueOf(p)));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    EXPECT_EQ(LoadBitmapW(self, MAKEINTRESOURCEW(154)), nullptr); // not in the skin

    HICON icon = LoadIconW(self, MAKEINTRESOURCEW(101));
    EXPECT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconW(self, MAKEINTRESOURCEW(101)), icon); // loaded icons are shared
    // Only icon 101 exists among these two.
    EXPECT_EQ(LoadIconW(self, MAKEINTRESOURCEW(102)), nullptr);
    // A null instance loads the system's arrow cursor.
    EXPECT_NE(LoadCursorW(NULL, IDC_ARROW), nullptr);
}

} // namespace
