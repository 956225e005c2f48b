// Drawing text: glyph pixels take the colour, blending is in between, the clip is never crossed.
// Pixels are probed; whole images of text are never compared.
#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

using platform::Pixel;
using platform::Rect;
using platform::Region;
using platform::Surface;
using platform::text::Font;

constexpr Pixel kBackground = 0x203040;
constexpr Pixel kInk = 0xFFEDDE;

struct Counts {
    int ink = 0;
    int blended = 0;
    int changed = 0;
};

Counts CountIn(const Surface& s, const Rect& area) {
    Counts c;
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, s.Height()); ++y) {
        for (int x = std::max(area.left, 0); x < std::min(area.right, s.Width()); ++x) {
            const Pixel p = s.At(x, y);
            c.ink += p == kInk;
            c.changed += p != kBackground;
            c.blended += p != kInk && p != kBackground;
        }
    }
    return c;
}

std::shared_ptr<const Font> Font48() {
    return Font::Open({u"", 48, 700, false});
}

TEST(TextDrawing, GlyphsTakeTheColourInsideTheirBox) {
    Surface s(300, 80, kBackground);
    auto font = Font48();
    const int baseline = 60;
    font->Draw(s, Region({0, 0, 300, 80}), 10, baseline, u"HIH", kInk);

    const int width = font->TextWidth(u"HIH");
    const Rect box{10, baseline - font->Ascent(), 10 + width, baseline + font->Descent()};
    const Counts inside = CountIn(s, box);
    EXPECT_GT(inside.ink, 200);   // the stems are solid
    EXPECT_GT(inside.blended, 0); // and their edges antialiased
    // Nothing outside the text's cell.
    EXPECT_EQ(CountIn(s, {0, 0, 300, 80}).changed, inside.changed);

    // A blended pixel lies between the background and the ink, channel by channel.
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            const Pixel p = s.At(x, y);
            EXPECT_GE(platform::RedOf(p), platform::RedOf(kBackground));
            EXPECT_LE(platform::RedOf(p), platform::RedOf(kInk));
            EXPECT_GE(platform::BlueOf(p), platform::BlueOf(kBackground));
        }
    }
}

TEST(TextDrawing, NothingLeavesTheClip) {
    auto font = Font48();
    const std::u16string text = u"HHHHHHHH";
    struct Case {
        const char* what;
        Region clip;
        Rect outside; // must stay untouched
        Rect inside;  // must get ink
    };
    const Case cases[] = {
        {"left half", Region({0, 0, 120, 80}), {120, 0, 300, 80}, {0, 0, 120, 80}},
        {"band", Region({0, 30, 300, 45}), {0, 0, 300, 30}, {0, 30, 300, 45}},
        {"hole",
         Region({0, 0, 300, 80}).Subtract(Region({60, 0, 140, 80})),
         {60, 0, 140, 80},
         {0, 0, 60, 80}},
        {"empty", Region(), {0, 0, 300, 80}, {}},
    };
    for (const Case& c : cases) {
        Surface s(300, 80, kBackground);
        font->Draw(s, c.clip, 0, 60, text, kInk);
        EXPECT_EQ(CountIn(s, c.outside).changed, 0) << c.what;
        if (!c.inside.Empty()) {
            EXPECT_GT(CountIn(s, c.inside).ink, 0) << c.what;
        }
    }
}

TEST(TextDrawing, TextPartlyOffTheSurfaceIsCut) {
    auto font = Font48();
    // The clip reaches past the surface on every side; the surface bounds still hold.
    const Region wide({-500, -500, 1000, 1000});
    struct Case {
        int x, baseline;
        bool visible;
    };
    for (const Case& c : {Case{-40, 40, true}, Case{60, 70, true}, Case{250, 40, false},
                          Case{-1000, 40, false}, Case{10, -10, false}, Case{10, 200, false}}) {
        Surface s(100, 50, kBackground);
        font->Draw(s, wide, c.x, c.baseline, u"HIHIH\U0001F600", kInk);
        EXPECT_EQ(CountIn(s, {0, 0, 100, 50}).changed > 0, c.visible) << c.x << "," << c.baseline;
    }
}

TEST(TextDrawing, ItalicLeansTheSameAdvances) {
    auto upright = Font::Open({u"", 48, 400, false});
    auto italic = Font::Open({u"", 48, 400, true});
    EXPECT_EQ(italic->FaceName(), upright->FaceName());
    EXPECT_EQ(italic->TextWidth(u"Music"), upright->TextWidth(u"Music"));
    Surface a(100, 80, kBackground);
    Surface b(100, 80, kBackground);
    upright->Draw(a, Region({0, 0, 100, 80}), 10, 60, u"l", kInk);
    italic->Draw(b, Region({0, 0, 100, 80}), 10, 60, u"l", kInk);
    // The stem of an "l" leans right: its top row starts further right than the upright one.
    auto firstInkInRow = [](const Surface& s, int y) {
        for (int x = 0; x < s.Width(); ++x) {
            if (s.At(x, y) != kBackground) {
                return x;
            }
        }
        return -1;
    };
    const int top = 60 - upright->Ascent() + 8;
    ASSERT_GE(firstInkInRow(a, top), 0);
    EXPECT_GT(firstInkInRow(b, top), firstInkInRow(a, top) + 2);
}

TEST(TextDrawing, MissingGlyphsDrawABox) {
    Surface s(100, 80, kBackground);
    auto font = Font48();
    font->Draw(s, Region({0, 0, 100, 80}), 10, 60, u"\uE000", kInk);
    EXPECT_GT(CountIn(s, {0, 0, 100, 80}).changed, 0);
}

TEST(TextDrawing, ASurrogatePairDrawsOneGlyph) {
    auto font = Font48();
    Surface pair(200, 80, kBackground);
    font->Draw(pair, Region({0, 0, 200, 80}), 10, 60, u"\U0001F600", kInk);
    // Drawn unit by unit it would be two replacement glyphs, reaching past one glyph's advance.
    const int pairWidth = font->TextWidth(u"\U0001F600");
    EXPECT_GT(CountIn(pair, {10, 0, 10 + pairWidth, 80}).changed, 0);
    EXPECT_EQ(CountIn(pair, {10 + pairWidth + 8, 0, 200, 80}).changed, 0);
}

} // namespace
