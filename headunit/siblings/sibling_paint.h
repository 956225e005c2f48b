// Plain drawing for the stand-ins: filled boxes and one-line texts.
#pragma once

#include <string_view>

#include <windows.h>

namespace siblings {

// A font of the system face at a pixel height, released with the object.
class TextFont {
public:
    explicit TextFont(int pixelHeight, bool bold = false);
    ~TextFont();
    TextFont(const TextFont&) = delete;
    TextFont& operator=(const TextFont&) = delete;

    HFONT Handle() const { return font_; }

private:
    HFONT font_ = nullptr;
};

void FillBox(HDC hdc, const RECT& box, COLORREF color);

// An outline one pixel wide inside the box.
void FrameBox(HDC hdc, const RECT& box, COLORREF color);

// One line of text in the box, cut with "..." when too wide; format adds alignment (DT_LEFT,
// DT_CENTER, DT_RIGHT).
void DrawTextLine(HDC hdc, std::u16string_view text, const RECT& box, const TextFont& font,
                  COLORREF color, UINT format = DT_LEFT);

} // namespace siblings
