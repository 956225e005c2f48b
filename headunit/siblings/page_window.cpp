/*
 * Draws a full-screen page with a heading, the subclass's info lines and its buttons, and turns a
 * pen press and lift on the same button into OnButton. A press stores the button's id in pressed_
 * and captures the pen, so the lift arrives even when it is off the window. The lift clears
 * pressed_ and repaints. Only if the lift lands on the same button does it call Tap, which looks
 * the button up again, logs it and calls OnButton.
 */
#include "headunit/siblings/page_window.h"

namespace siblings {

namespace {

constexpr COLORREF kText = RGB(255, 255, 255);
constexpr COLORREF kButton = RGB(70, 78, 92);
constexpr COLORREF kButtonPressed = RGB(120, 130, 150);
constexpr COLORREF kButtonFrame = RGB(200, 205, 215);
constexpr int kMargin = 40;
constexpr int kHeadingTop = 30, kHeadingBottom = 80;
constexpr int kFirstLineTop = 100, kLineHeight = 30;

} // namespace

PageWindow::PageWindow(LPCWSTR className, LPCWSTR title, std::u16string_view heading,
                       COLORREF background, std::u16string_view commandLine)
    : SiblingWindow(className, commandLine), title_(title), heading_(heading),
      background_(background) {}

HWND PageWindow::Create() {
    return SiblingWindow::Create(title_, kFullScreenRect);
}

// Returns the id of the first button, in Buttons() order, whose rect holds the point, so where
// buttons overlap the earlier one wins; -1 when no button holds it.
int PageWindow::ButtonAt(POINT point) const {
    for (const auto& button : Buttons()) {
        if (PtInRect(&button.rect, point)) {
            return button.id;
        }
    }
    return -1;
}

void PageWindow::Tap(POINT point) {
    const int id = ButtonAt(point);
    if (id < 0) {
        return;
    }
    Log().Line("tapped button " + std::to_string(id));
    OnButton(id);
}

LRESULT PageWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_LBUTTONDOWN:
        pressed_ = ButtonAt(point);
        if (pressed_ >= 0) {
            SetCapture(Handle());
            InvalidateRect(Handle(), nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONUP: {
        // Copied because pressed_ is reset before the check below, so the repaint already draws
        // the button as released.
        const int pressed = pressed_;
        if (pressed < 0) {
            return 0;
        }
        pressed_ = -1;
        ReleaseCapture();
        InvalidateRect(Handle(), nullptr, FALSE);
        // A button acts when the pen is lifted on the button it went down on.
        if (ButtonAt(point) == pressed) {
            Tap(point);
        }
        return 0;
    }
    default:
        return SiblingWindow::OnMessage(message, wParam, lParam);
    }
}

void PageWindow::Paint(HDC hdc, const RECT& client) {
    FillBox(hdc, client, background_);
    DrawTextLine(hdc, heading_, RECT{kMargin, kHeadingTop, client.right - kMargin, kHeadingBottom},
                 headingFont_, kText);
    // Info lines stack from y 100 in 30-pixel rows: the third line spans y 160 to 190.
    int top = kFirstLineTop;
    for (const auto& line : InfoLines()) {
        DrawTextLine(hdc, line, RECT{kMargin, top, client.right - kMargin, top + kLineHeight},
                     lineFont_, kText);
        top += kLineHeight;
    }
    for (const auto& button : Buttons()) {
        FillBox(hdc, button.rect, button.id == pressed_ ? kButtonPressed : kButton);
        FrameBox(hdc, button.rect, kButtonFrame);
        DrawTextLine(hdc, button.label, button.rect, buttonFont_, kText, DT_CENTER);
    }
}

} // namespace siblings
