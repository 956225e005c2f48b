// The main window's start-up: what it tells the microcontroller, the disk probe's outcome, the
// volume, and the resume of the last source after a power cycle.
#include "main_window_fixture.h"

#include "shared/headunit_interface.h"

namespace mainwindow_testing {
namespace {

using StartUpTest = MainWindowTest;

// Button centres.
constexpr POINT kAudioButton = {105, 215};
constexpr POINT kSettingsButton = {105, 375};

TEST_F(StartUpTest, AnnouncesTheStartAndRelaysTwoSettings) {
    // Setting.dat: three pairs, 4 = 1 and 6 = 9.
    root.WriteFile("\\Programs\\Setting.dat", std::string("\x03\x04\x01\x06\x09\x02\x01", 7));
    // With the disk in, the start-up probe succeeds, so usbPresent is expected true below.
    InsertDisk();
    Start();
    const auto sets = mcu->Sets();
    ASSERT_GE(sets.size(), 6u);
    // Only the first six requests are compared, in order. Setting 4's value 1 goes out as
    // parameter 35 with first byte 2, and setting 6's value 9 as parameter 35 with first byte 3.
    // The file's third pair, 2 = 1, appears in none of these six.
    const std::vector<std::tuple<DWORD, int, int>> expected = {{0, 0, 0},  {1, 239, 0}, {21, 0, 0},
                                                               {35, 2, 1}, {35, 3, 9},  {5, 32, 0}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(std::make_tuple(sets[i].parameter, int(sets[i].b1), int(sets[i].b2)), expected[i])
            << "request " << i;
    }
    EXPECT_TRUE(window->usbPresent);
    // Even with a disk present, the start-up leaves currentKind at -1, so no kind is chosen yet.
    EXPECT_EQ(window->currentKind, -1);
    EXPECT_FALSE(FileListVisible()) << "the list is made hidden";
    EXPECT_EQ(window->fileList->hwndParent, window->hwnd);
}

TEST_F(StartUpTest, WithoutADiskOnlySettingsWorksAndNoUsbDeviceBlinks) {
    Start();
    EXPECT_FALSE(window->usbPresent);
    for (int id : {MEDIA_KIND_VIDEO, MEDIA_KIND_AUDIO, MEDIA_KIND_PHOTO}) {
        EXPECT_EQ(ButtonState(id), Disabled) << id;
    }
    EXPECT_EQ(ButtonState(MEDIA_KIND_SETTINGS), Normal);
    EXPECT_EQ(std::u16string(window->statusLabel.text), u"No USB Device");
    // Pump(0) runs what is already due; after that, each 1000 ms turns the status label over.
    Pump(0);
    EXPECT_TRUE(window->statusLabel.visible);
    Pump(1000);
    EXPECT_FALSE(window->statusLabel.visible);
    Pump(1000);
    EXPECT_TRUE(window->statusLabel.visible);

    // Clearing here keeps the start-up's own requests out of the counts taken after the taps.
    mcu->ClearSets();
    Tap(kAudioButton.x, kAudioButton.y);
    Pump(500);
    EXPECT_TRUE(mcu->ValuesSet(MCU_PARAM_SOURCE_MODE).empty()) << "a disabled button posts nothing";

    Tap(kSettingsButton.x, kSettingsButton.y);
    Pump(500);
    EXPECT_EQ(mcu->ValuesSet(MCU_PARAM_SOURCE_MODE), std::vector<int>{SOURCE_SETTINGS});
    // The settings tap starts the launch worker, so the test waits first for the worker and then
    // for its program to end; only then is that program's start line in the log.
    ASSERT_TRUE(AwaitWorker());
    AwaitPrograms();
    EXPECT_EQ(Starts(), std::vector<std::string>{"Quenmar.exe N 0"});
}

// status is the label text expected after start-up; an empty string means the label is not shown
// at all.
struct VolumeCase {
    int volume; // -1: the volume cannot be read
    bool disk;
    const char16_t* status;

