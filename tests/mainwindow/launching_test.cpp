// Choosing a kind starts its program once the previous instance is gone, tells the others, and
// never lets a superseded launch worker start or raise its program; the auxiliary input; the end.
#include "main_window_fixture.h"

#include <algorithm>

#include "platform/ui_test.h"
#include "shared/headunit_interface.h"
#include "wait_until.h"

namespace mainwindow_testing {
namespace {

class LaunchingTest : public MainWindowTest {
protected:
    void StartWithDisk() {
        InsertDisk();
        Start();
    }

    // Waits (real time) until a program's start is in the log.
    bool AwaitStart(const std::string& line) {
        return testing_support::WaitUntil(
            [&] {
                const auto starts = Starts();
                return std::find(starts.begin(), starts.end(), line) != starts.end();
            },
            10000, 2);
    }

    // The index of a window in the z-order, topmost first.
    static size_t Depth(HWND hwnd) {
        const auto order = platform::ui::TopLevelZOrder();
        return size_t(std::find(order.begin(), order.end(), hwnd) - order.begin());
    }
};

struct KindCase {
    int key;
    int kind;
    BYTE sourceMode;
    const char* start;
    std::vector<std::string> told; // what the other programs' windows receive

    friend void PrintTo(const KindCase& c, std::ostream* out) { *out << "starts " << c.start; }
};

class ChooseKindTest : public LaunchingTest, public testing::WithParamInterface<KindCase> {};

TEST_P(ChooseKindTest, StartsTheProgramAndTellsTheOthers) {
    const KindCase& c = GetParam();
    StartWithDisk();
    Report(MCU_PARAM_SETTINGS_ARGUMENT, 4);
    Report(MCU_PARAM_VIEWER_ARGUMENT, 12);
    const int index = KindIndexOf(c.kind);
    // Every program but the chosen one runs.
    const WCHAR* classes[] = {CLASS_AUDIO_PLAYER, CLASS_VIDEO_PLAYER, CLASS_PHOTO_VIEWER,
                              CLASS_SETTINGS, CLASS_AUX_INPUT};
    for (int i = 0; i < 5; ++i) {
        if (i != index) {
            MakeSibling(classes[i]);
        }
    }
    if (c.key != 0) {
        Key(c.key);
    } else {
        Tap(105, 375); // settings has no key of its own
    }
    Pump(0);
    EXPECT_EQ(mcu->ValuesSet(MCU_PARAM_SOURCE_MODE).back(), c.sourceMode);
    EXPECT_EQ(SiblingMessages(), c.told);
    EXPECT_EQ(window->currentKind, index);
    EXPECT_EQ(ButtonState(c.kind), Selected);
    const bool browses = c.kind != MEDIA_KIND_SETTINGS;
    EXPECT_EQ(FileListVisible() != FALSE, browses);
    EXPECT_EQ(window->windowRegion != NULL, browses);
    EXPECT_EQ(TheFileList().Saw("ShowKind " + std::to_string(index)), browses);
    EXPECT_EQ(window->infoLabel.text[0], 0) << "the reading text is cleared at the end";
    ASSERT_TRUE(AwaitWorker());
    AwaitPrograms();
    EXPECT_EQ(Starts(), std::vector<std::string>{c.start});
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ChooseKindTest,
    testing::Values(
        KindCase{KEY_AUDIO,
                 MEDIA_KIND_AUDIO,
                 SOURCE_AUDIO,
                 "Lumbra.exe small",
                 {"OSKARN 10225", "OSKARN WM_CLOSE", "TAVRIN WM_CLOSE", "QUENMAR WM_CLOSE"}},
        KindCase{KEY_VIDEO,
                 MEDIA_KIND_VIDEO,
                 SOURCE_VIDEO,
                 "Oskarn.exe 12",
                 {"LUMBRA 10225", "LUMBRA WM_CLOSE", "TAVRIN WM_CLOSE", "QUENMAR WM_CLOSE"}},
        KindCase{KEY_PHOTO,
                 MEDIA_KIND_PHOTO,
                 SOURCE_PHOTO,
                 "Tavrin.exe 12",
                 {"OSKARN 10225", "LUMBRA 10225", "LUMBRA WM_CLOSE", "OSKARN WM_CLOSE",
                  "QUENMAR WM_CLOSE"}},
        KindCase{0,
                 MEDIA_KIND_SETTINGS,
                 SOURCE_SETTINGS,
                 "Quenmar.exe Y 4",
                 {"OSKARN 10225", "LUMBRA 10225", "LUMBRA WM_CLOSE", "OSKARN WM_CLOSE",
                  "TAVRIN WM_CLOSE"}}));

TEST_F(LaunchingTest, TheSettingsProgramGoesOnTopAndCorvinaStepsAside) {
    Start(); // no disk: "N"
    Report(MCU_PARAM_SETTINGS_ARGUMENT, 7);
    Tap(105, 375);
    ASSERT_TRUE(AwaitStart("Quenmar.exe N 7"));
    // The program is slow: its window comes up only after several of the worker's pauses.
    Settle(1000);
    EXPECT_TRUE(IsWindowVisible(window->hwnd));
    HWND settings = MakeSibling(CLASS_SETTINGS);
    ASSERT_TRUE(AwaitWorker());
    EXPECT_FALSE(IsWindowVisible(window->hwnd));
    EXPECT_EQ(Depth(settings), 0u);
    EXPECT_NE(GetWindowLongW(settings, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(LaunchingTest, APlayerIsRaisedAfterItsPause) {
    StartWithDisk();
    Key(KEY_AUDIO);
    Pump(0);
    ASSERT_TRUE(AwaitStart("Lumbra.exe small"));
    HWND player = MakeSibling(CLASS_AUDIO_PLAYER);
    HWND later = MakeSibling(TEXT("LATER"));
    ASSERT_LT(Depth(later), Depth(player));
    ASSERT_TRUE(AwaitWorker());
    EXPECT_LT(Depth(player), Depth(later));
    EXPECT_EQ(GetWindowLongW(player, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(LaunchingTest, ASelectionDuringTheStartEndsTheWorkerBeforeItRaisesItsPlayer) {
    StartWithDisk();
    Key(KEY_AUDIO);
    Pump(0);
    // The worker has started its program and pauses before raising it.
    ASSERT_TRUE(AwaitStart("Lumbra.exe small"));
    HWND player = MakeSibling(CLASS_AUDIO_PLAYER, false);
    HWND later = MakeSibling(TEXT("LATER"));
    Key(KEY_VIDEO);
    Pump(0);
    ASSERT_TRUE(AwaitWorker());
    Pump(2000);
    EXPECT_LT(Depth(later), Depth(player)) << "the superseded worker raised its player";
    AwaitPrograms();
    EXPECT_EQ(Starts(), (std::vector<std::string>{"Lumbra.exe small", "Oskarn.exe 0"}));
}

TEST_F(LaunchingTest, ASelectionWhileTheWorkerWaitsMeansItsProgramNeverStarts) {
    StartWithDisk();
    HWND oldPlayer = MakeSibling(CLASS_VIDEO_PLAYER, false);
    Key(KEY_VIDEO);
    Pump(0);
    Pump(1500); // the worker looks three times
    Key(KEY_AUDIO);
    Pump(0);
    ASSERT_TRUE(AwaitWorker());
    DestroyWindow(oldPlayer);
    Settle(2000);
    AwaitPrograms();
    EXPECT_EQ(Starts(), std::vector<std::string>{"Lumbra.exe small"});
}

TEST_F(LaunchingTest, ChoosingAudioAgainBeforeItsPlayerShowsStartsNoSecondPlayer) {
    StartWithDisk();
    HoldPrograms();
    Key(KEY_AUDIO);
    Pump(0);
    ASSERT_TRUE(AwaitStart("Lumbra.exe small"));
    // The player runs but is slow to show its window, and audio is chosen again meanwhile, long
    // enough for any moment's grace to pass: the new worker waits for the process it started.
    Key(KEY_AUDIO);
    Pump(0);
    Settle(6000);
    EXPECT_EQ(Starts(), std::vector<std::string>{"Lumbra.exe small"});

    // Once the player ends by itself, the worker that waited for it starts it again.
    ReleasePrograms();
    ASSERT_TRUE(AwaitWorker());
    AwaitPrograms();
    EXPECT_EQ(Starts(), (std::vector<std::string>{"Lumbra.exe small", "Lumbra.exe small"}));
}

// Corvina's own closes of the players (the auxiliary input, the disk's removal) end a worker that
// waits for its running player first: else it would start the player again behind them.
struct OwnCloseCase {
    const char* name;
    bool auxInput; // else the disk's removal
    std::vector<std::string> starts;

    friend void PrintTo(const OwnCloseCase& c, std::ostream* out) { *out << c.name; }
};

class OwnCloseTest : public LaunchingTest, public testing::WithParamInterface<OwnCloseCase> {};

TEST_P(OwnCloseTest, StopsTheWorkerThatWaitsForThePlayer) {
    const OwnCloseCase& c = GetParam();
    StartWithDisk();
    MakeSibling(CLASS_AUDIO_PLAYER);
    Key(KEY_AUDIO); // a second choice of the player that runs: its worker waits
    Pump(1000);
    if (c.auxInput) {
        Key(KEY_AUX_ON);
    } else {
        Send(process->usbGetModeMessage, USB_STATE_REMOVED, USB_STATE_REMOVED);
    }
    Pump(0);
    ASSERT_TRUE(SiblingGot("LUMBRA WM_CLOSE"));
    ASSERT_EQ(FindWindowW(CLASS_AUDIO_PLAYER, NULL), nullptr);
    EXPECT_EQ(window->launchThread, INVALID_HANDLE_VALUE);
    Settle(2000);
    AwaitPrograms();
    EXPECT_EQ(Starts(), c.starts);
}

INSTANTIATE_TEST_SUITE_P(Closes, OwnCloseTest,
                         testing::Values(OwnCloseCase{"AuxInput", true, {"Dorvel.exe Y"}},
                                         OwnCloseCase{"DiskRemoval", false, {}}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(LaunchingTest, ChoosingVideoTwiceWhileWaitingStartsOnePlayer) {
    StartWithDisk();
    // The further video window holds the video player's start as its own class does.
    HWND video = MakeSibling(CLASS_VIDEO, false);
    Key(KEY_VIDEO);
    Pump(1000);
    Key(KEY_VIDEO);
    Pump(1000);
    EXPECT_TRUE(Starts().empty());
    DestroyWindow(video);
    ASSERT_TRUE(AwaitWorker());
    AwaitPrograms();
    EXPECT_EQ(Starts(), std::vector<std::string>{"Oskarn.exe 0"});
}

TEST_F(LaunchingTest, TheAuxInputWaitsForTheVideoPlayerAtMostTenSeconds) {
    StartWithDisk();
    MakeSibling(CLASS_VIDEO_PLAYER, false); // never closes
    const auto before = platform::clock::Now();
    Key(KEY_AUX_ON);
    EXPECT_EQ(platform::clock::Now() - before, AUX_CLOSE_WAIT_ROUNDS * AUX_CLOSE_WAIT_PAUSE);
    EXPECT_TRUE(window->auxActive);
    const auto sets = mcu->Sets();
    EXPECT_EQ(std::make_tuple(sets.back().parameter, int(sets.back().b1), int(sets.back().b2)),
              std::make_tuple(DWORD(MCU_PARAM_SETTING), 5, 1));
    Pump(0);
    EXPECT_TRUE(SiblingGot("OSKARN WM_CLOSE"));
    AwaitPrograms();
    EXPECT_EQ(Starts(), std::vector<std::string>{"Dorvel.exe Y"});
}

TEST_F(LaunchingTest, ARunningAuxInputIsBroughtToTheFront) {
    Start();
    HWND aux = MakeSibling(CLASS_AUX_INPUT);
    mcu->ClearSets();
    Key(KEY_AUX_ON);
    EXPECT_TRUE(window->auxActive);
    EXPECT_EQ(Depth(aux), 0u);
    EXPECT_TRUE(mcu->Sets().empty());
    AwaitPrograms();
    EXPECT_TRUE(Starts().empty());
    // Leaving it without a kind shown: no source.
    Key(KEY_AUX_OFF);
    EXPECT_FALSE(window->auxActive);
    EXPECT_EQ(mcu->ValuesSet(MCU_PARAM_SOURCE_MODE), std::vector<int>{SOURCE_NONE});
    EXPECT_FALSE(FileListVisible());
    // And once more: nothing is active, nothing changes.
    Key(KEY_AUX_OFF);
    EXPECT_EQ(mcu->ValuesSet(MCU_PARAM_SOURCE_MODE).size(), 1u);
}

TEST_F(LaunchingTest, LeavingTheAuxInputReturnsToTheKindShownBefore) {
    StartWithDisk();
    MakeSibling(CLASS_AUX_INPUT);
    Key(KEY_PHOTO);
    Pump(0);
    ASSERT_TRUE(AwaitWorker());
    Key(KEY_AUX_ON);
    Send(WM_BROWSER_HIDE, 0, 0);
    mcu->ClearSets();
    Key(KEY_AUX_OFF);
    EXPECT_FALSE(window->auxActive);
    EXPECT_EQ(window->currentKind, KIND_INDEX_PHOTO);
    EXPECT_EQ(mcu->ValuesSet(MCU_PARAM_SOURCE_MODE), std::vector<int>{SOURCE_PHOTO});
    EXPECT_TRUE(IsWindowVisible(window->hwnd));
    EXPECT_EQ(ButtonState(MEDIA_KIND_PHOTO), Selected);
    EXPECT_TRUE(FileListVisible());
    ASSERT_TRUE(AwaitWorker());

    // From settings, only the source mode goes back.
    Tap(105, 375);
    ASSERT_TRUE(AwaitWorker());
    Key(KEY_AUX_ON);
    mcu->ClearSets();
    Key(KEY_AUX_OFF);
    EXPECT_EQ(window->currentKind, KIND_INDEX_SETTINGS);
    EXPECT_EQ(mcu->ValuesSet(MCU_PARAM_SOURCE_MODE), std::vector<int>{SOURCE_SETTINGS});
}

TEST_F(LaunchingTest, ClosingAsksEveryProgramToCloseAndEndsTheLoop) {
    StartWithDisk();
    HWND video = NULL;
    for (const WCHAR* name : {CLASS_AUDIO_PLAYER, CLASS_VIDEO_PLAYER, CLASS_PHOTO_VIEWER,
                              CLASS_SETTINGS, CLASS_AUX_INPUT}) {
        HWND sibling = MakeSibling(name, false);
        video = name == CLASS_VIDEO_PLAYER ? sibling : video;
    }
    Key(KEY_VIDEO); // its worker waits for the video player, which holds on
    Pump(1000);
    ClearSiblingMessages();

    PostMessageW(window->hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(platform::ui::PumpFor(0).quit);
    EXPECT_EQ(window->hwnd, nullptr);
    EXPECT_EQ(window->launchThread, INVALID_HANDLE_VALUE);
    EXPECT_EQ(window->fileList, nullptr);
    EXPECT_EQ(window->mediaButtons, nullptr);
    EXPECT_EQ(SiblingMessages(),
              (std::vector<std::string>{"LUMBRA WM_CLOSE", "OSKARN WM_CLOSE", "TAVRIN WM_CLOSE",
                                        "QUENMAR WM_CLOSE", "DORVEL WM_CLOSE"}));
    DestroyWindow(video);
    Settle(2000);
    AwaitPrograms();
    EXPECT_TRUE(Starts().empty()) << "no video player after the end";
}

} // namespace
} // namespace mainwindow_testing
