// List rows with the real skin in a real window on the virtual clock: long presses and taps
// through a control group, the background, icon and name colour of each state, an empty row, and
// when a selected row scrolls its name.
#include <algorithm>
#include <memory>
#include <set>

#include "corvina/media/device_settings.h"
#include "corvina/widgets/control_group.h"
#include "corvina/widgets/list_row.h"
#include "widget_window.h"

namespace widget_testing {
namespace {

using platform::clock::Millis;

const int kRowId = 2002;
const RECT kRowRect = {12, 63, 341, 111};
const char16_t kLongName[] = u"A very long file name that never fits its row.mp3";

class ListRowTest : public WidgetWindowTest {
protected:
    void SetUp() override {
        WidgetWindowTest::SetUp();
        // The file list's sets: backgrounds 147 Normal, 149 Pressed, 150 Selected, 148
        // Disabled; audio icons 160, 162, 163, 161.
        const int backgroundIds[] = {147, 149, 150, 148};
        const int iconIds[] = {160, 162, 163, 161};
        for (int s = 0; s < CONTROL_STATE_COUNT; ++s) {
            backgrounds[s] = LoadCorvinaBitmap(backgroundIds[s]);
            icons[s] = LoadCorvinaBitmap(iconIds[s]);
            ASSERT_NE(backgrounds[s], nullptr);
            ASSERT_NE(icons[s], nullptr);
        }
        ListRow::UseDeviceSettings(&settings);
        ASSERT_TRUE(group.Init(1));
        row = new ListRow;
        ASSERT_TRUE(row->Create(kRowId, &kRowRect, window, backgrounds));
        ASSERT_TRUE(group.Add(row));
        onPaint = [this](HDC hdc) { group.PaintAll(hdc); };
        onPenDown = [this](int x, int y) { group.PenDown(x, y); };
        onPenUp = [this](int x, int y) { group.PenUp(x, y); };
        onTimer = [this](UINT_PTR id) { row->OnTimer(id); };
    }
    void TearDown() override {
        WidgetWindowTest::TearDown();
        ListRow::UseDeviceSettings(NULL);
        for (int s = 0; s < CONTROL_STATE_COUNT; ++s) {
            DeleteObject(backgrounds[s]);
            DeleteObject(icons[s]);
        }
    }
    size_t TicksOf(UINT_PTR id) const {
        return size_t(std::count(timerTicks.begin(), timerTicks.end(), id));
    }

