// The main window's handlers on the virtual clock: the head unit's keys, busy periods and their
// watchdog, the disk going away, the volume texts, relayed settings, the service exit, requests
// to show the browser, and the players' reports.
#include "main_window_fixture.h"

#include <filesystem>

#include "corvina/app/busy_flag.h"
#include "platform/ui_test.h"
#include "shared/headunit_interface.h"

namespace mainwindow_testing {
namespace {

using namespace std::string_literals;

// Adds helpers for entering audio browsing, reading the latest source mode and sending WM_COPYDATA
// reports to the fixture's started window.
class EventsTest : public MainWindowTest {
protected:
    // A started main window over a disk, with audio chosen: the list is shown.
    void StartBrowsingAudio() {
        InsertDisk();
        Start();
        Key(KEY_AUDIO);
        Pump(0);
        ASSERT_TRUE(FileListVisible());
        // Lets the audio launch worker finish, so none of its work lands inside the test's own
        // steps.
        ASSERT_TRUE(AwaitWorker());
        // Both records are cleared, so later checks see only what the test itself causes.
        mcu->ClearSets();
        TheFileList().Clear();
    }

    // Returns -1 when no source mode was set since the last ClearSets; otherwise it returns b1 of
    // the latest set.
    int LastSourceMode() {
        const auto modes = mcu->ValuesSet(MCU_PARAM_SOURCE_MODE);
        return modes.empty() ? -1 : modes.back();
    }

