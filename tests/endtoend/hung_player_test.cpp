// A player that hangs while it takes a file, with every program a real process on a headless head
// unit: Corvina gives up on the hand-off, its busy watchdog shows the restart notice and asks the
// MCU for the restart while the player still hangs, and Corvina's window keeps answering.
#include <gtest/gtest.h>

#include <algorithm>

#include "corvina_fixture.h"

namespace endtoend {
namespace {

using headunit_testing::WaitUntil;

class HungPlayer : public CorvinaTest {};

TEST_F(HungPlayer, TheBusyWatchdogCatchesAHandOffThatTheHungPlayerNeverAnswers) {
    StartCorvina();
    // In the audio player's place: a window of its class that sleeps 40 s in its WM_COPYDATA.
    auto& player = StartClient("hung LUMBRA 40000");
    ASSERT_TRUE(WaitForLine(player, "hung ready"));
    ASSERT_TRUE(TapAndSettle(kAudioButton));
    ASSERT_TRUE(TapAndSettle(Row(0))); // Music
    ASSERT_TRUE(TapAndSettle(Row(2))); // Road Trip
    Tap(Row(0));                       // its first song
    ASSERT_TRUE(WaitForLine(player, "hanging"));

    const std::string restart = "set 1110 [19 00 00 00 00 00 00 00] parameter 25 = 0 0 0 0";
    ASSERT_TRUE(WaitUntil([&] {
        const auto rows = Control().Windows();
        return rows && !rows->empty() && rows->front().className == u"MSGBOX" &&
               rows->front().visible;
    })) << "no restart notice";
    const auto log = McuLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), restart), 0) << "restart asked before the notice";
    EXPECT_TRUE(WaitForMcu(restart));
    EXPECT_FALSE(LineStartingWith(player, "answered")) << "the player answered: nothing was caught";

    const auto [code, output] = Headunit({"post", "CORVINA", "WM_CLOSE"});
    EXPECT_EQ(code, 0) << output;
    EXPECT_TRUE(WaitUntil([&] { return !WindowOfClass(u"CORVINA"); }))
        << "Corvina's window no longer answers";
    EXPECT_FALSE(LineStartingWith(player, "answered"));
}

} // namespace
} // namespace endtoend
