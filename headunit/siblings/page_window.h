// A full-screen page for the settings and auxiliary-input stand-ins: the program's name, a few
// lines of what it was started with, and buttons that are tapped with the pen.
#pragma once

#include <string>
#include <vector>

#include "headunit/siblings/sibling_paint.h"
#include "headunit/siblings/sibling_window.h"

namespace siblings {

inline constexpr RECT kFullScreenRect{0, 0, 800, 480};

struct PageButton {
    int id;
    RECT rect; // client coordinates (the page covers the screen)
    std::u16string label;
};

class PageWindow : public SiblingWindow {
public:
    PageWindow(LPCWSTR className, LPCWSTR title, std::u16string_view heading, COLORREF background,
               std::u16string_view commandLine);

    HWND Create();

    // What a tap at a point of the page does (the tests and the pen take this road).
    void Tap(POINT point);

protected:
    virtual std::vector<std::u16string> InfoLines() const = 0;
    virtual std::vector<PageButton> Buttons() const = 0;
    virtual void OnButton(int id) = 0;

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC hdc, const RECT& client) override;

private:
    int ButtonAt(POINT point) const;

    LPCWSTR title_;
    std::u16string heading_;
    COLORREF background_;
    int pressed_ = -1;
    TextFont headingFont_{30, true};
    TextFont lineFont_{20};
    TextFont buttonFont_{22, true};
};

} // namespace siblings