    HBITMAP backgrounds[CONTROL_STATE_COUNT] = {};
    HBITMAP icons[CONTROL_STATE_COUNT] = {};
    DeviceSettings settings;
    ControlGroup group;
    ListRow* row = nullptr; // owned by the group
};

TEST_F(ListRowTest, AHeldRowReportsALongPressAndAShortOneATap) {
    struct Case {
        const char* name;
        ControlState before;
        Millis hold;
        std::vector<std::pair<LPARAM, Millis>> posted; // how, when after pen-down
        int selectedAfter;
    } cases[] = {
        {"held 1700 ms", Normal, 2500, {{COMMAND_LONG_PRESS, 1700}}, -1},
        {"held exactly 1700 ms", Normal, 1700, {{COMMAND_LONG_PRESS, 1700}}, -1},
        {"released at 1 s", Normal, 1000, {{COMMAND_TAP, 1000}}, 0},
        {"released at 1 s while selected", Selected, 1000, {{COMMAND_TAP, 1000}}, 0},
        {"disabled", Disabled, 2500, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        commands.clear();
        timerTicks.clear();
        group.ClearSelection();
        row->SetState(c.before, TRUE);
        if (c.before == Selected) {
            group.Select(kRowId);
        }
        const Millis t0 = Elapsed();
        PenDownAt(100, 80);
        // Identifiers that are neither the row's nor its name's change nothing.
        row->OnTimer(kRowId + 1);
        row->OnTimer(kRowId + 101);
        EXPECT_EQ(row->state, c.before == Disabled ? Disabled : Pressed);
        Pump(c.hold - (Elapsed() - t0));
        if (c.hold >= 1700 && c.before != Disabled) {
            // The long press let the row go: Normal, without the capture.
            EXPECT_EQ(row->state, Normal);
            EXPECT_EQ(GetCapture(), nullptr);
        }
        PenUpAt(100, 80);
        Pump(3000); // nothing follows: the long-press timer is gone

        std::vector<std::pair<LPARAM, Millis>> posted;
        for (const Command& command : commands) {
            EXPECT_EQ(command.id, kRowId);
            EXPECT_EQ(command.highWord, 0);
            posted.emplace_back(command.how, command.at - t0);
        }
        EXPECT_EQ(posted, c.posted);
        EXPECT_EQ(group.selected, c.selectedAfter);
        EXPECT_EQ(TicksOf(kRowId),
                  c.posted.size() == 1 && c.posted[0].first == COMMAND_LONG_PRESS ? 1u : 0u);
    }
}

// The file list refreshes its rows while the pen may be held on one (a player's report), and the
// up row gets no timer events: a long-press timer that only the pen-up stopped fired every 1.7 s
// for the rest of the run.
TEST_F(ListRowTest, APressEndedByTheOwnerStopsTheLongPressTimer) {
    const ControlState ends[] = {Normal, Disabled, Selected};
    onTimer = nullptr; // as the up row: the owner passes no timer events
    for (ControlState end : ends) {
        SCOPED_TRACE(testing::Message() << "ended as state " << end);
        row->SetState(Normal, FALSE);
        PenDownAt(100, 80);
        ASSERT_EQ(row->state, Pressed);
        Pump(500);
        row->SetState(end, FALSE);
        timerTicks.clear();
        Pump(4 * LIST_ROW_LONG_PRESS);
        EXPECT_EQ(TicksOf(kRowId), 0u);
        PenUpAt(100, 80);
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST_F(ListRowTest, EachStateHasItsBackgroundIconAndNameColour) {
    const COLORREF nameColours[] = {RGB(222, 237, 255), RGB(0, 0, 0), RGB(0, 0, 0),
                                    RGB(167, 167, 167)};
    // A point of the bar clear of the icon and the name, where the four backgrounds differ.
    const POINT bar = {200, 42};
    std::set<platform::Pixel> barColours;
    for (HBITMAP background : backgrounds) {
        barColours.insert(BitmapPixel(background, bar.x, bar.y));
    }
    ASSERT_EQ(barColours.size(), 4u);

    row->SetIcons(icons, FALSE);
    row->label.SetText(u"Song.mp3");
    for (int s = 0; s < CONTROL_STATE_COUNT; ++s) {
        SCOPED_TRACE(testing::Message() << "state " << s);
        row->SetState(s, FALSE);
        const platform::Surface screen = Screen();
        EXPECT_EQ(screen.At(kRowRect.left + bar.x, kRowRect.top + bar.y),
                  BitmapPixel(backgrounds[s], bar.x, bar.y));
        const POINT iconProbes[] = {{1, 1}, {12, 14}, {22, 26}};
        for (POINT p : iconProbes) {
            EXPECT_EQ(screen.At(kRowRect.left + 5 + p.x, kRowRect.top + 10 + p.y),
                      BitmapPixel(icons[s], p.x, p.y));
        }
        // The name's strokes carry the state's colour where the background has another one.
        int strokes = 0;
        int foreign = 0; // pixels that are neither background nor a shade towards the colour
        for (int y = 10; y < 38; ++y) {
            for (int x = 34; x < 324; ++x) {
                const platform::Pixel shown = screen.At(kRowRect.left + x, kRowRect.top + y);
                const platform::Pixel under = BitmapPixel(backgrounds[s], x, y);
                if (shown == under) {
                    continue;
                }
                strokes += shown == PixelOf(nameColours[s]) ? 1 : 0;
                foreign += x > 200 ? 1 : 0; // "Song.mp3" ends well before
            }
        }
        EXPECT_GT(strokes, 20);
        EXPECT_EQ(foreign, 0);
    }
}

TEST_F(ListRowTest, ARowWithoutAnItemShowsOnlyItsBackground) {
    for (ControlState s : {Disabled, Normal}) {
        SCOPED_TRACE(testing::Message() << "state " << s);
        row->SetIcons(icons, FALSE);
        row->label.SetText(u"Song.mp3");
        Screen();
        row->SetState(s, TRUE);
        row->SetIcons(NULL, FALSE);
        row->label.SetText(u"");
        const platform::Surface screen = Screen();
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 329; x += 2) {
                ASSERT_EQ(screen.At(kRowRect.left + x, kRowRect.top + y),
                          BitmapPixel(backgrounds[s], x, y))
                    << x << "," << y;
            }
        }
    }
}

TEST_F(ListRowTest, OnlyASelectedRowScrollsAndOnlyWhileSetting2IsZero) {
    struct Case {
        const char* name;
        ControlState state;
        int setting2;
        const char16_t* text;
        bool scrolls;
    } cases[] = {
        {"selected, too wide", Selected, 0, kLongName, true},
        {"selected, fits", Selected, 0, u"Short.mp3", false},
        {"selected, setting 2 set", Selected, 1, kLongName, false},
        {"normal", Normal, 0, kLongName, false},
        {"pressed", Pressed, 0, kLongName, false},
        {"disabled", Disabled, 0, kLongName, false},
    };
    const UINT_PTR labelTimer = kRowId + LIST_ROW_LABEL_TIMER_OFFSET;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setting2 = c.setting2;
        row->SetState(c.state, FALSE);
        row->label.SetText(c.text);
        timerTicks.clear();
        Screen();
        EXPECT_EQ(row->label.running, c.scrolls ? TRUE : FALSE);
        Pump(2 * MARQUEE_STEP_PERIOD);
        EXPECT_EQ(TicksOf(labelTimer), c.scrolls ? 2u : 0u);
        EXPECT_EQ(row->label.offset, c.scrolls ? 2 : 0);
        row->SetState(Normal, TRUE); // any paint in another state stops it
        EXPECT_FALSE(row->label.running);
    }
}

TEST_F(ListRowTest, TheRowOwnsOnlyItsFont) {
    row->SetIcons(icons, TRUE);
    const HFONT font = row->font;
    ASSERT_EQ(GetObjectType(font), DWORD(OBJ_FONT));
    EXPECT_TRUE(row->ReleaseBitmaps());
    EXPECT_EQ(row->font, nullptr);
    EXPECT_EQ(GetObjectType(font), 0u);
    EXPECT_EQ(row->icons[Normal], nullptr);
    EXPECT_EQ(row->bitmaps[Normal], backgrounds[Normal]);
    row->label.SetText(u"Still drawn");
    Screen(); // paints without a font of its own

    auto spare = std::make_unique<ListRow>();
    spare->Create(kRowId + 1, &kRowRect, window, backgrounds);
    spare->SetIcons(icons, FALSE);
    const HFONT spareFont = spare->font;
    spare.reset();
    EXPECT_EQ(GetObjectType(spareFont), 0u);
    for (int s = 0; s < CONTROL_STATE_COUNT; ++s) {
        EXPECT_EQ(GetObjectType(backgrounds[s]), DWORD(OBJ_BITMAP));
        EXPECT_EQ(GetObjectType(icons[s]), DWORD(OBJ_BITMAP));
    }
}

} // namespace
} // namespace widget_testing
