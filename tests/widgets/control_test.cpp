// Controls and repeat buttons in a real window on the virtual clock: taps and refusals with the
// pen, programmatic clicks, the image of each state from the real skin, bitmap ownership, and the
// auto-repeat of a held button.
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "corvina/widgets/blit_bitmap.h"
#include "corvina/widgets/control.h"
#include "corvina/widgets/repeat_button.h"
#include "painted_states.h"
#include "temp_device_root.h"
#include "widget_window.h"

namespace widget_testing {
namespace {

using platform::clock::Millis;
using platform::clock::Now;

// The audio media button of the main window, and a page button of the file list.
const RECT kButtonRect = {67, 175, 143, 255};
// The page button is 50 x 88.
const RECT kPageRect = {346, 185, 396, 273};
// An identifier above 16 bits: commands carry only its low word.
const int kWideId = 0x10000 + 1000;

class ControlTest : public WidgetWindowTest {
protected:
    // Routing captures the control by reference, so each loop clears onPaint before the button
    // goes out of scope.
    void Route(Control& control) {
        onPaint = [&control](HDC hdc) { control.Paint(hdc); };
        onPenDown = [&control](int x, int y) { control.PenDown(x, y); };
        onPenUp = [&control](int x, int y) { control.PenUp(x, y); };
    }
};

TEST_F(ControlTest, TapsFollowThePressAndRefusalsTakeNothing) {
    struct Case {
        const char* name;
        ControlState before;
        POINT down, up;
        bool taken;
    } cases[] = {
        {"released inside", Normal, {100, 200}, {101, 201}, true},
        {"lifted far outside", Normal, {70, 178}, {600, 400}, true},
        {"pressed while selected", Selected, {140, 250}, {140, 250}, true},
        {"pressed outside", Normal, {143, 200}, {143, 200}, false},
        {"disabled", Disabled, {100, 200}, {100, 200}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        commands.clear();
        PaintedStates<Control> button;
        button.Create(kWideId, &kButtonRect, window, NULL);
        button.SetState(c.before, FALSE);
        Route(button);

        const Millis before = Elapsed();
        PenDownAt(c.down.x, c.down.y);
        // Capture is taken only for a press that was accepted, so the pen-up reaches the window
        // even when it lands outside the button.
        EXPECT_EQ(GetCapture(), c.taken ? window : nullptr);
        EXPECT_EQ(button.state, c.taken ? Pressed : c.before);
        // The press holds the thread for the pause with the pressed image painted at its start.
        EXPECT_EQ(Elapsed() - before, c.taken ? CONTROL_PRESS_PAUSE : 0u);
        if (c.taken) {
            ASSERT_EQ(button.painted.size(), 1u);
            EXPECT_EQ(button.painted[0].state, Pressed);
        }
        PenUpAt(c.up.x, c.up.y);
        EXPECT_EQ(GetCapture(), nullptr);
        // A completed tap leaves the button Normal, even when it started as Selected.
        EXPECT_EQ(button.state, c.taken ? Normal : c.before);
        if (c.taken) {
            ASSERT_EQ(commands.size(), 1u);
            // The id is 0x10000 + 1000; only the low word, 1000, arrives, and the high word is 0.
            EXPECT_EQ(commands[0].id, 1000);
            EXPECT_EQ(commands[0].highWord, 0);
            EXPECT_EQ(commands[0].how, COMMAND_TAP);
        } else {
            EXPECT_TRUE(commands.empty());
        }
        // A second pen-up completes nothing.
        EXPECT_FALSE(button.PenUp(c.up.x, c.up.y));
        Pump(0);
        EXPECT_EQ(commands.size(), c.taken ? 1u : 0u);
        onPaint = nullptr;
    }
}

TEST_F(ControlTest, ClickShowsThePressForThePauseAndPostsUnlessSilent) {
    struct Case {
        ControlState before;
        BOOL silent;
        BOOL result;
        bool posts;
    } cases[] = {
        {Normal, FALSE, TRUE, true},
        {Selected, FALSE, TRUE, true},
        {Normal, TRUE, TRUE, false},
        {Disabled, FALSE, FALSE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.before << " silent " << c.silent);
        commands.clear();
        PaintedStates<Control> button;
        button.Create(kWideId, &kButtonRect, window, NULL);
        button.SetState(c.before, FALSE);
        const Millis t0 = Now();
        // Click returns FALSE for a disabled button; a silent click still paints.
        EXPECT_EQ(button.Click(c.silent), c.result);
        Pump(0);
        if (c.result) {
            // Click holds the thread itself: Pressed is painted at t0 and Normal at t0 +
            // CONTROL_PRESS_PAUSE.
            const std::vector<Paint> shown = {{Pressed, t0}, {Normal, t0 + CONTROL_PRESS_PAUSE}};
            EXPECT_EQ(button.painted, shown);
        } else {
            EXPECT_TRUE(button.painted.empty());
        }
        EXPECT_EQ(button.state, c.result ? Normal : c.before);
        ASSERT_EQ(commands.size(), c.posts ? 1u : 0u);
        if (c.posts) {
            EXPECT_EQ(commands[0].id, 1000);
            EXPECT_EQ(commands[0].how, COMMAND_CLICK);
        }
    }
}

TEST_F(ControlTest, APressEndedOtherwiseThanByThePenReleasesItsCapture) {
    struct Case {
        const char* name;
        std::function<void(Control&)> end;
        std::vector<LPARAM> commands; // how each posted command came about
    } cases[] = {
        {"a click", [](Control& c) { EXPECT_TRUE(c.Click(FALSE)); }, {COMMAND_CLICK}},
        {"disabled by its owner", [](Control& c) { c.SetState(Disabled, TRUE); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        commands.clear();
        PaintedStates<Control> button;
        button.Create(kWideId, &kButtonRect, window, NULL);
        Route(button);
        PenDownAt(100, 200);
        ASSERT_EQ(GetCapture(), window);

        // Ending the press this way has to release the capture itself; the pen-up that follows
        // then produces no tap.
        c.end(button);
        EXPECT_EQ(GetCapture(), nullptr) << "nothing else would release it";
        PenUpAt(100, 200);
        Pump(0);
        std::vector<LPARAM> how;
        for (const auto& command : commands) {
            how.push_back(command.how);
        }
        EXPECT_EQ(how, c.commands) << "no tap after the press has ended";
        onPaint = nullptr;
    }
}

TEST_F(ControlTest, SetStateStoresAndPaintsOnlyAChange) {
    PaintedStates<Control> button;
    button.Create(1, &kButtonRect, window, NULL);
    // A new control already starts Normal, so this returns TRUE but paints nothing.
    EXPECT_TRUE(button.SetState(Normal, TRUE));
    EXPECT_TRUE(button.painted.empty());
    // With FALSE the new state is stored but not painted.
    EXPECT_TRUE(button.SetState(Selected, FALSE));
    EXPECT_EQ(button.state, Selected);
    EXPECT_TRUE(button.painted.empty());
    EXPECT_TRUE(button.SetState(Disabled, TRUE));
    ASSERT_EQ(button.painted.size(), 1u);
    EXPECT_EQ(button.painted[0].state, Disabled);
    // Not a state: refused, since it would index past the per-state arrays.
    EXPECT_FALSE(button.SetState(4, TRUE));
    EXPECT_FALSE(button.SetState(-1, TRUE));
    EXPECT_EQ(button.state, Disabled);
    EXPECT_EQ(button.painted.size(), 1u);
}

// The real skin: a media button from Halvane.DLL and a page button of Corvina's own resources.
TEST_F(ControlTest, EachStateShowsItsImageAndAMissingOneTheNormalImage) {
    // The DLL is copied from the host into the device root so that LoadLibraryW can find it at the
    // device path.
    testing_support::TempDeviceRoot root;
    std::ifstream in(CORVINA_HALVANE_DLL, std::ios::binary);
    root.WriteFile("\\Programs\\Halvane.DLL",
                   std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
    HMODULE skin = LoadLibraryW(u"\\Programs\\Halvane.DLL");
    ASSERT_NE(skin, nullptr);

    struct Case {
        const char* name;
        HINSTANCE instance;
        RECT rect;
        UINT ids[CONTROL_STATE_COUNT];
        // The state whose image each state shows.
        ControlState shown[CONTROL_STATE_COUNT];
    } cases[] = {
        {"audio button",
         skin,
         kButtonRect,
         {503, 505, 506, 504},
         {Normal, Pressed, Selected, Disabled}},
        {"audio button without the last two",
         skin,
         kButtonRect,
         {503, 505, 0, 0},
         {Normal, Pressed, Normal, Normal}},
        {"page up", NULL, kPageRect, {155, 156, 0, 157}, {Normal, Pressed, Normal, Disabled}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The four images as the skin has them, whether or not the control asks for them.
        HBITMAP images[CONTROL_STATE_COUNT];
        for (int s = 0; s < CONTROL_STATE_COUNT; ++s) {
            // Each image is loaded directly to compare with what the control paints; an id of 0
            // means the state has no image.
            images[s] = c.ids[s] != 0 ? LoadBitmapW(c.instance, MAKEINTRESOURCEW(c.ids[s])) : NULL;
        }
        Control button;
        button.CreateFromResources(7, &c.rect, window, c.instance, c.ids[0], c.ids[1], c.ids[2],
                                   c.ids[3]);
        ASSERT_NE(button.bitmaps[Normal], nullptr);
        // Normal is always loaded, and Selected is null exactly when its id is 0.
        EXPECT_EQ(button.bitmaps[Selected] == NULL, c.ids[Selected] == 0);
        onPaint = [&button](HDC hdc) { button.Paint(hdc); };
        const SIZE size = BitmapSize(images[Normal]);
        // The image must match the rect in size, or the pixel positions compared below would not
        // line up.
        ASSERT_EQ(size.cx, c.rect.right - c.rect.left);
        ASSERT_EQ(size.cy, c.rect.bottom - c.rect.top);

        for (int s = 0; s < CONTROL_STATE_COUNT; ++s) {
            button.SetState(s, FALSE);
            const platform::Surface screen = Screen();
            const HBITMAP expected = images[c.shown[s]];
            int differing = 0; // pixels where the shown image differs from the Normal one
            // Every third pixel is sampled in each direction. For the 76 x 80 audio button that
            // gives 26 x 27 = 702 samples.
            for (int y = 0; y < size.cy; y += 3) {
                for (int x = 0; x < size.cx; x += 3) {
                    const platform::Pixel source = BitmapPixel(expected, x, y);
                    const platform::Pixel want =
                        source == PixelOf(SKIN_COLOR_KEY) ? PixelOf(kFill) : source;
                    ASSERT_EQ(screen.At(c.rect.left + x, c.rect.top + y), want)
                        << "state " << s << " at " << x << "," << y;
                    differing += source != BitmapPixel(images[Normal], x, y) ? 1 : 0;
                }
            }
            // Counting differences makes sure a state that falls back to Normal really shows the
            // Normal image, and that every other state shows a different one.
            EXPECT_EQ(differing > 0, c.shown[s] != Normal) << "state " << s;
        }
        for (HBITMAP image : images) {
            DeleteObject(image);
        }
    }
    // The page button is a rounded tile: its corner is keyed out and shows the window.
    Control page;
    page.CreateFromResources(8, &kPageRect, window, NULL, 155, 156, 0, 157);
    onPaint = [&page](HDC hdc) { page.Paint(hdc); };
    const platform::Surface screen = Screen();
    // The top-left corner of the page tile is keyed out, while a pixel near the top middle is
    // drawn.
    EXPECT_EQ(screen.At(kPageRect.left, kPageRect.top), PixelOf(kFill));
    EXPECT_NE(screen.At((kPageRect.left + kPageRect.right) / 2, kPageRect.top + 10),
              PixelOf(kFill));
    onPaint = nullptr;
    EXPECT_TRUE(FreeLibrary(skin));
}

TEST_F(ControlTest, OnlyTheBitmapsAControlLoadedAreItsToDelete) {
    HBITMAP shared[CONTROL_STATE_COUNT] = {LoadCorvinaBitmap(147), LoadCorvinaBitmap(149),
                                           LoadCorvinaBitmap(150), LoadCorvinaBitmap(148)};
    {
        auto borrowing = std::make_unique<Control>();
        // Create with a shared array only borrows it: ReleaseBitmaps clears the pointers, and
        // destroying the control after a second Create leaves the shared bitmaps alive.
        borrowing->Create(1, &kButtonRect, window, shared);
        EXPECT_TRUE(borrowing->ReleaseBitmaps());
        EXPECT_EQ(borrowing->bitmaps[Normal], nullptr);
        borrowing->Create(1, &kButtonRect, window, shared);
    }
    for (HBITMAP bitmap : shared) {
        EXPECT_EQ(GetObjectType(bitmap), DWORD(OBJ_BITMAP));
    }

    Control loading;
    loading.CreateFromResources(2, &kPageRect, window, NULL, 155, 156, 0, 157);
    const HBITMAP first[] = {loading.bitmaps[Normal], loading.bitmaps[Pressed],
                             loading.bitmaps[Disabled]};
    // Creating again replaces the loaded images; the old ones would otherwise be lost.
    loading.CreateFromResources(2, &kPageRect, window, NULL, 151, 153, 0, 152);
    for (HBITMAP bitmap : first) {
        // A GetObjectType of 0 means the handle no longer names an object, so the bitmap was
        // deleted.
        EXPECT_EQ(GetObjectType(bitmap), 0u);
    }
    const HBITMAP second = loading.bitmaps[Normal];
    EXPECT_EQ(GetObjectType(second), DWORD(OBJ_BITMAP));
    EXPECT_TRUE(loading.ReleaseBitmaps());
    EXPECT_EQ(GetObjectType(second), 0u);
    for (HBITMAP bitmap : loading.bitmaps) {
        EXPECT_EQ(bitmap, nullptr);
    }
    // Borrowed ones are only forgotten when own ones take their place, and the reverse.
    loading.CreateFromResources(2, &kPageRect, window, NULL, 151, 153, 0, 152);
    const HBITMAP own = loading.bitmaps[Normal];
    // Switching to borrowed bitmaps deletes the control's own ones.
    loading.Create(2, &kPageRect, window, shared);
    EXPECT_EQ(GetObjectType(own), 0u);
    EXPECT_EQ(loading.bitmaps[Normal], shared[Normal]);
    loading.ReleaseBitmaps();
    EXPECT_EQ(GetObjectType(shared[Normal]), DWORD(OBJ_BITMAP));
    // The shared bitmaps are the test's to delete.
    for (HBITMAP bitmap : shared) {
        DeleteObject(bitmap);
    }
}

TEST_F(ControlTest, AHeldRepeatButtonRepeatsEachPeriodInsteadOfTapping) {
    struct Case {
        const char* name;
        UINT period;      // 0: the default
        Millis hold;      // from pen-down to pen-up
        Millis disableAt; // 0: never; else the owner disables the button this long after pen-down
        std::vector<Millis> repeats;
        bool tap;
    } cases[] = {
        {"held 1.2 s", 500, 1200, 0, {500, 1000}, false},
        {"held 300 ms", 500, 300, 0, {}, true},
        {"held 2.5 s at the default period", 0, 2500, 0, {1000, 2000}, false},
        {"disabled while held", 500, 1700, 700, {500}, false},
    };
    // With a period of 500, a hold of 1200 repeats at 500 and 1000 with no tap, while a hold of
    // 300 gives no repeat and one tap at pen-up. At the default period, repeats fall at 1000 and
    // 2000.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        commands.clear();
        timerTicks.clear();
        RepeatButton button;
        button.CreateFromResources(kWideId, &kPageRect, window, NULL, 155, 156, 0, 157);
        if (c.period != 0) {
            button.repeatPeriod = c.period;
        }
        Route(button);
        onTimer = [&button](UINT_PTR id) { button.OnTimer(id); };

        const Millis t0 = Elapsed();
        PenDownAt(370, 200);
        EXPECT_FALSE(button.repeatFired);
        if (c.disableAt != 0) {
            // PenDownAt has already advanced the clock by the press pause, so only the remainder
            // is pumped.
            Pump(c.disableAt - (Elapsed() - t0));
            button.SetState(Disabled, TRUE);
        }
        Pump(c.hold - (Elapsed() - t0));
        PenUpAt(370, 200);
        // Nothing more once the pen is up: the timer is gone.
        Pump(3000);

        std::vector<Millis> repeats;
        int taps = 0;
        for (const Command& command : commands) {
            EXPECT_EQ(command.id, 1000);
            EXPECT_EQ(command.how, COMMAND_TAP);
            // A repeat is still sent as COMMAND_TAP but carries COMMAND_REPEAT in its high word;
            // the final tap has a high word of 0.
            if (command.highWord == COMMAND_REPEAT) {
                repeats.push_back(command.at - t0);
            } else {
                EXPECT_EQ(command.highWord, 0);
                EXPECT_EQ(command.at - t0, c.hold);
                ++taps;
            }
        }
        EXPECT_EQ(repeats, c.repeats);
        EXPECT_EQ(taps, c.tap ? 1 : 0);
        EXPECT_FALSE(button.repeatFired);
        EXPECT_EQ(GetCapture(), nullptr);
        // The disabled button's first tick after it stopped being pressed ended the timer.
        const size_t ticks = c.disableAt != 0 ? c.repeats.size() + 1 : c.repeats.size();
        EXPECT_EQ(timerTicks.size(), ticks);
        onTimer = nullptr;
        onPaint = nullptr;
    }
}

TEST_F(ControlTest, ReleasingARepeatButtonsBitmapsStopsItsTimer) {
    RepeatButton button;
    button.CreateFromResources(2001, &kPageRect, window, NULL, 151, 153, 0, 152);
    button.repeatPeriod = 500;
    onTimer = [&button](UINT_PTR id) { button.OnTimer(id); };
    ASSERT_TRUE(button.PenDown(370, 200));
    // The button is still pressed, yet releasing its bitmaps stops its timer, so 2000 ms pass with
    // no tick and no command.
    button.ReleaseBitmaps();
    Pump(2000);
    EXPECT_TRUE(timerTicks.empty());
    EXPECT_TRUE(commands.empty());
    // The press never ended with a pen-up, so the capture is released here.
    ReleaseCapture();
}

} // namespace
} // namespace widget_testing
