// The player stand-ins as windows, in one process on the virtual clock: hand-offs by WM_COPYDATA,
// the reports that reach "CORVINA", stepping, the next-folder request, the control message, the
// view on the screen and the log.
#include "sibling_fixture.h"

#include "fat_image.h"
#include "headunit/server/fat_image_mount.h"
#include "headunit/siblings/player_window.h"
#include "headunit/siblings/photo_viewer.h"
#include "headunit/siblings/video_player.h"
#include "shared/headunit_interface.h"
#include "shared/profile.h"

namespace siblings_test {
namespace {

using siblings::PlayerWindow;

// How long each file plays on the virtual clock before the player steps on; the tests pump in
// parts and multiples of it, e.g. 999 and then 1 to land exactly on the step.
constexpr DWORD kDuration = 1000;

// Every test starts with three non-empty clips and a playlist that lists them as a, b, c. A player
// handed b therefore steps to c and then reaches the end of the list. The streaming test
// overwrites this playlist with paths on a mounted image.
class PlayerWindowTest : public SiblingTest {
protected:
    void SetUp() override {
        SiblingTest::SetUp();
        for (const char* name : {"a.avi", "b.avi", "c.avi"}) {
            root.WriteFile(std::string("\\USBDisk\\Clips\\") + name, "frames");
        }
        WritePlaylist(
            {u"\\USBDisk\\Clips\\a.avi", u"\\USBDisk\\Clips\\b.avi", u"\\USBDisk\\Clips\\c.avi"});
    }
};

// Handed B.avi, the player reports b.avi, the spelling in the playlist. At 1000 ms it steps to c.
// When c ends, it posts one next-folder request and then stays quiet.
TEST_F(PlayerWindowTest, PlaysAHandedFileReportsItStepsAndAsksForTheNextFolder) {
    FakeCorvina corvina;
    PlayerWindow player(siblings::kVideoPlayerKind, u"7", kDuration);
    ASSERT_NE(player.Create(), nullptr);

    EXPECT_EQ(SendPlayFile(player.Handle(), u"\\USBDisk\\Clips\\B.avi", HANDOFF_ENTER), TRUE);
    EXPECT_TRUE(corvina.Reports(PLAYER_REPORT_PLAYING).empty()); // played once the sender goes on
    Pump(0);
    EXPECT_EQ(corvina.Reports(PLAYER_REPORT_PLAYING),
              std::vector<std::u16string>{u"\\USBDisk\\Clips\\b.avi"});

    // 999 ms into b nothing changes; the next 1 ms reaches kDuration and the player reports c.
    Pump(kDuration - 1);
    EXPECT_EQ(corvina.Reports(PLAYER_REPORT_PLAYING).size(), 1u);
    Pump(1);
    EXPECT_EQ(
        corvina.Reports(PLAYER_REPORT_PLAYING),
        (std::vector<std::u16string>{u"\\USBDisk\\Clips\\b.avi", u"\\USBDisk\\Clips\\c.avi"}));
    EXPECT_TRUE(corvina.Of(WM_PLAY_NEXT_FOLDER).empty());
    // c is the last playlist entry, so when its kDuration runs out the player asks CORVINA for the
    // next folder; ten more durations bring no second request.
    Pump(kDuration);
    EXPECT_EQ(corvina.Of(WM_PLAY_NEXT_FOLDER).size(), 1u);
    Pump(10 * kDuration);
    EXPECT_EQ(corvina.Of(WM_PLAY_NEXT_FOLDER).size(), 1u);
    EXPECT_TRUE(corvina.Reports(PLAYER_REPORT_CANNOT_PLAY).empty());

    // Posted only so that its receipt shows in the log below.
    PostMessageW(player.Handle(), WM_SOURCE_CHANGING, 0, 0);
    Pump(0);
    EXPECT_TRUE(LogHas("OSKARN", "start command line \"7\""));
    // The received line keeps the handed spelling B.avi and the record's full 520 bytes, while the
    // sent report uses the playlist's c.avi; result=1 is FakeCorvina's TRUE answer.
    EXPECT_TRUE(LogHas(
        "OSKARN",
        "received WM_COPYDATA wParam=2 code=10024 bytes=520 path=\"\\USBDisk\\Clips\\B.avi\""));
    EXPECT_TRUE(
        LogHas("OSKARN",
               "sent WM_COPYDATA code=10025 wParam=0 path=\"\\USBDisk\\Clips\\c.avi\" result=1"));
    EXPECT_TRUE(LogHas("OSKARN", "posted WM_PLAY_NEXT_FOLDER"));
    EXPECT_TRUE(LogHas("OSKARN", "received WM_SOURCE_CHANGING wParam=0 lParam=0"));
}

// Only the play-file code is accepted: a WM_COPYDATA that carries the report code is answered
// FALSE, and so is a play-file record with an empty path.
TEST_F(PlayerWindowTest, RefusesOtherCopyDataAndWorksWithoutCorvina) {
    PlayerWindow player(siblings::kPhotoViewerKind, u"0", kDuration);
    ASSERT_NE(player.Create(), nullptr);
    std::vector<uint8_t> record = testing_support::PathRecordBytes(u"\\USBDisk\\Clips\\a.avi");
    COPYDATASTRUCT other{COPYDATA_PLAYER_REPORT, DWORD(record.size()), record.data()};
    EXPECT_EQ(SendMessageW(player.Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&other)),
              FALSE);
    EXPECT_EQ(SendPlayFile(player.Handle(), u""), FALSE);

