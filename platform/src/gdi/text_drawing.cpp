// Fonts and text: CreateFontIndirectW, DrawTextW and the text extents, on the layer's text engine.
#include <algorithm>
#include <string>

#include "device_context.h"

using namespace platform;
using namespace platform::gdi;

namespace {

// A negative count reads up to the terminating zero; a null text is empty.
std::u16string_view TextOf(LPCWSTR text, int count) {
    if (text == nullptr) {
        return {};
    }
    if (count < 0) {
        return std::u16string_view(text);
    }
    return std::u16string_view(text, size_t(count));
}

// Without DT_NOPREFIX an '&' marks the next character (shown without the mark; "&&" is one '&').
std::u16string StripPrefixes(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A '&' is dropped and the character after it is kept as it is, so "&&F" gives "&F". A '&'
        // at the very end stays.
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
        }
        out.push_back(text[i]);
    }
    return out;
}

// The lines of a text: one for DT_SINGLELINE (line breaks drawn as they come), else one per
// line break.
std::vector<std::u16string> LinesOf(const std::u16string& text, bool singleLine) {
    // Carriage returns and line feeds stay inside the single line.
    if (singleLine) {
        return {text};
    }
    std::vector<std::u16string> lines;
    size_t start = 0;
    // The loop runs one past the end so that the last line is closed there. "a\r\nb" gives "a" and
    // "b", "a\n" gives "a" and an empty line, and an empty text gives one empty line.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\n') {
            size_t end = i;
            // A '\r' just before the '\n' is cut, so CRLF and LF break lines alike.
            if (end > start && text[end - 1] == u'\r') {
                --end;
            }
            lines.push_back(text.substr(start, end - start));
            start = i + 1;
        }
    }
    return lines;
}

std::shared_ptr<const text::Font> FontOf(DeviceContext& dc) {
    // A DC with no font falls back to the stock system font.
    if (!dc.font) {
        dc.font = Find<FontObject>(GetStockObject(SYSTEM_FONT));
    }
    return dc.font->Get();
}

} // namespace

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (font == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LOGFONTW log = *font;
    log.lfFaceName[LF_FACESIZE - 1] = 0; // a face name that fills the field is cut, not overrun
    return static_cast<HFONT>(AddObject(std::make_shared<FontObject>(log)));
}