    // The claimed byte count is passed apart from the buffer, so a report can claim fewer bytes
    // than it carries. An empty buffer is passed as a null pointer. The vector lives until the
    // synchronous send returns.
    LRESULT SendReport(ULONG_PTR code, WPARAM wParam, std::vector<BYTE> bytes, DWORD count) {
        COPYDATASTRUCT data{code, count, bytes.empty() ? nullptr : bytes.data()};
        return Send(WM_COPYDATA, wParam, LPARAM(&data));
    }
};

// Writes each UTF-16 unit low byte first, so u"ab" gives 61 00 62 00, which is two bytes per unit.
std::vector<BYTE> Units(const std::u16string& text) {
    std::vector<BYTE> bytes;
    for (char16_t unit : text) {
        bytes.push_back(BYTE(unit & 0xFF));
        bytes.push_back(BYTE(unit >> 8));
    }
    return bytes;
}

// From the start the mode key steps video, audio, photo, settings and back to video. The second
// column is the expected kind index, and the button id is MEDIA_KIND_AUDIO plus that index.
TEST_F(EventsTest, TheModeKeyStepsThroughTheKinds) {
    InsertDisk();
    Start();
    const int expected[][2] = {{SOURCE_VIDEO, 1},
                               {SOURCE_AUDIO, 0},
                               {SOURCE_PHOTO, 2},
                               {SOURCE_SETTINGS, 3},
                               {SOURCE_VIDEO, 1}};
    for (const auto& step : expected) {
        Key(KEY_MODE);
        Pump(0);
        EXPECT_EQ(LastSourceMode(), step[0]);
        EXPECT_EQ(window->currentKind, step[1]);
        EXPECT_EQ(ButtonState(MEDIA_KIND_AUDIO + step[1]), Selected);
    }
}

TEST_F(EventsTest, WithoutADiskTheModeKeyChoosesSettingsAndTheMediaKeysNothing) {
    Start();
    for (int key : {KEY_AUDIO, KEY_VIDEO, KEY_PHOTO}) {
        Key(key);
        Pump(0);
    }
    // Start's SOURCE_NONE stays the only set value: no media key sets a source without a disk.
    EXPECT_EQ(mcu->ValuesSet(MCU_PARAM_SOURCE_MODE), std::vector<int>{SOURCE_NONE})
        << "the start's";
    Key(KEY_MODE);
    Pump(0);
    EXPECT_EQ(LastSourceMode(), SOURCE_SETTINGS);
}

TEST_F(EventsTest, KeysWaitWhileTheWindowIsHiddenBusyOrBehindTheAuxInput) {
    StartBrowsingAudio();
    auto refused = [&](const char* why) {
        SCOPED_TRACE(why);
        for (int key : {KEY_MODE, KEY_NEXT, KEY_ENTER, KEY_VIDEO}) {
            Key(key);
            Pump(0);
        }
        // -1 means no source mode was set after StartBrowsingAudio cleared the sets.
        EXPECT_EQ(LastSourceMode(), -1);
        EXPECT_TRUE(TheFileList().calls.empty());
    };

    // The global flag is set directly, without a busy message.
    BusyFlag = TRUE;
    refused("busy");
    BusyFlag = FALSE;

    Send(WM_BROWSER_HIDE, 0, 0);
    ASSERT_FALSE(IsWindowVisible(window->hwnd));
    refused("hidden");
    // The auxiliary-input keys still work: '.' starts the program.
    Key(KEY_AUX_ON);
    EXPECT_TRUE(window->auxActive);
    // A show request with switch 0 brings the window back without choosing a kind.
    Send(WM_BROWSER_SHOW, BROWSER_SHOW_AUDIO, 0);
    ASSERT_TRUE(IsWindowVisible(window->hwnd));
    refused("behind the auxiliary input");
    // '/' leaves it again: back to audio.
    Key(KEY_AUX_OFF);
    EXPECT_FALSE(window->auxActive);
    EXPECT_EQ(LastSourceMode(), SOURCE_AUDIO);
    ASSERT_TRUE(AwaitWorker());
    AwaitPrograms();
    // The log lists the aux program from KEY_AUX_ON and the audio player twice: once from
    // StartBrowsingAudio and once from going back to audio. Sorting removes the dependence on
    // which process wrote first.
    auto starts = Starts();
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts,
              (std::vector<std::string>{"Dorvel.exe Y", "Lumbra.exe small", "Lumbra.exe small"}));
}

TEST_F(EventsTest, ListKeysGoToTheShownListAndStopItsDwell) {
    StartBrowsingAudio();
    // KEY_PREVIOUS through KEY_ENTER inclusive reach the list unchanged, as HandleNavigationKey 8
    // to 12.
    for (int key = KEY_PREVIOUS; key <= KEY_ENTER; ++key) {
        Key(key);
    }
    EXPECT_EQ(TheFileList().calls,
              (std::vector<std::string>{"HandleNavigationKey 8", "HandleNavigationKey 9",
                                        "HandleNavigationKey 10", "HandleNavigationKey 11",
                                        "HandleNavigationKey 12"}));

    // Every key but ';' stops the list's dwell timer.
    HWND list = window->fileList->hwnd;
    // 99 is an arbitrary other key. Only for KEY_NO_ACTION does the timer survive to fire after
    // the 1000 ms pump.
    for (int key : {int(KEY_NO_ACTION), 99}) {
        TheFileList().Clear();
        SetTimer(list, TIMER_DWELL, 1000, NULL);
        Key(key);
        Pump(1000);
        EXPECT_EQ(TheFileList().Saw("timer 2010"), key == KEY_NO_ACTION) << key;
    }

    // A hidden list takes no keys.
    Send(WM_USB_STATE, USB_STATE_REMOVED, USB_STATE_REMOVED);
    TheFileList().Clear();
    Key(KEY_NEXT);
    EXPECT_TRUE(TheFileList().calls.empty());
}

TEST_F(EventsTest, AnAuxRequestWhileBusyWaitsForTheBusyPeriodsEnd) {
    InsertDisk();
    Start();
    Send(WM_FILELIST_BUSY, 1, 0);
    EXPECT_TRUE(BusyFlag);
    Key(KEY_AUX_ON);
    // The request is only noted while busy. It is carried out when the busy period ends.
    EXPECT_TRUE(window->pendingAux);
    EXPECT_FALSE(window->auxActive);

    // The pen is refused too while busy.
    Tap(105, 135);
    // The set list still holds just the SOURCE_NONE from Start.
    EXPECT_EQ(mcu->ValuesSet(MCU_PARAM_SOURCE_MODE).size(), 1u) << "only the start-up's";

    Send(WM_FILELIST_BUSY, 0, 0);
    EXPECT_FALSE(BusyFlag);
    EXPECT_FALSE(window->pendingAux);
    EXPECT_TRUE(window->auxActive);
    const auto sets = mcu->Sets();
    ASSERT_FALSE(sets.empty());
    // Ending the busy period runs the noted request. The last set is MCU_PARAM_SETTING with 5 and
    // 1, the same set a relayed setting 5 = 1 makes.
    EXPECT_EQ(std::make_tuple(sets.back().parameter, int(sets.back().b1), int(sets.back().b2)),
              std::make_tuple(DWORD(MCU_PARAM_SETTING), 5, 1));
    AwaitPrograms();
    EXPECT_EQ(Starts(), std::vector<std::string>{"Dorvel.exe Y"});
}

TEST_F(EventsTest, ABusyPeriodOfTwentySecondsPutsUpTheNoticeAndTheRestartFollows) {
    InsertDisk();
    Start();
    Send(WM_FILELIST_BUSY, 1, 0);
    EXPECT_EQ(std::u16string(window->infoLabel.text), u"Reading USB");
    // One millisecond short of the watchdog period shows no notice; the next millisecond shows it.
    Pump(BUSY_WATCHDOG_PERIOD - 1);
    EXPECT_EQ(FindWindowW(TEXT("MSGBOX"), NULL), nullptr);
    Pump(1);
    HWND notice = FindWindowW(TEXT("MSGBOX"), NULL);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(IsWindowVisible(notice));
    // The restart comes 2000 ms after the notice, not 1999.
    Pump(1999);
    EXPECT_TRUE(mcu->ValuesSet(MCU_PARAM_RESTART).empty());
    Pump(1);
    EXPECT_EQ(mcu->ValuesSet(MCU_PARAM_RESTART), std::vector<int>{0});
}

TEST_F(EventsTest, ABusyPeriodThatEndsInTimeLeavesNoNotice) {
    InsertDisk();
    Start();
    Send(WM_FILELIST_BUSY, 1, 0);
    Pump(10000);
    // The end is handled during the next pump, 10 s into the period, well before the watchdog.
    PostMessageW(window->hwnd, WM_FILELIST_BUSY, 0, 0);
    Pump(30000);
    EXPECT_EQ(FindWindowW(TEXT("MSGBOX"), NULL), nullptr);
    EXPECT_TRUE(mcu->ValuesSet(MCU_PARAM_RESTART).empty());
    EXPECT_EQ(window->infoLabel.text[0], 0);

    // Another program's report of a read error puts the notice up at once.
    Send(WM_FILELIST_BUSY, 1, 0);
    Send(WM_USB_READ_ERROR, 0, 0);
    EXPECT_NE(FindWindowW(TEXT("MSGBOX"), NULL), nullptr);
    Pump(30000);
    // The read error's own path sends exactly one restart. A watchdog left running would add a
    // second.
    EXPECT_EQ(mcu->ValuesSet(MCU_PARAM_RESTART).size(), 1u) << "the watchdog was stopped";
}

TEST_F(EventsTest, ADiskRemovalEndsTheBusyPeriodWithItsWatchdog) {
    InsertDisk();
    Start();
    Send(WM_FILELIST_BUSY, 1, 0); // from another program: no end of it follows
    Pump(1000);
    Send(WM_USB_STATE, USB_STATE_REMOVED, USB_STATE_REMOVED);
    // The removal clears the flag even though the period's owner never ends it.
    EXPECT_FALSE(BusyFlag);
    Pump(30000);
    EXPECT_EQ(FindWindowW(TEXT("MSGBOX"), NULL), nullptr);
    EXPECT_TRUE(mcu->ValuesSet(MCU_PARAM_RESTART).empty());
}

// The parameter says whether the aux input is in front when the disk goes.
class DiskRemovalTest : public EventsTest, public testing::WithParamInterface<bool> {};

TEST_P(DiskRemovalTest, ClosesThePlayersAndDisablesTheKinds) {
    const bool auxInFront = GetParam();
    StartBrowsingAudio();
    for (const WCHAR* name : {CLASS_AUDIO_PLAYER, CLASS_VIDEO_PLAYER, CLASS_PHOTO_VIEWER,
                              CLASS_SETTINGS, CLASS_AUX_INPUT}) {
        MakeSibling(name);
    }
    Send(WM_BROWSER_HIDE, 0, 0);
    if (auxInFront) {
        Key(KEY_AUX_ON); // the auxiliary-input program runs: brought to the front
        ASSERT_TRUE(window->auxActive);
    }
    // The flag is raised so the removal can be seen clearing it.
    BusyFlag = TRUE;
    // The directory is removed on the host side, so the disk is really gone when the removal
    // arrives.
    std::filesystem::remove_all(root.HostOf("\\USBDisk"));
    Send(process->usbGetModeMessage, USB_STATE_REMOVED, USB_STATE_REMOVED);
    Pump(0);

    EXPECT_FALSE(BusyFlag);
    EXPECT_FALSE(window->usbPresent);
    EXPECT_EQ(window->currentKind, -1);
    EXPECT_TRUE(TheFileList().Saw("OnDiskRemoved"));
    for (int id : {MEDIA_KIND_VIDEO, MEDIA_KIND_AUDIO, MEDIA_KIND_PHOTO}) {
        EXPECT_EQ(ButtonState(id), Disabled) << id;
    }
    EXPECT_EQ(window->mediaButtons->selected, -1);
    EXPECT_EQ(std::u16string(window->statusLabel.text), u"No USB Device");
    for (const char* name : {"LUMBRA", "OSKARN", "TAVRIN", "QUENMAR"}) {
        EXPECT_TRUE(SiblingGot(std::string(name) + " WM_CLOSE")) << name;
    }
    // The aux input program is left running, but every media and settings program is closed.
    EXPECT_FALSE(SiblingGot("DORVEL WM_CLOSE"));
    // Behind the auxiliary input the list and the window stay as they were.
    EXPECT_EQ((GetWindowLongW(window->fileList->hwnd, GWL_STYLE) & WS_VISIBLE) != 0, auxInFront);
    EXPECT_EQ(window->windowRegion != NULL, auxInFront);
    EXPECT_EQ(IsWindowVisible(window->hwnd), !auxInFront);

    // A second removal, and a half insertion, change nothing.
    TheFileList().Clear();
    Send(WM_USB_STATE, USB_STATE_REMOVED, USB_STATE_REMOVED);
    Send(WM_USB_STATE, 1, 0);
    EXPECT_TRUE(TheFileList().calls.empty());
}

// Runs the removal test twice: without and with the aux input in front.
INSTANTIATE_TEST_SUITE_P(AuxInFront, DiskRemovalTest, testing::Bool());

TEST_F(EventsTest, ACommandAfterTheDiskVanishedTurnsIntoItsRemoval) {
    StartBrowsingAudio();
    // The disk vanishes without a removal message. The next command must notice it before starting
    // any program.
    std::filesystem::remove_all(root.HostOf("\\USBDisk"));
    Key(KEY_VIDEO);
    Pump(0);
    EXPECT_FALSE(window->usbPresent);
    EXPECT_EQ(LastSourceMode(), -1) << "no program is started";
    EXPECT_FALSE(FileListVisible());
}

TEST_F(EventsTest, VolumeReportsShowTheirTexts) {
    // With this settings file the volume shows as "Fixed Vol.". The file written below differs
    // only in its last byte and gives plain "Vol.".
    root.WriteFile("\\Programs\\Setting.dat", std::string("\x01\x04\x01", 3));
    Start(); // no disk: "No USB Device" blinks
    Report(MCU_PARAM_VOLUME, 25);
    EXPECT_EQ(std::u16string(window->infoLabel.text), u"Fixed Vol.25");
    // A volume text stops the "No USB Device" blinking, and the blinking stays off after the text
    // expires.
    EXPECT_FALSE(window->statusLabel.visible);
    Pump(INFO_SHOW_TIME - 1);
    EXPECT_EQ(std::u16string(window->infoLabel.text), u"Fixed Vol.25");
    Pump(1);
    EXPECT_EQ(window->infoLabel.text[0], 0);
    Pump(3000);
    EXPECT_FALSE(window->statusLabel.visible) << "the blinking stays stopped";

    root.WriteFile("\\Programs\\Setting.dat", std::string("\x01\x04\x00", 3));
    process->deviceSettings.Load();
    Report(MCU_PARAM_VOLUME, 50);
    EXPECT_EQ(std::u16string(window->infoLabel.text), u"Vol.50");

    // 0 and 240 both count as muted: the info text clears and the status label shows "Vol.0" until
    // VOLUME_UNMUTED.
    for (int muted : {0, 240}) {
        Report(MCU_PARAM_VOLUME, 7);
        Report(MCU_PARAM_VOLUME, muted);
        EXPECT_EQ(window->infoLabel.text[0], 0) << muted;
        EXPECT_EQ(std::u16string(window->statusLabel.text), u"Vol.0");
        EXPECT_TRUE(window->statusLabel.visible);
    }
    Report(MCU_PARAM_VOLUME, VOLUME_UNMUTED);
    EXPECT_FALSE(window->statusLabel.visible);

    // Values next to the accepted ones show nothing: 51 above 50, 238 and 241 beside 240, and -1.
    for (int ignored : {51, 238, 241, -1}) {
        Report(MCU_PARAM_VOLUME, ignored);
        EXPECT_EQ(window->infoLabel.text[0], 0) << ignored;
    }
}

TEST_F(EventsTest, ArgumentsAndThePowerCycleMarkerComeFromReports) {
    Start();
    Report(MCU_PARAM_SETTINGS_ARGUMENT, 4);
    Report(MCU_PARAM_VIEWER_ARGUMENT, 12);
    EXPECT_EQ(window->settingsArgument, 4);
    EXPECT_EQ(window->viewerArgument, 12);
    Report(MCU_PARAM_ACCESSORY_POWER, 1);
    // Any accessory power value other than ACCESSORY_POWER_OFF writes no marker file.
    EXPECT_FALSE(root.Exists("\\Programs\\ACC.txt"));
    Report(MCU_PARAM_ACCESSORY_POWER, ACCESSORY_POWER_OFF);
    EXPECT_TRUE(root.Exists("\\Programs\\ACC.txt"));
}

TEST_F(EventsTest, SettingChangesAreRelayed) {
    Start();
    mcu->ClearSets();
    // Parameter 41 is relayed with only the low byte of 0x1FF, so b1 is 0xFF.
    Send(WM_SETTING_CHANGED, 41, 0x1FF);
    root.WriteFile("\\Programs\\Setting.dat", std::string("\x01\x04\x01", 3));
    // Setting 5 is relayed as MCU_PARAM_SETTING with b1 5 and b2 taken from the low byte of 0x100,
    // which is 0. The settings file is also read again.
    Send(WM_SETTING_CHANGED, 5, 0x100);
    EXPECT_EQ(process->deviceSettings.setting4, 1) << "the settings file is read again";
    const auto sets = mcu->Sets();
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(std::make_tuple(sets[0].parameter, int(sets[0].b1)),
              std::make_tuple(DWORD(41), 0xFF));
    EXPECT_EQ(std::make_tuple(sets[1].parameter, int(sets[1].b1), int(sets[1].b2)),
              std::make_tuple(DWORD(MCU_PARAM_SETTING), 5, 0));

    Send(WM_SETTING_CHANGED, 5, 1);
    EXPECT_TRUE(window->auxActive) << "setting 5 = 1 brings up the auxiliary input";
}

TEST_F(EventsTest, TheServiceCornerEndsCorvinaOnlyWithTheMarker) {
    struct Case {
        bool marker;
        int x;
        int y;
        bool ends;
    };
    // The corner begins exactly at (700, 380): one pixel left or above does nothing, and without
    // EXIT.txt even an inside tap does nothing.
    const Case cases[] = {
        {true, 699, 450, false},
        {true, 750, 379, false},
        {false, 750, 450, false},
        {true, 700, 380, true},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << (c.marker ? " with" : " without"));
        if (c.marker) {
            root.WriteFile("\\EXIT.txt", "");
        } else {
            std::filesystem::remove(root.HostOf("\\EXIT.txt"));
        }
        // Taps and pumps through the platform directly, so the pump's quit flag can be read.
        platform::ui::Tap(c.x, c.y);
        const auto pumped = platform::ui::PumpFor(0);
        EXPECT_EQ(pumped.quit, c.ends);
        EXPECT_EQ(window->hwnd == NULL, c.ends);
    }
}

