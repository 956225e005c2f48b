// The file list window in a real program on a headless head unit, with the audio player's
// stand-in as a process of its own: a tap on a row plays the file, the player's reports move the
// list along, and at the end of the folder the player's request for the next folder plays the
// next one. Everything is waited for by condition; nothing is timed.
#include <gtest/gtest.h>

#include "headunit_fixture.h"

namespace {

using headunit::PenAction;
using headunit_testing::HeadUnitTest;
using headunit_testing::ReadText;
using headunit_testing::WaitUntil;

class FileListOnHeadUnitTest : public HeadUnitTest {
protected:
    FileListOnHeadUnitTest() : HeadUnitTest(HEADUNIT_TEST_CLIENT) {}
    std::string PlayerLog() const { return ReadText(runtime + "/LUMBRA.log"); }
    bool WaitForPlayerLog(const std::string& text) {
        const bool found = WaitUntil([&] { return PlayerLog().find(text) != std::string::npos; });
        EXPECT_TRUE(found) << "no \"" << text << "\" in LUMBRA.log:\n" << PlayerLog();
        return found;
    }
};

TEST_F(FileListOnHeadUnitTest, ATapPlaysTheFileAndThePlayersReportsMoveTheListOn) {
    root.WriteFile("\\USBDisk\\one.mp3", "frames");
    root.WriteFile("\\USBDisk\\two.mp3", "frames");
    root.WriteFile("\\USBDisk\\B\\b.mp3", "frames");
    root.MakeDir("\\Windows");
    ASSERT_TRUE(StartServer({})) << ReadText(runtime + "/server.out");
    auto& corvina = StartClient("", {"HEADUNIT_PLAY_MS=300"});
    ASSERT_TRUE(WaitForLine(corvina, "list ready"));

    // Rows: B, one.mp3, two.mp3. The list is at (148, 72); row 1 is centred 138 below its top.
    const auto hit = Control().Pen(148 + 176, 72 + 138, PenAction::Tap);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->className, u"CORVINA"); // the server knows top-level windows

    WaitForPlayerLog(
        "received WM_COPYDATA wParam=0 code=10024 bytes=520 path=\"\\USBDisk\\one.mp3\"");
    EXPECT_TRUE(WaitForLine(corvina, "report wParam=0 path=\\USBDisk\\one.mp3"));
    EXPECT_TRUE(
        WaitForLine(corvina, "list folder=\\USBDisk selected=1 current=\\USBDisk\\one.mp3"));
    // The player steps on within the playlist, and the list follows it.
    EXPECT_TRUE(
        WaitForLine(corvina, "list folder=\\USBDisk selected=2 current=\\USBDisk\\two.mp3"));
    // At the end of the playlist it asks for the next folder: B, with mode 2.
    EXPECT_TRUE(WaitForLine(corvina, "next-folder result=handed-off calls=1"));
    WaitForPlayerLog(
        "received WM_COPYDATA wParam=2 code=10024 bytes=520 path=\"\\USBDisk\\B\\b.mp3\"");
    EXPECT_TRUE(
        WaitForLine(corvina, "list folder=\\USBDisk\\B selected=0 current=\\USBDisk\\B\\b.mp3"));
    EXPECT_EQ(root.ReadFile("\\Windows\\PlayList.lst"),
              testing_support::PathRecordBytes(u"\\USBDisk\\B\\b.mp3"));
    const std::string output = ReadText(corvina.output);
    EXPECT_EQ(output.find("usb-state"), std::string::npos) << output;
}

} // namespace