    friend void PrintTo(const VolumeCase& c, std::ostream* out) {
        *out << "volume " << c.volume << (c.disk ? ", a disk" : ", no disk");
    }
};

class StartUpVolumeTest : public MainWindowTest, public testing::WithParamInterface<VolumeCase> {};

TEST_P(StartUpVolumeTest, AMutedVolumeBlinksUntilAMissingDiskTakesItsPlace) {
    const VolumeCase& c = GetParam();
    // Breaking the double makes the volume read fail, which is how the unreadable case is made.
    if (c.volume < 0) {
        mcu->Break();
    } else {
        mcu->Answer(MCU_PARAM_VOLUME, BYTE(c.volume));
    }
    if (c.disk) {
        InsertDisk();
    }
    Start();
    EXPECT_EQ(std::u16string(window->statusLabel.text), c.status);
    // The label is visible exactly when some text is expected.
    EXPECT_EQ(window->statusLabel.visible, c.status[0] != 0);
    if (c.status[0] == 0) {
        return;
    }
    // It blinks from the start: every period turns it over (the start-up's pauses set the phase).
    Pump(0);
    // Starting from the visibility after Pump(0), each of three BLINK_PERIOD steps must flip it.
    BOOL shown = window->statusLabel.visible;
    for (int tick = 1; tick <= 3; ++tick) {
        Pump(BLINK_PERIOD);
        EXPECT_NE(window->statusLabel.visible, shown) << "tick " << tick;
        shown = window->statusLabel.visible;
    }
}

// Volumes 0 and 240 both count as muted and show "Vol.0", but without a disk "No USB Device" takes
// the label instead; volume 20 or an unreadable volume leaves it empty.
INSTANTIATE_TEST_SUITE_P(Volumes, StartUpVolumeTest,
                         testing::Values(VolumeCase{0, true, u"Vol.0"},
                                         VolumeCase{240, true, u"Vol.0"},
                                         VolumeCase{0, false, u"No USB Device"},
                                         VolumeCase{240, false, u"No USB Device"},
                                         VolumeCase{20, true, u""},
                                         // a volume that cannot be read is taken as not muted
                                         VolumeCase{-1, true, u""}));

struct ResumeCase {
    BYTE sourceMode;
    bool disk;
    int queued;      // the WM_COMMAND waiting in the queue, 0 for none
    int selected;    // the button selected at once, 0 for none
    bool sourceNone; // the start-up sets source mode 32