TEST_F(EventsTest, BrowserShowRequests) {
    struct Case {
        WPARAM kindCode;
        LPARAM switchTo;
        bool shown;
        int sourceMode; // -1: none set
        bool listShown;
    };
    // Switch 0 only shows the window. Switch 1 also chooses the kind, except for settings, which
    // sets its source and keeps the window hidden. The unknown code 7 shows the window and sets
    // nothing.
    const Case cases[] = {
        {BROWSER_SHOW_SETTINGS, 0, false, -1, false},
        {BROWSER_SHOW_AUDIO, 0, true, -1, false},
        {BROWSER_SHOW_AUDIO, 1, true, SOURCE_AUDIO, true},
        {BROWSER_SHOW_VIDEO, 1, true, SOURCE_VIDEO, true},
        {BROWSER_SHOW_PHOTO, 1, true, SOURCE_PHOTO, true},
        {BROWSER_SHOW_SETTINGS, 1, false, SOURCE_SETTINGS, false},
        {7, 1, true, -1, false},
    };
    InsertDisk();
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.kindCode << " switch " << c.switchTo);
        // Each case starts from a disk present, no kind chosen and the list hidden.
        Send(WM_USB_STATE, USB_STATE_REMOVED, USB_STATE_REMOVED); // back to no kind, list hidden
        Send(WM_USB_STATE, USB_STATE_INSERTED, USB_STATE_INSERTED);
        window->fileList->autoPlayPending = TRUE;
        Send(WM_BROWSER_HIDE, 0, 0);
        // Hiding the window drops a pending auto-play.
        EXPECT_FALSE(window->fileList->autoPlayPending);
        mcu->ClearSets();
        Send(WM_BROWSER_SHOW, c.kindCode, c.switchTo);
        EXPECT_EQ(IsWindowVisible(window->hwnd) != FALSE, c.shown);
        EXPECT_EQ(LastSourceMode(), c.sourceMode);
        EXPECT_EQ(FileListVisible() != FALSE, c.listShown);
        EXPECT_EQ(window->windowRegion != NULL, c.listShown);
        if (c.listShown) {
            EXPECT_EQ(ButtonState(c.sourceMode == SOURCE_AUDIO   ? MEDIA_KIND_AUDIO
                                  : c.sourceMode == SOURCE_VIDEO ? MEDIA_KIND_VIDEO
                                                                 : MEDIA_KIND_PHOTO),
                      Selected);
        }
        // The case's launch worker must end before the next case removes the disk.
        ASSERT_TRUE(AwaitWorker());
    }
}

