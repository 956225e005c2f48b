#include <string>
#include <vector>

#include "code_points.h"
#include "platform/text.h"

namespace platform::text {

namespace {

constexpr char16_t kEllipsis[] = u"...";

// Where words end; a no-break space joins its words.
bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == 0x3000;
}

// The text cut so that it and the ellipsis fit in `width`: after the last whole word that fits
// when there is one, else after the last character that fits. Characters are never split.
std::u16string CutWithEllipsis(const Font& font, std::u16string_view text, int width) {
    const int ellipsisWidth = font.TextWidth(kEllipsis);
    if (ellipsisWidth > width) {
        // Not even the ellipsis fits: as many of its dots as do.
        std::u16string dots(kEllipsis);
        while (!dots.empty() && font.TextWidth(dots) > width) {
            dots.pop_back();
        }
        return dots;
    }
    std::vector<int> widths;
    font.PartialWidths(text, widths);
    const int room = width - ellipsisWidth;

    size_t fits = 0;    // units of the longest prefix that fits, at a character boundary
    size_t wordEnd = 0; // units of the longest prefix that fits and ends a word
    for (size_t i = 0; i < text.size();) {
        const CodePoint c = DecodeAt(text, i);
        const size_t next = i + c.units;
        if (widths[next - 1] > room) {
            // A word that ends exactly where the room ends still counts as whole.
            if (IsSpace(text[i]) && i > 0) {
                wordEnd = fits;
            }
            break;
        }
        if (IsSpace(text[i]) && i > 0 && !IsSpace(text[i - 1])) {
            wordEnd = i;
        }
        fits = next;
        i = next;
    }
    size_t cut = wordEnd > 0 ? wordEnd : fits;
    while (cut > 0 && IsSpace(text[cut - 1])) {
        --cut;
    }
    std::u16string result(text.substr(0, cut));
    result += kEllipsis;
    return result;
}

} // namespace

LineLayout LayoutLine(const Font& font, std::u16string_view text, const Rect& rect,
                      LineOptions options) {
    LineLayout layout;
    const int available = rect.Width() > 0 ? rect.Width() : 0;
    int width = font.TextWidth(text);
    if (options.wordEllipsis && width > available) {
        layout.text = CutWithEllipsis(font, text, available);
        width = font.TextWidth(layout.text);
    } else {
        layout.text = std::u16string(text);
    }

    switch (options.align) {
    case HAlign::Left:
        layout.x = rect.left;
        break;
    case HAlign::Center:
        layout.x = rect.left + (rect.Width() - width) / 2;
        break;
    case HAlign::Right:
        layout.x = rect.right - width;
        break;
    }
    switch (options.valign) {
    case VAlign::Top:
        layout.baseline = rect.top + font.Ascent();
        break;
    case VAlign::Center:
        layout.baseline = rect.top + (rect.Height() - font.Height()) / 2 + font.Ascent();
        break;
    case VAlign::Bottom:
        layout.baseline = rect.bottom - font.Descent();
        break;
    }
    return layout;
}

} // namespace platform::text