// Lines are laid out by the text engine; DT_VCENTER and DT_BOTTOM apply to a single line, as on
// the platform. Returns the height of the text.
int DrawTextW(HDC hdc, LPCWSTR rawText, int count, LPRECT rect, UINT format) {
    auto dc = FindDC(hdc);
    // A count below -1 is refused, while -1 reads up to the terminating zero.
    if (!dc || rect == nullptr || rawText == nullptr || count < -1) {
        return 0;
    }
    const std::u16string_view raw = TextOf(rawText, count);
    const std::u16string plain =
        (format & DT_NOPREFIX) != 0 ? std::u16string(raw) : StripPrefixes(raw);
    const auto font = FontOf(*dc);
    const bool singleLine = (format & DT_SINGLELINE) != 0;
    const auto lines = LinesOf(plain, singleLine);
    const int lineHeight = font->Height();
    // Each line takes the font's full height, so three lines of a 16-pixel font return 48.
    const int height = lineHeight * int(lines.size());

    // DT_CALCRECT only measures. The rectangle is widened to the widest line and made as tall as
    // all the lines, nothing is drawn, and no target is needed.
    if ((format & DT_CALCRECT) != 0) {
        int width = 0;
        for (const auto& line : lines) {
            width = std::max(width, font->TextWidth(line));
        }
        rect->right = rect->left + width;
        rect->bottom = rect->top + height;
        return height;
    }
    // A memory DC without a bitmap has no target and draws nothing.
    Surface* target = dc->Target();
    if (target == nullptr) {
        return 0;
    }

    text::LineOptions options;
    // DT_RIGHT wins over DT_CENTER when both are set.
    options.align = (format & DT_RIGHT) != 0    ? text::HAlign::Right
                    : (format & DT_CENTER) != 0 ? text::HAlign::Center
                                                : text::HAlign::Left;
    // Multi-line text always starts at the top.
    options.valign = !singleLine                  ? text::VAlign::Top
                     : (format & DT_VCENTER) != 0 ? text::VAlign::Center
                     : (format & DT_BOTTOM) != 0  ? text::VAlign::Bottom
                                                  : text::VAlign::Top;
    // Either ellipsis flag requests the same word ellipsis.
    options.wordEllipsis = (format & (DT_WORD_ELLIPSIS | DT_END_ELLIPSIS)) != 0;

    const Rect box{rect->left, rect->top, rect->right, rect->bottom};
    // The box is moved by the device position of logical (0, 0), so it can be intersected with the
    // clip in surface coordinates.
    const Rect deviceBox = box.Offset(dc->DeviceX(0), dc->DeviceY(0));
    Region clip = dc->Clip();
    // Without DT_NOCLIP, nothing is drawn outside the rectangle. With it, drawing is limited only
    // by the DC's clip.
    if ((format & DT_NOCLIP) == 0) {
        clip = clip.Intersect(deviceBox);
    }
    const Pixel color = ToPixel(dc->textColor);
    int top = box.top;
    for (const auto& line : lines) {
        // A single line has the whole box to align in. Other lines each get a band one line high,
        // stacked from the top.
        const Rect lineBox{box.left, top, box.right, singleLine ? box.bottom : top + lineHeight};
        const text::LineLayout layout = text::LayoutLine(*font, line, lineBox, options);
        const int x = dc->DeviceX(layout.x);
        const int baseline = dc->DeviceY(layout.baseline);
        // drawn covers the laid-out text from the ascent above the baseline to the descent below
        // it, in device coordinates.
        const Rect drawn{x, baseline - font->Ascent(), x + font->TextWidth(layout.text),
                         baseline + font->Descent()};
        // OPAQUE fills only the clipped area behind the text with the background colour, before
        // the glyphs are drawn.
        if (dc->backgroundMode == OPAQUE) {
            const Pixel fill = ToPixel(dc->backgroundColor);
            const Region behind = clip.Intersect(drawn);
            for (const Rect& r : behind.Rects()) {
                for (int row = r.top; row < r.bottom; ++row) {
                    auto pixels = target->Row(row);
                    std::fill(pixels.begin() + r.left, pixels.begin() + r.right, fill);
                }
            }
        }
        font->Draw(*target, clip, x, baseline, layout.text, color);
        // Only the drawn area inside the clip is reported.
        dc->Damage(clip.Intersect(drawn).Bounds());
        top += lineHeight;
    }
    return height;
}

BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR rawText, int count, int maxExtent, LPINT fit,
                           LPINT partialWidths, LPSIZE size) {
    auto dc = FindDC(hdc);
    // A null text is allowed only with a count of 0. Negative counts are refused, so TextOf never
    // reads up to a terminating zero here.
    if (!dc || (rawText == nullptr && count > 0) || count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string_view text = TextOf(rawText, count);
    const auto font = FontOf(*dc);
    std::vector<int> cumulative;
    font->PartialWidths(text, cumulative);
    // The widths are used as running totals: the last one is the width of the whole text, and
    // upper_bound needs them in ascending order.
    const int total = cumulative.empty() ? 0 : cumulative.back();
    int fitting = int(cumulative.size());
    if (fit != nullptr) {
        // upper_bound counts the widths that are at most maxExtent: widths {5, 11, 18} with a
        // limit of 11 give 2.
        fitting = int(std::upper_bound(cumulative.begin(), cumulative.end(), maxExtent) -
                      cumulative.begin());
        *fit = fitting;
    }
    if (partialWidths != nullptr) {
        // Without fit, every width is copied, so partialWidths must hold one value per entry of
        // cumulative.
        std::copy_n(cumulative.begin(), fitting, partialWidths);
    }
    if (size != nullptr) {
        *size = SIZE{total, font->Height()};
    }
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size) {
    // Only the size is asked for, so maxExtent plays no part.
    return GetTextExtentExPointW(hdc, text, count, 0, nullptr, nullptr, size);
}