TEST_F(EventsTest, AFailureReportInsideABusyPeriodLeavesThatPeriodAndItsWatchdog) {
    StartBrowsingAudio();
    Send(WM_FILELIST_BUSY, 1, 0); // from another program: no end of it follows
    Pump(1000);
    // 34 bytes are 17 units: the 16-character path plus its terminator.
    EXPECT_EQ(SendReport(COPYDATA_PLAYER_REPORT, PLAYER_REPORT_CANNOT_PLAY,
                         Units(u"\\USBDisk\\bad.mp3" + std::u16string(1, 0)), 34),
              TRUE);
    EXPECT_TRUE(BusyFlag);
    // The watchdog started 1000 ms before the report, so it is due BUSY_WATCHDOG_PERIOD - 1000 ms
    // after it.
    Pump(BUSY_WATCHDOG_PERIOD - 1000 - 1);
    EXPECT_EQ(FindWindowW(TEXT("MSGBOX"), NULL), nullptr);
    Pump(1);
    EXPECT_NE(FindWindowW(TEXT("MSGBOX"), NULL), nullptr);
}

TEST_F(EventsTest, APlayersFailureReportShowsTheNoticeAndGoesToTheList) {
    StartBrowsingAudio();
    window->fileList->autoPlayPending = TRUE;
    EXPECT_EQ(SendReport(COPYDATA_PLAYER_REPORT, PLAYER_REPORT_CANNOT_PLAY,
                         Units(u"\\USBDisk\\bad.mp3" + std::u16string(1, 0)), 34),
              TRUE);
    EXPECT_EQ(TheFileList().calls,
              std::vector<std::string>{"OnPlayerReportsFailure \\USBDisk\\bad.mp3 busy=1"});
    // The list is called with busy=1, and the flag is cleared again once the report is handled.
    EXPECT_FALSE(BusyFlag);
    EXPECT_FALSE(window->fileList->autoPlayPending);
    EXPECT_EQ(std::u16string(window->noticeLabel.text), u"Unsupported file format");
    Pump(NOTICE_SHOW_TIME - 1);
    EXPECT_NE(window->noticeLabel.text[0], 0);
    Pump(1);
    EXPECT_EQ(window->noticeLabel.text[0], 0);

    TheFileList().Clear();
    // The path is exactly 17 units, 34 bytes, without a terminator. The report code 3 is passed to
    // the list as its last argument. COPYDATA_PLAY_FILE is not taken, so the send returns FALSE.
    EXPECT_EQ(SendReport(COPYDATA_PLAYER_REPORT, 3, Units(u"\\USBDisk\\good.mp3"), 34), TRUE);
    EXPECT_EQ(SendReport(COPYDATA_PLAY_FILE, 0, Units(u"\\USBDisk\\good.mp3"), 34), FALSE);
    EXPECT_EQ(TheFileList().calls,
              std::vector<std::string>{"OnPlayerReportsFile \\USBDisk\\good.mp3 3"});
}