    // No "CORVINA" window: the player plays on and says so in its log.
    EXPECT_EQ(SendPlayFile(player.Handle(), u"\\USBDisk\\Clips\\c.avi"), TRUE);
    // Long enough for c, the last entry, to run out, which leaves the session at EndOfList.
    Pump(2 * kDuration);
    EXPECT_EQ(player.Session().State(), siblings::PlayState::EndOfList);
    // TAVRIN is the photo viewer's log. With no CORVINA window, both the playing report and the
    // next-folder request only appear there.
    EXPECT_TRUE(LogHas("TAVRIN", "no CORVINA window for WM_COPYDATA code=10025 wParam=0"));
    EXPECT_TRUE(LogHas("TAVRIN", "no CORVINA window for WM_PLAY_NEXT_FOLDER"));
}

TEST_F(PlayerWindowTest, ReportsAFileItIsToldItCannotPlayAndWaitsForTheNext) {
    FakeCorvina corvina;
    PlayerWindow player(siblings::kVideoPlayerKind, u"7", kDuration);
    ASSERT_NE(player.Create(), nullptr);
    // The same name gives the same number the player registered, so posting it reaches the
    // player's cannot-play handling.
    const UINT cannotPlay = RegisterWindowMessageW(REGISTERED_CANNOT_PLAY);

    SendPlayFile(player.Handle(), u"\\USBDisk\\Clips\\a.avi");
    // The player is told halfway through a; in the five durations after that it neither steps on
    // nor reports another playing file.
    Pump(kDuration / 2);
    PostMessageW(player.Handle(), cannotPlay, 0, 0);
    Pump(5 * kDuration);
    EXPECT_EQ(corvina.Reports(PLAYER_REPORT_CANNOT_PLAY),
              std::vector<std::u16string>{u"\\USBDisk\\Clips\\a.avi"});
    EXPECT_EQ(corvina.Reports(PLAYER_REPORT_PLAYING).size(), 1u); // it did not step on by itself
    EXPECT_TRUE(LogHas("OSKARN", "received HEADUNIT_CANNOT_PLAY"));

    // Corvina skips the file: the next hand-off plays.
    SendPlayFile(player.Handle(), u"\\USBDisk\\Clips\\b.avi");
    // Pump(0) is enough: a new hand-off plays as soon as the sender goes on, even after a
    // cannot-play stop.
    Pump(0);
    EXPECT_EQ(corvina.Reports(PLAYER_REPORT_PLAYING).back(), u"\\USBDisk\\Clips\\b.avi");
}

TEST_F(PlayerWindowTest, AStreamingPlayerWhoseDiskIsPulledPostsTheReadErrorOnceAndStops) {
    SKIP_WITHOUT_FAT_IMAGES();
    std::string problem;
    auto image = testing_support::FatImageFile::Make(16, 16, problem);
    ASSERT_TRUE(image) << problem;
    // 30000 bytes each, so the clip is still streaming, past its first piece, when the disk is
    // pulled.
    for (const char* name : {"a.avi", "b.avi"}) {
        ASSERT_TRUE(image->Add(std::string("Clips/") + name, std::string(30000, 'f'), problem));
    }
    // The image shows up under the device root as \Stick, the prefix of the playlist written
    // below.
    auto mount = headunit::FatImageMount::Start(image->Path(), root.Host() + "/Stick", false,
                                                image->Folder() + "/fusefat.log", problem);
    ASSERT_TRUE(mount) << problem;
    ASSERT_TRUE(mount->WaitMounted(std::chrono::seconds(10))) << mount->Problem();
    WritePlaylist({u"\\Stick\\Clips\\a.avi", u"\\Stick\\Clips\\b.avi"});
    {
        FakeCorvina corvina;
        PlayerWindow player(siblings::kVideoPlayerKind, u"7", kDuration);
        ASSERT_NE(player.Create(), nullptr);
        SendPlayFile(player.Handle(), u"\\Stick\\Clips\\a.avi");
        Pump(3 * siblings::kStreamStepMs);
        // It reads while it plays: more than the first piece by now.
        EXPECT_GT(player.Session().BytesStreamed(), siblings::FileStream::kPieceBytes);

        // Pulling the disk makes the next read fail. Within one stream step the player posts
        // WM_USB_READ_ERROR and stops in ReadError.
        mount->Pull();
        Pump(siblings::kStreamStepMs);
        EXPECT_EQ(corvina.Of(WM_USB_READ_ERROR).size(), 1u);
        EXPECT_EQ(player.Session().State(), siblings::PlayState::ReadError);
        // In ten more durations there is no second error, no step to b, no cannot-play report and
        // no next-folder request.
        Pump(10 * kDuration);
        EXPECT_EQ(corvina.Of(WM_USB_READ_ERROR).size(), 1u);
        EXPECT_EQ(corvina.Reports(PLAYER_REPORT_PLAYING),
                  std::vector<std::u16string>{u"\\Stick\\Clips\\a.avi"});
        EXPECT_TRUE(corvina.Reports(PLAYER_REPORT_CANNOT_PLAY).empty());
        EXPECT_TRUE(corvina.Of(WM_PLAY_NEXT_FOLDER).empty());
        EXPECT_TRUE(LogHas("OSKARN", "read error 1617 in \"\\Stick\\Clips\\a.avi\""));
        EXPECT_TRUE(LogHas("OSKARN", "posted WM_USB_READ_ERROR"));
    }
    mount.reset();
    // UnmountAllBelow must still succeed for the root after the mount object is gone.
    EXPECT_TRUE(testing_support::UnmountAllBelow(root.Host()));
}

// What Corvina's restore reads: the value of a key in \Programs\LastInfo.ini, or "(none)".
std::u16string LastInfo(LPCWSTR section, LPCWSTR key) {
    // The buffer is zero-filled, so the string built from it stops at a zero unit even when
    // nothing is written.
    WCHAR value[PROFILE_VALUE_UNITS] = {};
    ReadProfileString(section, key, TEXT("(none)"), value, 0, FILE_LAST_INFO);
    return value;
}

TEST_F(PlayerWindowTest, KeepsTheFileItNowPlaysInItsSectionOfLastInfo) {
    // The file is written as UTF-16LE with an AUDIO section, so the test can check that writes to
    // the VIDEO and PHOTO sections leave that section as it was.
    root.WriteFile("\\Programs\\LastInfo.ini",
                   testing_support::Utf16Le(u"[AUDIO]\nFileName=\\USBDisk\\x.mp3\nMiniMode=0\n"));
    FakeCorvina corvina;
    PlayerWindow video(siblings::kVideoPlayerKind, u"7", kDuration);
    PlayerWindow photo(siblings::kPhotoViewerKind, u"0", kDuration);
    ASSERT_NE(video.Create(), nullptr);
    ASSERT_NE(photo.Create(), nullptr);

    SendPlayFile(video.Handle(), u"\\USBDisk\\Clips\\B.avi");
    Pump(0);
    // The hand-off of B.avi is kept in the playlist's spelling, b.avi, together with MiniMode 1.
    EXPECT_EQ(LastInfo(LAST_INFO_SECTION_VIDEO, LAST_INFO_KEY_FILE), u"\\USBDisk\\Clips\\b.avi");
    EXPECT_EQ(LastInfo(LAST_INFO_SECTION_VIDEO, LAST_INFO_KEY_MINI_MODE), u"1");
    Pump(kDuration); // stepped on
    EXPECT_EQ(LastInfo(LAST_INFO_SECTION_VIDEO, LAST_INFO_KEY_FILE), u"\\USBDisk\\Clips\\c.avi");
    // A cannot-play message for c leaves c as the kept file.
    PostMessageW(video.Handle(), RegisterWindowMessageW(REGISTERED_CANNOT_PLAY), 0, 0);
    Pump(0);
    EXPECT_EQ(LastInfo(LAST_INFO_SECTION_VIDEO, LAST_INFO_KEY_FILE), u"\\USBDisk\\Clips\\c.avi");

    // An empty file, which the viewer cannot play, is not kept; what it plays goes into its own
    // section, and the other sections stay as they were.
    root.WriteFile("\\USBDisk\\Clips\\empty.avi", "");
    // The viewer cannot play the empty file, so nothing is kept and PHOTO has no FileName yet; the
    // default comes back.
    SendPlayFile(photo.Handle(), u"\\USBDisk\\Clips\\empty.avi");
    Pump(0);
    EXPECT_EQ(LastInfo(LAST_INFO_SECTION_PHOTO, LAST_INFO_KEY_FILE), u"(none)");
    SendPlayFile(photo.Handle(), u"\\USBDisk\\Clips\\a.avi");
    Pump(0);
    EXPECT_EQ(LastInfo(LAST_INFO_SECTION_PHOTO, LAST_INFO_KEY_FILE), u"\\USBDisk\\Clips\\a.avi");
    EXPECT_EQ(LastInfo(LAST_INFO_SECTION_VIDEO, LAST_INFO_KEY_FILE), u"\\USBDisk\\Clips\\c.avi");
    EXPECT_EQ(LastInfo(LAST_INFO_SECTION_AUDIO, LAST_INFO_KEY_FILE), u"\\USBDisk\\x.mp3");
    EXPECT_EQ(LastInfo(LAST_INFO_SECTION_AUDIO, LAST_INFO_KEY_MINI_MODE), u"0");
}

// Checks the screen read back with ReadScreen. The window's left edge lies between x=441 and
// x=445, and its progress bar is on row 243.
TEST_F(PlayerWindowTest, DrawsItsViewInCorvinasOpeningWithAProgressBar) {
    FakeCorvina corvina;
    PlayerWindow player(siblings::kVideoPlayerKind, u"7", kDuration);
    ASSERT_NE(player.Create(), nullptr);
    // Pump(0) lets the new window paint before the screen is read.
    Pump(0);
    const platform::Pixel background = platform::MakePixel(22, 70, 48);
    const platform::Pixel barFill = platform::MakePixel(255, 190, 40);

    const auto waiting = platform::ui::ReadScreen();
    EXPECT_EQ(waiting.At(445, 200), background); // the slots left of the opening are filled
    EXPECT_EQ(waiting.At(720, 270), background);
    EXPECT_NE(waiting.At(441, 200), background); // nothing outside the window
    EXPECT_NE(waiting.At(500, 243), barFill);    // no progress yet

    SendPlayFile(player.Handle(), u"\\USBDisk\\Clips\\a.avi");
    // After 500 of 1000 ms the fill reaches x=600 but not x=620, so it grows with the time played.
    Pump(kDuration / 2);
    const auto halfway = platform::ui::ReadScreen();
    EXPECT_EQ(halfway.At(500, 243), barFill);
    EXPECT_EQ(halfway.At(600, 243), barFill);
    EXPECT_NE(halfway.At(620, 243), barFill);
    EXPECT_NE(halfway.At(715, 243), barFill);

    // 500 + 450 = 950 ms is 50 ms short of the step to b, so the bar still shows a and reaches
    // x=700.
    Pump(kDuration / 2 - 50);
    EXPECT_EQ(platform::ui::ReadScreen().At(700, 243), barFill);

    // Text of the file name and the header: some pixels differ from the background there.
    int nameInk = 0;
    // Counts the pixels in a 225 by 18 box of the halfway view that differ from the background;
    // more than 20 means text was drawn there.
    for (int x = 495; x < 720; ++x) {
        for (int y = 108; y < 126; ++y) {
            nameInk += halfway.At(x, y) != background ? 1 : 0;
        }
    }
    EXPECT_GT(nameInk, 20);
}

} // namespace
} // namespace siblings_test