    friend void PrintTo(const ResumeCase& c, std::ostream* out) {
        *out << "source mode " << int(c.sourceMode) << (c.disk ? ", a disk" : ", no disk");
    }
};

class StartUpResumeTest : public MainWindowTest, public testing::WithParamInterface<ResumeCase> {};

TEST_P(StartUpResumeTest, AfterAPowerCycleTheLastSourceIsTakenUpBeforeTheFirstPaint) {
    const ResumeCase& c = GetParam();
    // ACC.txt is the marker of a power cycle, and LastInfo.ini names the last audio file.
    root.WriteFile("\\Programs\\ACC.txt", "");
    root.WriteFile("\\Programs\\LastInfo.ini", "[AUDIO]\r\nFileName=\\USBDisk\\a.mp3\r\n");
    mcu->Answer(MCU_PARAM_SOURCE_MODE, c.sourceMode);
    if (c.disk) {
        InsertDisk();
    }
    Start();
    EXPECT_FALSE(root.Exists("\\Programs\\ACC.txt")) << "the marker is used up";
    EXPECT_TRUE(root.Exists("\\Programs\\LastInfo.ini")) << "the last files are kept";

    MSG queued{};
    // PM_NOREMOVE looks at the WM_COMMAND the resume posted without taking it, so the choice is
    // seen before the loop would carry it out; its wParam is the button id.
    const BOOL any = PeekMessageW(&queued, window->hwnd, WM_COMMAND, WM_COMMAND, PM_NOREMOVE);
    EXPECT_EQ(any ? int(queued.wParam) : 0, c.queued);
    for (int id = MEDIA_KIND_AUDIO; id <= MEDIA_KIND_SETTINGS; ++id) {
        EXPECT_EQ(ButtonState(id) == Selected, id == c.selected) << id;
    }
    // Source mode SOURCE_NONE is sent exactly in the cases flagged sourceNone.
    EXPECT_EQ(mcu->ValuesSet(MCU_PARAM_SOURCE_MODE) == std::vector<int>{SOURCE_NONE}, c.sourceNone);
}

// Audio without a disk neither queues nor selects anything; aux input queues ID_AUX but selects no
// button; SOURCE_NONE and 0 both make the start-up send SOURCE_NONE.
INSTANTIATE_TEST_SUITE_P(
    SourceModes, StartUpResumeTest,
    testing::Values(ResumeCase{SOURCE_AUDIO, true, MEDIA_KIND_AUDIO, MEDIA_KIND_AUDIO, false},
                    ResumeCase{SOURCE_VIDEO, true, MEDIA_KIND_VIDEO, MEDIA_KIND_VIDEO, false},
                    ResumeCase{SOURCE_PHOTO, true, MEDIA_KIND_PHOTO, MEDIA_KIND_PHOTO, false},
                    ResumeCase{SOURCE_AUDIO, false, 0, 0, false},
                    ResumeCase{SOURCE_SETTINGS, false, MEDIA_KIND_SETTINGS, MEDIA_KIND_SETTINGS,
                               false},
                    ResumeCase{SOURCE_AUX_INPUT, true, ID_AUX, 0, false},
                    ResumeCase{SOURCE_NONE, true, 0, 0, true}, ResumeCase{0, true, 0, 0, true}));

TEST_F(StartUpTest, ADiskReportedDuringTheProbeKeepsTheResume) {
    root.WriteFile("\\Programs\\ACC.txt", "");
    root.WriteFile("\\Programs\\LastInfo.ini", "[AUDIO]\r\nFileName=\\USBDisk\\a.mp3\r\n");
    mcu->Answer(MCU_PARAM_SOURCE_MODE, SOURCE_AUDIO);
    // The disk comes while the start-up probes for it, and the head unit's report of it waits in
    // the queue ahead of the audio choice that the resume posts.
    mcu->OnGet(MCU_PARAM_VOLUME, [this] {
        InsertDisk();
        PostMessageW(FindWindowW(CLASS_CORVINA, NULL), process->usbGetModeMessage,
                     USB_STATE_INSERTED, USB_STATE_INSERTED);
    });
    Start();
    // Pump(0) handles the queued messages in order: the disk report first, then the audio choice.
    Pump(0);
    EXPECT_TRUE(root.Exists("\\Programs\\LastInfo.ini")) << "the last files were forgotten";
    EXPECT_FALSE(TheFileList().Saw("OnDiskInserted")) << "the disk was taken for a new one";
    EXPECT_EQ(window->currentKind, KIND_INDEX_AUDIO);
}

TEST_F(StartUpTest, WithoutTheMarkerTheLastFilesAreForgotten) {
    // Without ACC.txt, LastInfo.ini is deleted, SOURCE_NONE is sent and no WM_COMMAND is queued.
    root.WriteFile("\\Programs\\LastInfo.ini", "[AUDIO]\r\nFileName=\\USBDisk\\a.mp3\r\n");
    mcu->Answer(MCU_PARAM_SOURCE_MODE, SOURCE_AUDIO);
    InsertDisk();
    Start();
    EXPECT_FALSE(root.Exists("\\Programs\\LastInfo.ini"));
    EXPECT_EQ(mcu->ValuesSet(MCU_PARAM_SOURCE_MODE), std::vector<int>{SOURCE_NONE});
    MSG queued{};
    EXPECT_FALSE(PeekMessageW(&queued, window->hwnd, WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
}

} // namespace
} // namespace mainwindow_testing