TEST_F(EventsTest, AReportIsReadNoFurtherThanItsByteCount) {
    StartBrowsingAudio();
    const std::u16string longPath = u"\\USBDisk\\" + std::u16string(300, u'x');
    struct Case {
        std::u16string units;
        DWORD count;
        const char* expected; // nullptr: ignored
    };
    // The expected text is 259 units: the 9-unit prefix and 250 x's.
    const std::string longExpected = "\\USBDisk\\" + std::string(259 - 9, 'x');
    // Counts of 0 and 1 hold no whole unit and are refused. An odd count like 7 keeps only 3 whole
    // units. The text ends at the count or at the first zero unit, whichever comes first.
    const Case cases[] = {
        {u"", 0, nullptr},
        {u"a", 1, nullptr},
        {u"abc", 6, "abc"},     // no terminator
        {u"abcd", 7, "abc"},    // an odd count takes the whole units
        {u"abcdef", 4, "ab"},   // the count is less than the text
        {u"ab\0cd"s, 10, "ab"}, // the first zero unit ends it
        {longPath, DWORD(longPath.size() * 2), longExpected.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count);
        TheFileList().Clear();
        // Exactly count bytes, so that a read beyond them is caught by the address sanitizer.
        std::vector<BYTE> bytes = Units(c.units);
        // The buffer is cut to the claimed count: "abcd" goes from 8 bytes to 7 and "abcdef" from
        // 12 to 4.
        bytes.resize(c.count);
        const LRESULT taken = SendReport(COPYDATA_PLAYER_REPORT, 0, bytes, c.count);
        if (c.expected == nullptr) {
            EXPECT_EQ(taken, FALSE);
            EXPECT_TRUE(TheFileList().calls.empty());
        } else {
            EXPECT_EQ(taken, TRUE);
            EXPECT_EQ(
                TheFileList().calls,
                std::vector<std::string>{std::string("OnPlayerReportsFile ") + c.expected + " 0"});
        }
    }
}

