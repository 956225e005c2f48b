// The text widgets in a real window on the virtual clock: the marquee's walk and what stops or
// restarts it, the timed label's time and background, the blinking label's rhythm.
#include <algorithm>

#include "corvina/widgets/blinking_label.h"
#include "corvina/widgets/marquee_text.h"
#include "corvina/widgets/timed_label.h"
#include "corvina/widgets/ui_font.h"
#include "widget_window.h"

namespace widget_testing {
namespace {

using platform::clock::Millis;

const UINT_PTR kTimer = 2102;

class TextWidgetTest : public WidgetWindowTest {
protected:
    void SetUp() override {
        WidgetWindowTest::SetUp();
        font = CreateUiFont(NULL, UI_FONT_HEIGHT, FALSE, 0, ANSI_CHARSET);
    }
    void TearDown() override {
        WidgetWindowTest::TearDown();
        DeleteObject(font);
    }
    // Prepares the device context as the widgets' owners do, then draws.
    template <class DrawFn> void PaintWith(DrawFn draw) {
        onPaint = [this, draw](HDC hdc) {
            HGDIOBJ previous = SelectObject(hdc, font);
            SetTextColor(hdc, RGB(255, 255, 255));
            SetBkMode(hdc, TRANSPARENT);
            draw(hdc);
            SelectObject(hdc, previous);
        };
    }
    int Width(LPCWSTR text, int length = -1) {
        HDC dc = CreateCompatibleDC(NULL);
        HGDIOBJ previous = SelectObject(dc, font);
        SIZE size{};
        GetTextExtentPoint32W(dc, text, length < 0 ? int(wcslen(text)) : length, &size);
        SelectObject(dc, previous);
        DeleteDC(dc);
        return size.cx;
    }
    size_t TicksOf(UINT_PTR id) const {
        return size_t(std::count(timerTicks.begin(), timerTicks.end(), id));
    }

