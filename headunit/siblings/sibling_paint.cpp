#include "headunit/siblings/sibling_paint.h"

namespace siblings {

TextFont::TextFont(int pixelHeight, bool bold) {
    LOGFONTW description{};
    // A negative lfHeight asks GDI for a character height of that many pixels, not a cell height.
    description.lfHeight = -pixelHeight;
    description.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    // The face name is left zeroed, so GDI picks the face. If creation fails, font_ is null, and
    // the destructor checks for that.
    font_ = CreateFontIndirectW(&description);
}

TextFont::~TextFont() {
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
}

void FillBox(HDC hdc, const RECT& box, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(hdc, &box, brush);
    DeleteObject(brush);
}

void FrameBox(HDC hdc, const RECT& box, COLORREF color) {
    // Draws four strips, each one pixel wide, just inside the box. For the box {0,0,10,5}, the
    // rows are y=0 and y=4 and the columns are x=0 and x=9.
    FillBox(hdc, RECT{box.left, box.top, box.right, box.top + 1}, color);
    FillBox(hdc, RECT{box.left, box.bottom - 1, box.right, box.bottom}, color);
    FillBox(hdc, RECT{box.left, box.top, box.left + 1, box.bottom}, color);
    FillBox(hdc, RECT{box.right - 1, box.top, box.right, box.bottom}, color);
}

void DrawTextLine(HDC hdc, std::u16string_view text, const RECT& box, const TextFont& font,
                  COLORREF color, UINT format) {
    HGDIOBJ previous = SelectObject(hdc, font.Handle());
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, color);
    // DrawTextW takes a non-const rectangle, so it is given a copy of the caller's box.
    RECT area = box;
    DrawTextW(hdc, text.data(), int(text.size()), &area,
              format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    // The previous font is put back, so the DC does not keep the TextFont's handle selected after
    // this call.
    SelectObject(hdc, previous);
}

} // namespace siblings
