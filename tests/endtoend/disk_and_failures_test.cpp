// The USB disk going and coming back, and a file the player cannot play, with every program a real
// process on a headless head unit.
#include <gtest/gtest.h>

#include "corvina_fixture.h"
#include "platform/unicode.h"
#include "shared/headunit_interface.h"

namespace endtoend {
namespace {

using headunit_testing::WaitUntil;

class DiskAndFailures : public CorvinaTest {};

// The media buttons' column and the status area at the top.
constexpr int kButtonsLeft = 67, kButtonsRight = 143;
constexpr int kStatusLeft = 300, kStatusTop = 0, kStatusRight = 561, kStatusBottom = 48;

TEST_F(DiskAndFailures, RemovalDisablesTheMediaAndClosesThePlayersUntilTheDiskComesBack) {
    StartCorvina();
    const auto ready = Settled();
    ASSERT_TRUE(ready);
    ASSERT_TRUE(TapAndSettle(kAudioButton));
    ASSERT_TRUE(WaitForLog("LUMBRA", "start command line \"small\""));

    auto removed = Control().UsbRemove();
    ASSERT_TRUE(removed && removed->ok);
    EXPECT_TRUE(WaitForLog("LUMBRA", "received WM_CLOSE"));
    EXPECT_TRUE(WaitUntil([&] { return !WindowOfClass(u"LUMBRA"); }));
    const auto noDisk = Settled();
    ASSERT_TRUE(noDisk);
    // Video, audio and photo show their disabled images; settings stays as it was; no list.
    for (const Point button : {kVideoButton, kAudioButton, kPhotoButton}) {
        EXPECT_GT(
            Differing(*ready, *noDisk, kButtonsLeft, button.y - 40, kButtonsRight, button.y + 40),
            200)
            << "button at y " << button.y;
    }
    EXPECT_EQ(Differing(*ready, *noDisk, kButtonsLeft, kSettingsButton.y - 40, kButtonsRight,
                        kSettingsButton.y + 40),
              0);
    EXPECT_EQ(Differing(*ready, *noDisk, 148, 72, 734, 450), 0) << "the list is still shown";
    EXPECT_FALSE(WindowOfClass(u"CORVINA")->shaped);
    // "No USB Device" blinks in the status area: text, then none, then text.
    bool text = false, none = false;
    WaitUntil([&] {
        const auto now = Control().Screenshot();
        const int differing =
            now ? Differing(*ready, *now, kStatusLeft, kStatusTop, kStatusRight, kStatusBottom) : 0;
        (differing > 100 ? text : none) = true;
        return text && none;
    });
    EXPECT_TRUE(text && none) << "no blinking status text";
    // A disabled button does nothing.
    Tap(kAudioButton);
    Settled();
    EXPECT_EQ(CountInLog("LUMBRA", "start command line"), 1u);

    auto inserted = Control().UsbInsert("");
    ASSERT_TRUE(inserted && inserted->ok);
    // The buttons look as at the start again. A control repaints at once by blitting its image
    // through the skin's colour key, so a few corner pixels of the audio button's selected image
    // may stay where the normal image is transparent.
    EXPECT_TRUE(WaitUntil([&] {
        const auto now = Control().Screenshot();
        return now && Differing(*ready, *now, kButtonsLeft, 95, kButtonsRight, 415) < 16;
    })) << "the media buttons did not come back";

    ASSERT_TRUE(TapAndSettle(kAudioButton));
    EXPECT_TRUE(
        WaitUntil([&] { return CountInLog("LUMBRA", "start command line \"small\"") == 2; }));
}

TEST_F(DiskAndFailures, AFileThePlayerCannotPlayIsSkippedRecordedAndPurgedAtTheNextInsertion) {
    StartCorvina();
    ASSERT_TRUE(TapAndSettle(kAudioButton));
    ASSERT_TRUE(TapAndSettle(Row(0)));             // Music
    const auto folderShown = TapAndSettle(Row(2)); // Road Trip
    ASSERT_TRUE(folderShown);

    const std::string folder = "\\USBDisk\\Music\\Road Trip\\";
    const std::string scratched = folder + "05 Scratched Track.m4a";
    Tap(Row(4));
    EXPECT_TRUE(WaitForLog("LUMBRA", "cannot play \"" + scratched + "\""));
    // A second later the next file is handed over, and the playlist leaves the failed one out.
    EXPECT_TRUE(WaitForLog("LUMBRA", "received WM_COPYDATA wParam=0 code=10024 bytes=520 path=\"" +
                                         folder + "06 Desert Wind.m4a\""));
    const auto playlist = PathRecords("\\Windows\\PlayList.lst");
    EXPECT_EQ(playlist.size(), 8u);
    EXPECT_EQ(std::count(playlist.begin(), playlist.end(), platform::Utf8ToUtf16(scratched)), 0);
    // The failure in the folder's fail list and in the disk's index of fail lists.
    EXPECT_EQ(PathRecords("\\USBDisk\\Music\\Road Trip\\Fail.lst"),
              std::vector<std::u16string>{platform::Utf8ToUtf16(scratched)});
    EXPECT_EQ(PathRecords("\\USBDisk\\FailList.lst"),
              std::vector<std::u16string>{platform::Utf8ToUtf16(folder + "Fail.lst")});
    // The row shows the failure: disabled, unlike before.
    const auto failedShown = Settled();
    ASSERT_TRUE(failedShown);
    const int rowTop = 135 + 51 * 4;
    EXPECT_GT(Differing(*folderShown, *failedShown, 160, rowTop, 489, rowTop + 48), 200);

    // The disk goes and comes back as it went: the fail lists of the last run are purged.
    ASSERT_TRUE(Control().UsbRemove()->ok);
    EXPECT_TRUE(WaitForLog("LUMBRA", "received WM_CLOSE"));
    ASSERT_TRUE(Control().UsbInsert("")->ok);
    EXPECT_TRUE(WaitUntil([&] { return !root.Exists("\\USBDisk\\Music\\Road Trip\\Fail.lst"); }));
    EXPECT_TRUE(WaitUntil([&] { return !root.Exists("\\USBDisk\\FailList.lst"); }));
    EXPECT_TRUE(root.Exists(scratched)) << "the purge deletes fail lists, not files";
}

} // namespace
} // namespace endtoend