    HFONT font = NULL;
};

class MarqueeTest : public TextWidgetTest {
protected:
    void SetUp() override {
        TextWidgetTest::SetUp();
        marquee.Create(int(kTimer), &area, window);
        PaintWith([this](HDC hdc) { marquee.Draw(hdc, scroll); });
        onTimer = [this](UINT_PTR id) { marquee.OnTimer(id); };
    }
    RECT area = {100, 100, 200, 128};
    BOOL scroll = TRUE;
    MarqueeText marquee;
};

TEST_F(MarqueeTest, ATooWideTextWalksOneCharacterPerTick) {
    const char16_t* text = u"ABCDEFGHIJ";
    marquee.SetText(text);
    ASSERT_GT(Width(text), 100);
    // The entering part restarts the cycle at the first paint where its k characters are wider
    // than the rectangle.
    int k = 1;
    while (Width(text, k) <= 100) {
        ++k;
    }
    const RECT leftEdge = {100, 100, 125, 128};
    const RECT rightEdge = {180, 100, 200, 128};

    platform::Surface screen = Screen();
    EXPECT_TRUE(marquee.running);
    EXPECT_EQ(marquee.offset, 0);
    EXPECT_GT(InkIn(screen, leftEdge), 0);

    struct Expected {
        int offset, wrapLength;
        BOOL leaving, entering;
    };
    for (int tick = 1; tick <= 11 + k; ++tick) {
        SCOPED_TRACE(testing::Message() << "tick " << tick);
        Pump(MARQUEE_STEP_PERIOD);
        Expected want;
        if (tick <= 9) {
            want = {tick, 0, TRUE, FALSE}; // from the (tick + 1)th character at the left edge
        } else if (tick == 10) {
            want = {10, 1, TRUE, TRUE}; // nothing left at the left, "A" at the right
        } else if (tick < 9 + k) {
            want = {0, tick - 9, FALSE, TRUE}; // the head grows at the right edge
        } else if (tick == 9 + k) {
            want = {0, 0, TRUE, FALSE}; // drawn once more, then the cycle starts over
        } else {
            want = {tick - 9 - k, 0, TRUE, FALSE};
        }
        EXPECT_EQ(marquee.offset, want.offset);
        EXPECT_EQ(marquee.wrapLength, want.wrapLength);
        EXPECT_EQ(marquee.leaving, want.leaving);
        EXPECT_EQ(marquee.entering, want.entering);
        screen = platform::ui::ReadScreen();
        if (tick == 10 || tick == 11) {
            EXPECT_EQ(InkIn(screen, leftEdge), 0);
            EXPECT_GT(InkIn(screen, rightEdge), 0);
        }
        if (tick == 10 + k) {
            EXPECT_GT(InkIn(screen, leftEdge), 0);
        }
    }
    EXPECT_TRUE(marquee.running);
    EXPECT_EQ(TicksOf(kTimer), size_t(11 + k));
}

// Emoji are surrogate pairs: a step of one unit would draw half a pair (a replacement glyph) at
// the left edge on every other tick, and end the entering part with a lone high surrogate.
TEST_F(MarqueeTest, ANameOfEmojiStepsWholeCharactersThroughAFullCycle) {
    const char16_t* text = u"\U0001F600\U0001F3B5\U0001F697\U0001F4BF\U0001F3B8\U0001F30D"
                           u"\U0001F600\U0001F3B5\U0001F697\U0001F4BF\U0001F3B8\U0001F30D";
    const int length = int(wcslen(text));
    ASSERT_EQ(length, 24);
    marquee.SetText(text);
    ASSERT_GT(Width(text), 100);
    Screen();
    ASSERT_TRUE(marquee.running);

    auto isHigh = [](WCHAR unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
    auto isLow = [](WCHAR unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
    bool entered = false;
    bool cycled = false;
    for (int tick = 1; tick <= 40; ++tick) {
        SCOPED_TRACE(testing::Message() << "tick " << tick);
        const int offsetBefore = marquee.offset;
        Pump(MARQUEE_STEP_PERIOD);
        ASSERT_LE(marquee.offset, length);
        EXPECT_FALSE(marquee.offset < length && isLow(marquee.work[marquee.offset]));
        ASSERT_LE(marquee.wrapLength, length);
        EXPECT_FALSE(marquee.wrapLength > 0 && isHigh(marquee.work[marquee.wrapLength - 1]));
        if (marquee.leaving && offsetBefore > 0 && marquee.offset > offsetBefore) {
            EXPECT_EQ(marquee.offset - offsetBefore, 2); // one emoji a tick
        }
        entered = entered || marquee.entering;
        cycled = cycled || (entered && marquee.leaving && !marquee.entering);
    }
    EXPECT_TRUE(entered);
    EXPECT_TRUE(cycled);
}

TEST_F(MarqueeTest, AHiddenParentStopsItAndTheNextPaintStartsAnew) {
    marquee.SetText(u"A name that is far too long");
    Screen();
    Pump(3 * MARQUEE_STEP_PERIOD);
    ASSERT_EQ(marquee.offset, 3);

    ShowWindow(window, SW_HIDE);
    Pump(MARQUEE_STEP_PERIOD);
    EXPECT_FALSE(marquee.running);
    EXPECT_EQ(marquee.offset, 0);
    EXPECT_FALSE(marquee.leaving);
    const size_t ticks = TicksOf(kTimer);
    Pump(5 * MARQUEE_STEP_PERIOD);
    EXPECT_EQ(TicksOf(kTimer), ticks);

    ShowWindow(window, SW_SHOW);
    Screen();
    EXPECT_TRUE(marquee.running);
    EXPECT_EQ(marquee.offset, 0);
    Pump(MARQUEE_STEP_PERIOD);
    EXPECT_EQ(marquee.offset, 1);
}

TEST_F(MarqueeTest, SetTextStopsItAndTheNextPaintStartsFromTheBeginning) {
    marquee.SetText(u"A name that is far too long");
    Screen();
    Pump(4 * MARQUEE_STEP_PERIOD);
    ASSERT_EQ(marquee.offset, 4);

    marquee.SetText(u"Another name, also too long");
    EXPECT_FALSE(marquee.running);
    EXPECT_EQ(marquee.offset, 0);
    EXPECT_EQ(std::u16string(marquee.work), u"Another name, also too long");
    const size_t ticks = TicksOf(kTimer);
    Pump(4 * MARQUEE_STEP_PERIOD); // nobody repainted: no timer
    EXPECT_EQ(TicksOf(kTimer), ticks);

    Screen();
    EXPECT_TRUE(marquee.running);
    Pump(MARQUEE_STEP_PERIOD);
    EXPECT_EQ(marquee.offset, 1);

    // A paint without scrolling stops it as well.
    scroll = FALSE;
    Screen();
    EXPECT_FALSE(marquee.running);
    EXPECT_EQ(marquee.offset, 0);
    const size_t stopped = TicksOf(kTimer);
    Pump(4 * MARQUEE_STEP_PERIOD);
    EXPECT_EQ(TicksOf(kTimer), stopped);
    EXPECT_FALSE(marquee.Draw(NULL, TRUE));
}

TEST_F(MarqueeTest, ATextThatFitsItsRectangleStaysStill) {
    const char16_t* text = u"Track 07";
    const int width = Width(text);
    struct Case {
        int rectWidth;
        bool scrolls;
    } cases[] = {{width - 1, true}, {width, false}, {width + 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rectangle " << c.rectWidth << " for " << width);
        area.right = area.left + c.rectWidth;
        marquee.Create(int(kTimer), &area, window);
        marquee.SetText(text);
        timerTicks.clear();
        Screen();
        EXPECT_EQ(marquee.running, c.scrolls ? TRUE : FALSE);
        Pump(2 * MARQUEE_STEP_PERIOD);
        EXPECT_EQ(TicksOf(kTimer), c.scrolls ? 2u : 0u);
        EXPECT_EQ(marquee.offset, c.scrolls ? 2 : 0);
    }
    EXPECT_EQ(marquee.TextWidth(NULL, u""), 0);
}

TEST_F(TextWidgetTest, ATimedLabelKeepsItsTextForTheTimeOfTheLastShow) {
    HBITMAP backdrop = LoadCorvinaBitmap(159);
    ASSERT_NE(backdrop, nullptr);
    const RECT status = {300, 0, 561, 48};
    TimedLabel label;
    label.Create(1007, &status, window);
    PaintWith([&](HDC hdc) { label.Draw(hdc, backdrop); });
    onTimer = [&](UINT_PTR id) { label.OnTimer(id); };
    Screen();
    EXPECT_EQ(InkIn(platform::ui::ReadScreen(), status), 0); // empty: not even the background

    wcscpy(label.text, u"Reading USB");
    label.Show(2000);
    // Shown at once: the background under the rectangle, the text at its right end.
    platform::Surface screen = platform::ui::ReadScreen();
    EXPECT_EQ(screen.At(302, 3), BitmapPixel(backdrop, 302, 3));
    EXPECT_EQ(screen.At(299, 3), PixelOf(kFill));
    EXPECT_EQ(screen.At(561, 3), PixelOf(kFill));
    Pump(1000);
    wcscpy(label.text, u"Vol.12");
    label.Show(2000);
    label.OnTimer(1006); // another label's timer
    Pump(1500);
    EXPECT_EQ(std::u16string(label.text), u"Vol.12");
    EXPECT_GT(InkIn(platform::ui::ReadScreen(), status), 0);
    Pump(500);
    EXPECT_EQ(std::u16string(label.text), u"");
    EXPECT_EQ(InkIn(platform::ui::ReadScreen(), status), 0);
    // The timer went with the text.
    const size_t ticks = TicksOf(1007);
    Pump(5000);
    EXPECT_EQ(TicksOf(1007), ticks);
    EXPECT_FALSE(label.Draw(NULL, backdrop));
    onPaint = nullptr;
    DeleteObject(backdrop);
}

TEST_F(TextWidgetTest, ABlinkingLabelTogglesEverySecondWhileItsWindowIsShown) {
    const RECT status = {300, 0, 561, 48};
    BlinkingLabel label;
    label.Create(1005, &status, window);
    PaintWith([&](HDC hdc) { label.Draw(hdc, NULL); });
    onTimer = [&](UINT_PTR id) { label.OnTimer(id); };
    wcscpy(label.text, u"No USB Device");
    label.Start();
    EXPECT_TRUE(label.visible);
    EXPECT_GT(InkIn(platform::ui::ReadScreen(), status), 0);

    const bool shown[] = {false, true, false, true};
    for (bool want : shown) {
        Pump(BLINK_PERIOD);
        EXPECT_EQ(label.visible, want ? TRUE : FALSE);
        EXPECT_EQ(InkIn(platform::ui::ReadScreen(), status) > 0, want);
    }

    // Hidden, the ticks go on and change nothing.
    ShowWindow(window, SW_HIDE);
    const size_t ticks = TicksOf(1005);
    Pump(3 * BLINK_PERIOD);
    EXPECT_EQ(TicksOf(1005), ticks + 3);
    EXPECT_TRUE(label.visible);
    ShowWindow(window, SW_SHOW);
    Pump(BLINK_PERIOD);
    EXPECT_FALSE(label.visible);

    label.Start(); // shown again at once
    EXPECT_TRUE(label.visible);
    label.Stop();
    EXPECT_FALSE(label.visible);
    Pump(0);
    EXPECT_EQ(InkIn(platform::ui::ReadScreen(), status), 0);
    const size_t stopped = TicksOf(1005);
    Pump(3 * BLINK_PERIOD);
    EXPECT_EQ(TicksOf(1005), stopped);
    EXPECT_FALSE(label.Draw(NULL, NULL));
}

// A widget started before its Create has no window: SetTimer with none would make a thread timer
// that wakes the thread every period for the rest of the run, a tick that no window handles.
TEST_F(TextWidgetTest, AWidgetWithoutItsWindowStartsNoTimer) {
    BlinkingLabel blinking;
    TimedLabel timed;
    MarqueeText marquee;
    wcscpy(blinking.text, u"Vol.0");
    wcscpy(timed.text, u"Vol.12");
    marquee.SetText(u"A name far too long for any rectangle it could be given");
    Pump(0);

    blinking.Start();
    timed.Show(500);
    marquee.Start();
    EXPECT_FALSE(marquee.running);
    EXPECT_EQ(platform::ui::PumpFor(5 * BLINK_PERIOD).dispatched, 0);
}

TEST_F(TextWidgetTest, LabelsWithAnEmptyTextDrawNothingNotEvenTheBackground) {
    HBITMAP backdrop = LoadCorvinaBitmap(159);
    const RECT status = {300, 0, 561, 48};
    TimedLabel timed;
    BlinkingLabel blinking;
    timed.Create(1006, &status, window);
    blinking.Create(1005, &status, window);
    blinking.Start();
    timed.Show(1000);
    BOOL results[2] = {};
    PaintWith([&](HDC hdc) {
        results[0] = timed.Draw(hdc, backdrop);
        results[1] = blinking.Draw(hdc, backdrop);
    });
    EXPECT_EQ(InkIn(Screen(), status), 0);
    EXPECT_TRUE(results[0]);
    EXPECT_TRUE(results[1]);
    onPaint = nullptr;
    DeleteObject(backdrop);
}

} // namespace
} // namespace widget_testing