TEST_F(EventsTest, TheNextFolderWalkEndsWithTheListsAnswer) {
    struct Case {
        std::vector<int> answers;
        int calls;
    };
    // PlayNextFolder is called again while the answer is PLAY_NEXT_MOVED and stops at the first
    // other answer: the walk of MOVED, NOTHING_TO_PLAY takes two calls.
    const Case cases[] = {
        {{PLAY_NEXT_MOVED, PLAY_NEXT_MOVED, PLAY_NEXT_HANDED_OFF}, 3},
        {{PLAY_NEXT_MOVED, PLAY_NEXT_NOTHING_TO_PLAY, PLAY_NEXT_HANDED_OFF}, 2},
        {{PLAY_NEXT_HANDED_OFF}, 1},
        {{}, 1}, // the list answers that there is nothing to play
    };
    StartBrowsingAudio();
    for (const Case& c : cases) {
        TheFileList().Clear();
        TheFileList().playNextResults.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(Send(WM_PLAY_NEXT_FOLDER, 0, 0), 0);
        EXPECT_EQ(TheFileList().Count("PlayNextFolder"), c.calls);
        EXPECT_TRUE(BusyFlag) << "until the posted end of the busy period";
        // The busy period ends only after BUSY_END_PAUSE of the virtual clock.
        Pump(BUSY_END_PAUSE);
        EXPECT_FALSE(BusyFlag);
    }
}

} // namespace
} // namespace mainwindow_testing
