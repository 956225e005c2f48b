// One line in a rectangle: alignment, vertical centring and the word ellipsis of DrawTextW.
#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

using platform::Rect;
using platform::text::Font;
using platform::text::HAlign;
using platform::text::LayoutLine;
using platform::text::LineOptions;
using platform::text::VAlign;

// System face with a 24-pixel cell, normal weight, upright; the test rectangles are 28 tall around
// it.
std::shared_ptr<const Font> RowFont() {
    return Font::Open({u"", 24, 400, false});
}

// True only when the last three units are "..."; strings shorter than three are false.
bool EndsWithEllipsis(const std::u16string& s) {
    return s.size() >= 3 && s.compare(s.size() - 3, 3, u"...") == 0;
}

// Sweeps widths in steps of 3 from 0 to 10 past the full width, left aligned, with the ellipsis
// on.
TEST(LineLayout, EllipsisTextAlwaysFits) {
    auto font = RowFont();
    const std::u16string texts[] = {
        u"A very long file name of a song that does not fit.mp3",
        u"Supercalifragilisticexpialidocious_without_any_spaces.m4a",
        u"x\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600 tail",
        u"   leading spaces then words",
        u"\u00c4rger \u00fcber M\u00fcnchen \u3042\u3044\u3046\u3048\u304a",
    };
    for (const auto& text : texts) {
        const int full = font->TextWidth(text);
        for (int width = 0; width <= full + 10; width += 3) {
            const Rect rect{100, 10, 100 + width, 38};
            const auto layout = LayoutLine(*font, text, rect, {HAlign::Left, VAlign::Center, true});
            const int drawn = font->TextWidth(layout.text);
            EXPECT_LE(drawn, width) << width;
            // Left alignment places the text at rect.left, cut or not.
            EXPECT_EQ(layout.x, 100);
            if (full <= width) {
                EXPECT_EQ(layout.text, text) << width;
                continue;
            }
            // The dots are required only when "..." itself fits; narrower rooms may give ".." or
            // nothing.
            if (width >= font->TextWidth(u"...")) {
                EXPECT_TRUE(EndsWithEllipsis(layout.text)) << width;
            }
            // Never half a character: no high surrogate right before the dots.
            const size_t cut = layout.text.find(u"...");
            if (cut != std::u16string::npos && cut > 0) {
                const char16_t last = layout.text[cut - 1];
                EXPECT_FALSE(last >= 0xD800 && last <= 0xDBFF) << width;
            }
        }
    }
}

// The cut lands after a whole word if one fits before "...", and inside the first word otherwise.
TEST(LineLayout, EllipsisKeepsWholeWordsWhenItCan) {
    auto font = RowFont();
    const std::u16string text = u"Alpha Beta Gamma";
    const int twoWords = font->TextWidth(u"Alpha Beta...");
    // Room for "Alpha Beta Ga..." still cuts after "Beta".
    const int roomy = font->TextWidth(u"Alpha Beta Ga...");
    struct Case {
        int width;
        std::u16string expected;
    };
    // For example, twoWords - 1 cannot hold "Alpha Beta...", so the cut falls back a word to
    // "Alpha...". Room narrower than "..." gives as many dots as fit, down to "" at width 0.
    const Case cases[] = {
        {twoWords, u"Alpha Beta..."},
        {roomy, u"Alpha Beta..."},
        {twoWords - 1, u"Alpha..."},
        {font->TextWidth(u"Alpha..."), u"Alpha..."},
        // The first word alone does not fit: cut inside it, as far as it fits.
        {font->TextWidth(u"Alph..."), u"Alph..."},
        {font->TextWidth(u"Alph...") - 1, u"Alp..."},
        {font->TextWidth(u"..."), u"..."},
        {font->TextWidth(u".."), u".."},
        {0, u""},
    };
    for (const Case& c : cases) {
        const auto layout =
            LayoutLine(*font, text, {0, 0, c.width, 28}, {HAlign::Left, VAlign::Top, true});
        EXPECT_EQ(layout.text, c.expected) << c.width;
    }
    // A no-break space joins "Alpha" and "Beta" into one word that does not fit: cut inside it.
    const auto joined = LayoutLine(*font, u"Alpha\u00a0Beta Gamma", {0, 0, twoWords - 1, 28},
                                   {HAlign::Left, VAlign::Top, true});
    EXPECT_EQ(joined.text.rfind(u"Alpha\u00a0Be", 0), 0u);
    EXPECT_TRUE(EndsWithEllipsis(joined.text));
}

