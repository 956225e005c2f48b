// DrawTextW and text extents on the GDI: the DC's font, colour, origin, alignment, clipping and
// ellipsis. Pixels are probed, never compared with stored pictures.
#include "ui_fixture.h"

namespace ui_testing {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 60;

class TextTest : public UiTest {
protected:
    // A kWidth x kHeight bitmap and a 24-pixel font are selected, with transparent background mode
    // and white text on black. As a result, any pixel that is not black counts as ink.
    void SetUp() override {
        UiTest::SetUp();
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
        oldBitmap = SelectObject(dc, bitmap);
        LOGFONTW logFont{};
        logFont.lfHeight = 24;
        logFont.lfWeight = FW_NORMAL;
        font = CreateFontIndirectW(&logFont);
        oldFont = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        Clear();
    }
    // The original bitmap and font are selected back before deleting, because GDI will not delete
    // objects still selected into a DC.
    void TearDown() override {
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
        DeleteObject(font);
        DeleteObject(bitmap);
        DeleteDC(dc);
        UiTest::TearDown();
    }
    // The BLACKNESS raster operation uses no source, which is why a null source DC is accepted.
    void Clear() { BitBlt(dc, 0, 0, kWidth, kHeight, nullptr, 0, 0, BLACKNESS); }
    bool Ink(int x, int y) { return GetPixel(dc, x, y) != RGB(0, 0, 0); }
    // The columns that hold ink, as [first, last]; {-1, -1} when none.
    std::pair<int, int> InkColumns() {
        int first = -1;
        int last = -1;
        for (int x = 0; x < kWidth; ++x) {
            for (int y = 0; y < kHeight; ++y) {
                if (Ink(x, y)) {
                    // Each column stops at its first inked pixel. first is set once, and last
                    // moves to every later column that has ink.
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
            }
        }
        return {first, last};
    }
    bool InkOutside(const RECT& r) {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // The rectangle is half-open, so ink on right or bottom counts as outside.
                if (Ink(x, y) && (x < r.left || x >= r.right || y < r.top || y >= r.bottom)) {
                    return true;
                }
            }
        }
        return false;
    }

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HFONT font = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    HGDIOBJ oldFont = nullptr;
};

TEST_F(TextTest, ExtentsMeasureWithTheSelectedFont) {
    const char16_t text[] = u"Music folder";
    const int count = int(std::u16string_view(text).size());
    SIZE size{};
    std::vector<int> partial(size_t(count), 0);
    int fit = -1;
    // With max extent 0 and no fit pointer, only the partial widths are filled: partial[i] is the
    // width of the first i + 1 characters.
    ASSERT_TRUE(GetTextExtentExPointW(dc, text, count, 0, nullptr, partial.data(), &size));
    EXPECT_EQ(size.cy, 24);
    EXPECT_EQ(partial.back(), size.cx);
    EXPECT_TRUE(std::is_sorted(partial.begin(), partial.end()));
    // partial[4] is the width of the first 5 characters, so exactly 5 fit. size still holds the
    // whole string's extent afterwards.
    ASSERT_TRUE(GetTextExtentExPointW(dc, text, count, partial[4], &fit, nullptr, &size));
    EXPECT_EQ(fit, 5);
    ASSERT_TRUE(GetTextExtentExPointW(dc, text, count, size.cx * 2, &fit, nullptr, &size));
    EXPECT_EQ(fit, count);

    // The stock system font is smaller than the selected one.
    SIZE small{};
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    GetTextExtentPoint32W(dc, text, count, &small);
    // The test font is selected again so the DC is left as SetUp prepared it.
    SelectObject(dc, font);
    EXPECT_LT(small.cx, size.cx);
}

