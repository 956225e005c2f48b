// What the head unit does to Corvina besides the pen, with every program a real process on a
// headless head unit: a power cycle while audio plays, a USB read error, the auxiliary input's keys
// and the settings program.
#include <gtest/gtest.h>

#include <algorithm>

#include "corvina_fixture.h"
#include "platform/unicode.h"
#include "shared/headunit_interface.h"

namespace endtoend {
namespace {

using headunit_testing::WaitUntil;

class HeadUnitEvents : public CorvinaTest {
protected:
    size_t CountInMcuLog(const std::string& line) {
        const auto log = McuLog();
        return size_t(std::count(log.begin(), log.end(), line));
    }
    bool Shown(const std::u16string& className) {
        const auto row = WindowOfClass(className);
        return row && row->visible;
    }
    // The topmost shown window is of the class.
    bool InFront(const std::u16string& className) {
        const auto rows = Control().Windows();
        if (!rows) {
            return false;
        }
        const auto front =
            std::find_if(rows->begin(), rows->end(), [](const auto& row) { return row.visible; });
        return front != rows->end() && front->className == className;
    }
};

const std::string kAudioSource = "set 1110 [05 00 00 00 07 00 00 00] parameter 5 = 7 0 0 0";

TEST_F(HeadUnitEvents, APowerCycleWithAudioPlayingSelectsAudioAgainAndRestoresTheLastFile) {
    StartCorvina();
    ASSERT_TRUE(TapAndSettle(kAudioButton));
    ASSERT_TRUE(TapAndSettle(Row(0)));
    ASSERT_TRUE(TapAndSettle(Row(2)));
    Tap(Row(2));
    const std::string coastline = "\\USBDisk\\Music\\Road Trip\\03 Coastline.m4a";
    ASSERT_TRUE(WaitForLog("LUMBRA", "playing \"" + coastline + "\""));
    // The player logs the file before it keeps it in LastInfo.ini.
    EXPECT_TRUE(WaitUntil([&] {
        return LastInfo(LAST_INFO_SECTION_AUDIO, LAST_INFO_KEY_FILE) ==
               platform::Utf8ToUtf16(coastline);
    }));
    const int before = WindowOfClass(u"CORVINA")->pid;
    const size_t audioSelected = CountInMcuLog(kAudioSource);

    const auto [code, output] = Headunit({"power-cycle"});
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("the power-cycle marker is written"), std::string::npos) << output;

    // Power is back: a new Corvina consumes its marker, selects audio, starts the player and hands
    // it the last file as a restore in the small view (MiniMode 1).
    EXPECT_TRUE(WaitUntil([&] {
        const auto corvina = WindowOfClass(u"CORVINA");
        return corvina && corvina->pid != before;
    }));
    EXPECT_TRUE(WaitUntil([&] { return !root.Exists("\\Programs\\ACC.txt"); }));
    EXPECT_TRUE(WaitUntil([&] { return CountInMcuLog(kAudioSource) > audioSelected; }));
    EXPECT_TRUE(
        WaitUntil([&] { return CountInLog("LUMBRA", "start command line \"small\"") == 2; }));
    EXPECT_TRUE(WaitForLog("LUMBRA",
                           "received WM_COPYDATA wParam=" + std::to_string(HANDOFF_RESTORE_SMALL) +
                               " code=10024 bytes=520 path=\"" + coastline + "\""));
}

TEST_F(HeadUnitEvents, AUsbReadErrorPutsTheRestartNoticeOnTopAndAsksForARestart) {
    StartCorvina();
    const auto before = TapAndSettle(kAudioButton);
    ASSERT_TRUE(before);
    const auto [code, output] = Headunit({"post", "CORVINA", "WM_USB_READ_ERROR"});
    EXPECT_EQ(code, 0) << output;

    // On top of everything, then the restart request to the MCU two seconds later.
    ASSERT_TRUE(WaitUntil([&] {
        const auto rows = Control().Windows();
        return rows && !rows->empty() && rows->front().className == u"MSGBOX" &&
               rows->front().visible;
    }));
    const std::string restart = "set 1110 [19 00 00 00 00 00 00 00] parameter 25 = 0 0 0 0";
    EXPECT_EQ(CountInMcuLog(restart), 0u) << "asked for a restart before the notice showed";
    EXPECT_TRUE(WaitForMcu(restart));
    const auto rows = Control().Windows();
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->front().topmost);
    const auto shown = Control().Screenshot();
    ASSERT_TRUE(shown);
    const platform::Rect notice = rows->front().rect;
    EXPECT_GT(Differing(*before, *shown, notice.left, notice.top, notice.right, notice.bottom),
              notice.Width() * notice.Height() / 2);
}