// A width exactly equal to the text's width counts as fitting; one pixel less forces the ellipsis.
TEST(LineLayout, TextAsWideAsTheRectangleIsKept) {
    auto font = RowFont();
    const std::u16string text = u"Exactly this";
    const int width = font->TextWidth(text);
    auto layout = LayoutLine(*font, text, {0, 0, width, 28}, {HAlign::Left, VAlign::Top, true});
    EXPECT_EQ(layout.text, text);
    layout = LayoutLine(*font, text, {0, 0, width - 1, 28}, {HAlign::Left, VAlign::Top, true});
    EXPECT_TRUE(EndsWithEllipsis(layout.text));
}

// With the ellipsis off, text wider than 50 pixels is returned whole; clipping is left to drawing.
TEST(LineLayout, WithoutEllipsisTheTextStaysWhole) {
    auto font = RowFont();
    const std::u16string text = u"A name far too long for the narrow field";
    const auto layout = LayoutLine(*font, text, {0, 0, 50, 28}, {HAlign::Left, VAlign::Top, false});
    EXPECT_EQ(layout.text, text);
}

TEST(LineLayout, HorizontalAlignment) {
    auto font = RowFont();
    const std::u16string text = u"Vol.12";
    const int width = font->TextWidth(text);
    const Rect rect{40, 0, 340, 28};
    EXPECT_EQ(LayoutLine(*font, text, rect, {HAlign::Left, VAlign::Top, false}).x, 40);
    // Right alignment puts the text's right end on rect.right, 340.
    EXPECT_EQ(LayoutLine(*font, text, rect, {HAlign::Right, VAlign::Top, false}).x + width, 340);
    const int centred = LayoutLine(*font, text, rect, {HAlign::Center, VAlign::Top, false}).x;
    // Centred in a 300-wide rectangle, the left and right gaps differ by at most one pixel of
    // rounding.
    EXPECT_LE(std::abs((centred - 40) - (340 - (centred + width))), 1);
    // A cut text is aligned by its width after the cut.
    const auto cut = LayoutLine(*font, u"Unsupported file format", {0, 0, 120, 28},
                                {HAlign::Right, VAlign::Top, true});
    // The right end of the cut text, not of the full text, lands on 120.
    EXPECT_EQ(cut.x + font->TextWidth(cut.text), 120);
}

// The rectangles are 28, 48, 25 and 24 tall; the last is exactly the 24-pixel cell.
TEST(LineLayout, VerticalPlacement) {
    auto font = RowFont();
    for (const Rect rect :
         {Rect{0, 10, 300, 38}, Rect{0, 0, 300, 48}, Rect{0, 100, 300, 125}, Rect{0, 5, 300, 29}}) {
        const auto top = LayoutLine(*font, u"Music", rect, {HAlign::Left, VAlign::Top, false});
        // Top placement puts the top of the cell, baseline minus ascent, on rect.top.
        EXPECT_EQ(top.baseline - font->Ascent(), rect.top);
        const auto bottom =
            LayoutLine(*font, u"Music", rect, {HAlign::Left, VAlign::Bottom, false});
        // Bottom placement puts the bottom of the cell, baseline plus descent, on rect.bottom.
        EXPECT_EQ(bottom.baseline + font->Descent(), rect.bottom);
        // Centred: the cell has as much room above as below, give or take the odd pixel.
        const auto centre =
            LayoutLine(*font, u"Music", rect, {HAlign::Left, VAlign::Center, false});
        const int above = centre.baseline - font->Ascent() - rect.top;
        const int below = rect.bottom - (centre.baseline + font->Descent());
        // In the 25-tall rectangle the single spare pixel must go above or below, so the gaps are
        // 0 and 1.
        EXPECT_LE(std::abs(above - below), 1) << rect.top;
    }
}

} // namespace