TEST_F(TextTest, TextStaysInItsRectangleInItsColourAndAlignment) {
    RECT box{100, 10, 300, 50};
    DrawTextW(dc, u"Right", -1, &box, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    auto [first, last] = InkColumns();
    EXPECT_GE(first, 200);
    // Right alignment in the box from 100 to 300 puts the last ink column in [290, 300).
    EXPECT_GE(last, 290); // the text ends at the right edge
    EXPECT_LT(last, 300);
    EXPECT_FALSE(InkOutside(box));
    bool full = false;
    // Edge pixels may be blended, so the check only needs one pixel of exact white among the inked
    // columns.
    for (int y = 10; y < 50 && !full; ++y) {
        for (int x = first; x <= last && !full; ++x) {
            full = GetPixel(dc, x, y) == RGB(255, 255, 255);
        }
    }
    EXPECT_TRUE(full); // glyph stems reach the text colour itself

    Clear();
    RECT narrow{20, 10, 60, 50};
    DrawTextW(dc, u"A text far wider than its box", -1, &narrow, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_FALSE(InkOutside(narrow));
    Clear();
    // Without DT_NOCLIP the same text stays inside the narrow box. With it, the text is drawn past
    // the box.
    DrawTextW(dc, u"A text far wider than its box", -1, &narrow, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_TRUE(InkOutside(narrow));
}

TEST_F(TextTest, TheViewportOriginMovesTextAndOpaqueModeFillsBehindIt) {
    SetViewportOrgEx(dc, -100, 0, nullptr);
    RECT box{100, 0, 300, 60};
    DrawTextW(dc, u"Origin", -1, &box, DT_SINGLELINE | DT_VCENTER);
    // The origin is reset before probing so that GetPixel reads device columns. Logical x = 100
    // drew at device x = 0.
    SetViewportOrgEx(dc, 0, 0, nullptr);
    auto [first, last] = InkColumns();
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 10);

    Clear();
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(0, 0, 200));
    RECT wide{0, 0, kWidth, kHeight};
    // The spaces leave no ink, but opaque mode fills their cells with the background colour. Four
    // spaces do not reach the right edge at 399, which stays black.
    DrawTextW(dc, u"    ", -1, &wide, DT_SINGLELINE | DT_VCENTER);
    SetBkMode(dc, TRANSPARENT);
    EXPECT_EQ(GetPixel(dc, 5, 30), RGB(0, 0, 200));
    EXPECT_EQ(GetPixel(dc, kWidth - 1, 30), RGB(0, 0, 0)); // only behind the text
}

TEST_F(TextTest, WordEllipsisDrawsTheShortenedLineOfTheLayout) {
    const std::u16string text = u"Greatest hits of the year";
    RECT box{0, 0, 150, 60};
    DrawTextW(dc, text.c_str(), -1, &box,
              DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS | DT_NOPREFIX);
    auto cut = InkColumns();
    EXPECT_LT(cut.second, 150);

    // The same pixels as drawing the layout's own line without the flag.
    auto font24 = platform::text::Font::Open({platform::text::kSystemFace, 24, 400, false});
    const auto layout = platform::text::LayoutLine(
        *font24, text, {0, 0, 150, 60},
        {platform::text::HAlign::Left, platform::text::VAlign::Center, true});
    EXPECT_LT(layout.text.size(), text.size());
    EXPECT_EQ(layout.text.substr(layout.text.size() - 3), u"...");
    std::vector<COLORREF> withFlag;
    for (int x = 0; x < 150; ++x) {
        // Row 30 is the vertical centre of the 60-pixel box, where the centred line has ink.
        withFlag.push_back(GetPixel(dc, x, 30));
    }
    Clear();
    DrawTextW(dc, layout.text.c_str(), -1, &box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    for (int x = 0; x < 150; ++x) {
        ASSERT_EQ(GetPixel(dc, x, 30), withFlag[size_t(x)]) << x;
    }
}

TEST_F(TextTest, PrefixesAndCalcRect) {
    RECT a{0, 0, kWidth, kHeight};
    RECT b{0, 0, kWidth, kHeight};
    DrawTextW(dc, u"&Save", -1, &a, DT_SINGLELINE | DT_CALCRECT);
    DrawTextW(dc, u"Save", -1, &b, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(a.right, b.right); // the mark takes no room
    EXPECT_EQ(a.bottom, 24);
    // The earlier DT_CALCRECT call rewrote a, and it is reused here. With DT_NOPREFIX the & is
    // measured as a character, so the result is wider.
    DrawTextW(dc, u"&Save", -1, &a, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_GT(a.right, b.right);
    RECT lines{0, 0, kWidth, kHeight};
    // Without DT_SINGLELINE the CR LF breaks the text into two lines, and DrawTextW returns their
    // height: 2 x 24 = 48.
    EXPECT_EQ(DrawTextW(dc, u"one\r\ntwo", -1, &lines, DT_CALCRECT), 48);
}

} // namespace
} // namespace ui_testing
