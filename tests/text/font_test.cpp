// Fonts: sizes, faces, weights and the widths that GetTextExtentExPointW and the ellipsis rely on.
#include <gtest/gtest.h>

#include <thread>

#include "platform/text.h"

namespace {

using platform::text::Font;
using platform::text::FontRequest;

// Builds a FontRequest with defaults of normal weight 400, no face name and upright, moving the
// face into the request.
std::shared_ptr<const Font> Open(int height, int weight = 400, std::u16string face = u"",
                                 bool italic = false) {
    return Font::Open(FontRequest{std::move(face), height, weight, italic});
}

// Ascent and descent split the cell, with ascent the larger part.
TEST(Font, PositiveHeightIsTheCellHeight) {
    for (int height : {10, 16, 24, 26, 48}) {
        auto font = Open(height);
        EXPECT_EQ(font->Height(), height) << height;
        EXPECT_EQ(font->Ascent() + font->Descent(), height) << height;
        EXPECT_GT(font->Ascent(), font->Descent()) << height;
    }
}

// With a negative height, 24 is the em size, so the resulting cell height must lie strictly
// between 24 and 36.
TEST(Font, NegativeHeightIsTheCharacterHeight) {
    // The cell of a face is taller than its em square.
    auto byEm = Open(-24);
    EXPECT_GT(byEm->Height(), 24);
    EXPECT_LT(byEm->Height(), 36);
    // Text set at em 24 is wider than text in a 24-pixel cell.
    EXPECT_GT(byEm->TextWidth(u"Music"), Open(24)->TextWidth(u"Music"));
}

// Height 0 is accepted and gives a cell between 12 and 20 pixels.
TEST(Font, ZeroHeightGivesAReadableDefault) {
    auto font = Open(0);
    EXPECT_GE(font->Height(), 12);
    EXPECT_LE(font->Height(), 20);
}

// An empty, unknown or wrongly cased face name reports kSystemFace.
TEST(Font, FacesFallBackToTheSystemFace) {
    EXPECT_EQ(Open(24, 400, u"")->FaceName(), platform::text::kSystemFace);
    EXPECT_EQ(Open(24, 400, u"No Such Face 0815")->FaceName(), platform::text::kSystemFace);
    EXPECT_EQ(Open(24, 400, u"dejavu sans")->FaceName(), platform::text::kSystemFace);
    // A face that is there is used, not the system face.
    EXPECT_EQ(Open(24, 400, u"DejaVu Serif")->FaceName(), u"DejaVu Serif");
    // The widths differ, so the found face changes the metrics as well as the reported name.
    EXPECT_NE(Open(24, 400, u"DejaVu Serif")->TextWidth(u"Wide Music"),
              Open(24)->TextWidth(u"Wide Music"));
}

// Equal requests return the very same cached object, compared by pointer.
TEST(Font, EqualRequestsShareOneFont) {
    EXPECT_EQ(Open(24).get(), Open(24).get());
    // Face names match regardless of case.
    EXPECT_EQ(Open(24, 400, u"DejaVu Sans").get(), Open(24, 400, u"DEJAVU SANS").get());
    // Weights snap to normal and bold; 0 is LOGFONT's "don't care".
    EXPECT_EQ(Open(24, 0).get(), Open(24, 400).get());
    // 300 and 0 both snap to 400, and 800 snaps to 700.
    EXPECT_EQ(Open(24, 300).get(), Open(24, 400).get());
    EXPECT_EQ(Open(24, 800).get(), Open(24, 700).get());
    // Height, weight and italic each give a separate font.
    EXPECT_NE(Open(24).get(), Open(26).get());
    EXPECT_NE(Open(24).get(), Open(24, 700).get());
    EXPECT_NE(Open(24).get(), Open(24, 400, u"", true).get());
}

TEST(Font, BoldIsWiderThanNormal) {
    const std::u16string text = u"Unsupported file format";
    EXPECT_GT(Open(24, 700)->TextWidth(text), Open(24, 400)->TextWidth(text));
    // Bold widens the text but keeps the cell height at the requested 24.
    EXPECT_EQ(Open(24, 700)->Height(), 24);
}

TEST(Font, WidthsGrowWithTheTextAndTheSize) {
    auto font = Open(24);
    EXPECT_EQ(font->TextWidth(u""), 0);
    EXPECT_GT(font->TextWidth(u"i"), 0);
    EXPECT_GT(font->TextWidth(u"W"), font->TextWidth(u"i"));
    // Widths add up: no pair adjustment between "a" and "b" enters the measure.
    EXPECT_EQ(font->TextWidth(u"ab"), font->TextWidth(u"a") + font->TextWidth(u"b"));
    EXPECT_GT(Open(48)->TextWidth(u"Music"), font->TextWidth(u"Music"));
}

// Each entry is the width of the text up to and including that UTF-16 unit.
TEST(Font, PartialWidthsRiseToTheTotal) {
    auto font = Open(24);
    const std::u16string texts[] = {
        u"Reading USB",          u"a b  c",      u"\u00c4rger \u00fcber M\u00fc", u"x\U0001F600y",
        u"\U0001F600\U0001F600", u"\u3042\uE000"};
    for (const auto& text : texts) {
        std::vector<int> widths;
        font->PartialWidths(text, widths);
        // There is one entry per code unit, including both halves of a surrogate pair.
        ASSERT_EQ(widths.size(), text.size());
        for (size_t i = 1; i < widths.size(); ++i) {
            EXPECT_GE(widths[i], widths[i - 1]);
        }
        EXPECT_EQ(widths.back(), font->TextWidth(text));
    }
    std::vector<int> none{1, 2, 3};
    // The output vector is cleared, not appended to, so prefilled entries go.
    font->PartialWidths(u"", none);
    EXPECT_TRUE(none.empty());
}

// A pair's full width appears at both of its units, so the two entries are equal and nonzero.
TEST(Font, SurrogatePairsAreOneCharacter) {
    auto font = Open(24);
    // U+1F600 is in the system face; U+10330 and U+E000 are not and draw the missing-glyph box.
    const std::u16string face = u"\U0001F600";
    std::vector<int> widths;
    font->PartialWidths(face, widths);
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_GT(widths[0], 0);
    EXPECT_EQ(widths[0], widths[1]);

    const int box = font->TextWidth(u"\uE000");
    EXPECT_GT(box, 0);
    // A character outside the face has the same box width as one in the private use area.
    EXPECT_EQ(font->TextWidth(u"\U00010330"), box);
    // A lone surrogate is one replacement character, not a crash or nothing.
    EXPECT_GT(font->TextWidth(std::u16string(1, char16_t(0xD800))), 0);
    // A lone low surrogate before "a" adds width of its own.
    EXPECT_GT(font->TextWidth(std::u16string(1, char16_t(0xDC00)) + u"a"), font->TextWidth(u"a"));
}

// Four threads each draw and measure the same font 20 times. Each writes only widths[t], so the
// vector needs no lock.
TEST(Font, ThreadsShareTheGlyphCache) {
    // A size no other test uses, so that the threads fill the cache together.
    auto font = Open(37);
    const std::u16string text = u"The quick brown fox jumps over the lazy dog 0123456789";
    std::vector<int> widths(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < widths.size(); ++t) {
        threads.emplace_back([&, t] {
            platform::Surface surface(200, 50, 0);
            for (int round = 0; round < 20; ++round) {
                font->Draw(surface, platform::Region({0, 0, 200, 50}), 0, 40, text, 0xFFFFFF);
                widths[t] = font->TextWidth(text);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int width : widths) {
        // Open(37) returns the cached font, so every thread's result must equal a single-threaded
        // measure.
        EXPECT_EQ(width, Open(37)->TextWidth(text));
    }
}

} // namespace