TEST_F(HeadUnitEvents, TheAuxKeysAndTheSettingsProgramTakeTheScreenAndGiveItBack) {
    StartCorvina();
    ASSERT_TRUE(TapAndSettle(kAudioButton));
    ASSERT_TRUE(WaitForLog("LUMBRA", "start command line \"small\""));

    // '.': the players close, the MCU hears of the auxiliary input, its program takes the screen.
    Key(KEY_AUX_ON);
    EXPECT_TRUE(WaitForLog("LUMBRA", "received WM_CLOSE"));
    EXPECT_TRUE(WaitForMcu("set 1110 [23 00 00 00 05 01 00 00] parameter 35 = 5 1 0 0"));
    EXPECT_TRUE(WaitForLog("DORVEL", "start command line \"Y\""));
    EXPECT_TRUE(WaitUntil([&] { return InFront(u"DORVEL"); }));

    // '/': back to audio, the player comes back. Corvina leaves the auxiliary-input program alone;
    // the program hides its page, and Corvina is in front again.
    const size_t audioSelected = CountInMcuLog(kAudioSource);
    Key(KEY_AUX_OFF);
    EXPECT_TRUE(
        WaitUntil([&] { return CountInLog("LUMBRA", "start command line \"small\"") == 2; }));
    EXPECT_TRUE(WaitUntil([&] { return CountInMcuLog(kAudioSource) > audioSelected; }));
    EXPECT_TRUE(WaitUntil([&] { return InFront(u"CORVINA") && !Shown(u"DORVEL"); }));
    EXPECT_TRUE(WindowOfClass(u"DORVEL").has_value());

    // '.' again: the program that runs comes back above everything; its own button closes it
    // and asks for audio.
    Key(KEY_AUX_ON);
    EXPECT_TRUE(WaitUntil([&] { return InFront(u"DORVEL"); }));
    EXPECT_EQ(CountInLog("DORVEL", "start command line"), 1u);
    Tap({400, 340}); // "Back to media"
    EXPECT_TRUE(WaitForLog("DORVEL", "closed"));
    EXPECT_TRUE(WaitUntil([&] { return InFront(u"CORVINA"); }));
    ASSERT_TRUE(Settled());

    // The settings program hides Corvina; WM_BROWSER_SHOW brings it back with audio.
    Tap(kSettingsButton);
    EXPECT_TRUE(WaitForLog("QUENMAR", "start command line \"Y "));
    EXPECT_TRUE(WaitForMcu("set 1110 [05 00 00 00 21 00 00 00] parameter 5 = 33 0 0 0"));
    EXPECT_TRUE(WaitUntil([&] { return !Shown(u"CORVINA") && InFront(u"QUENMAR"); }));

    const size_t beforeShow = CountInMcuLog(kAudioSource);
    const auto [code, output] = Headunit({"post", "CORVINA", "WM_BROWSER_SHOW", "1", "1"});
    EXPECT_EQ(code, 0) << output;
    EXPECT_TRUE(WaitUntil([&] { return InFront(u"CORVINA"); }));
    EXPECT_TRUE(WaitForLog("QUENMAR", "received WM_CLOSE"));
    EXPECT_TRUE(WaitUntil([&] { return CountInMcuLog(kAudioSource) > beforeShow; }));
}

} // namespace
} // namespace endtoend
