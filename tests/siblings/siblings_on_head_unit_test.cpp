// The installed stand-ins as real processes on a headless head unit, with a probe of class
// "CORVINA" that starts them as Corvina does, hands them files and prints what they send back.
// Everything is waited for by condition; nothing is timed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "headunit_fixture.h"
#include "platform/surface.h"
#include "sibling_fixture.h"

namespace siblings_test {
namespace {

using headunit_testing::HeadUnitTest;
using headunit_testing::ReadText;
using headunit_testing::WaitUntil;

// Reads the named Veltrix fixture whole, in binary mode, so the m4a bytes reach the head unit's
// disk byte for byte.
std::string FixtureBytes(const std::string& name) {
    std::ifstream in(VeltrixFixture(name), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class SiblingsOnHeadUnitTest : public HeadUnitTest {
protected:
    SiblingsOnHeadUnitTest() : HeadUnitTest(HEADUNIT_TEST_CLIENT) {}
    void SetUp() override {
        HeadUnitTest::SetUp();
        for (const char* name : {"a.avi", "b.avi"}) {
            root.WriteFile(std::string("\\USBDisk\\Clips\\") + name, "frames");
        }
        // A zero-byte clip, which the test of unplayable files expects the player to report with
        // wParam=2.
        root.WriteFile("\\USBDisk\\Clips\\empty.avi", "");
        root.WriteFile("\\USBDisk\\Music\\song.m4a", FixtureBytes("mutagen_full.m4a"));
        root.MakeDir("\\Temp");
        // The test stops here on failure, so the server's own output is printed.
        ASSERT_TRUE(StartServer({})) << ReadText(runtime + "/server.out");
        // ASSERT stops at the first missing program and names it, rather than letting a later test
        // wait for a window that never appears.
        for (const char* program : {"Lumbra.exe", "Oskarn.exe", "Tavrin.exe", "Quenmar.exe",
                                    "Dorvel.exe", "Veltrix.exe"}) {
            ASSERT_TRUE(root.Exists(std::string("\\Programs\\") + program))
                << program << " not installed";
        }
    }

    // Writes one path record per entry into \Windows\PlayList.lst, back to back and in the given
    // order; the players step through the clips in this order, as the reports for a.avi and then
    // b.avi show.
    void WritePlaylist(const std::vector<std::u16string>& paths) const {
        std::vector<uint8_t> bytes;
        for (const auto& path : paths) {
            const auto record = testing_support::PathRecordBytes(path);
            bytes.insert(bytes.end(), record.begin(), record.end());
        }
        root.WriteFile("\\Windows\\PlayList.lst", bytes);
    }

    std::string Log(const std::string& className) const {
        return ReadText(runtime + "/" + className + ".log");
    }

    // Rereads the whole log on every poll. On timeout it records a non-fatal failure with the full
    // log and returns false, so callers can still wrap it in EXPECT_TRUE.
    bool WaitForLog(const std::string& className, const std::string& text) {
        const bool found =
            WaitUntil([&] { return Log(className).find(text) != std::string::npos; });
        EXPECT_TRUE(found) << "no \"" << text << "\" in " << className << ".log:\n"
                           << Log(className);
        return found;
    }
};

// HEADUNIT_PLAY_MS=200 lets each clip end quickly. The player then walks on from a.avi to b.avi by
// itself and, past the playlist's end, asks Corvina for the next folder.
TEST_F(SiblingsOnHeadUnitTest, APlayerReportsTheHandedFileStepsAndAsksForTheNextFolder) {
    WritePlaylist({u"\\USBDisk\\Clips\\a.avi", u"\\USBDisk\\Clips\\b.avi"});
    // One probe script, with commands separated by semicolons: start Oskarn with command line "5",
    // wait for its OSKARN window, then hand it a.avi with wParam 2.
    auto& corvina = StartClient("corvina; start \\Programs\\Oskarn.exe 5; wait OSKARN;"
                                "play OSKARN 2 \\USBDisk\\Clips\\a.avi",
                                {"HEADUNIT_PLAY_MS=200"});
    EXPECT_TRUE(WaitForLine(corvina, "handed result=1"));
    EXPECT_TRUE(WaitForLine(corvina, "report code=10025 wParam=0 path=\\USBDisk\\Clips\\a.avi"));
    EXPECT_TRUE(WaitForLine(corvina, "report code=10025 wParam=0 path=\\USBDisk\\Clips\\b.avi"));
    EXPECT_TRUE(WaitForLine(corvina, "next-folder"));

    // The player's log confirms what it was started with and how the play request arrived, as code
    // 10024 in a WM_COPYDATA.
    const std::string log = Log("OSKARN");
    EXPECT_NE(log.find("start command line \"5\""), std::string::npos) << log;
    EXPECT_NE(
        log.find(
            "received WM_COPYDATA wParam=2 code=10024 bytes=520 path=\"\\USBDisk\\Clips\\a.avi\""),
        std::string::npos)
        << log;

    // The player's window must be shown and not topmost, at the same rect the close test's table
    // gives Oskarn.
    const auto row = WindowOfClass(u"OSKARN");
    ASSERT_TRUE(row.has_value());
    EXPECT_TRUE(row->visible);
    EXPECT_FALSE(row->topmost);
    EXPECT_EQ(row->rect, (platform::Rect{442, 81, 726, 276}));
}

TEST_F(SiblingsOnHeadUnitTest, APlayerReportsFilesItCannotPlay) {
    WritePlaylist(
        {u"\\USBDisk\\Clips\\a.avi", u"\\USBDisk\\Clips\\empty.avi", u"\\USBDisk\\Clips\\b.avi"});
    // Files play far longer than the test: nothing steps on by itself.
    auto& corvina = StartClient("corvina; start \\Programs\\Tavrin.exe 0; wait TAVRIN;"
                                "play TAVRIN 0 \\USBDisk\\Clips\\empty.avi",
                                {"HEADUNIT_PLAY_MS=3600000"});
    // The empty clip is reported at once with wParam=2. The hour-long play time keeps any other
    // report from coming on its own.
    EXPECT_TRUE(
        WaitForLine(corvina, "report code=10025 wParam=2 path=\\USBDisk\\Clips\\empty.avi"));

    // A second probe, without the corvina role, sends the next commands; the resulting reports are
    // still expected at the first probe.
    auto& control = StartClient("play TAVRIN 0 \\USBDisk\\Clips\\b.avi; post TAVRIN cannot-play");
    EXPECT_TRUE(WaitForLine(control, "posted cannot-play"));
    // b.avi is first reported as playing (wParam=0) and, after the posted cannot-play, as
    // unplayable (wParam=2).
    EXPECT_TRUE(WaitForLine(corvina, "report code=10025 wParam=0 path=\\USBDisk\\Clips\\b.avi"));
    EXPECT_TRUE(WaitForLine(corvina, "report code=10025 wParam=2 path=\\USBDisk\\Clips\\b.avi"));
    EXPECT_TRUE(WaitForLog("TAVRIN", "received HEADUNIT_CANNOT_PLAY"));
}

// Lumbra is to hand the song to Veltrix in a separate process and show the tags Veltrix sends
// back.
TEST_F(SiblingsOnHeadUnitTest, TheAudioPlayerStartsVeltrixAndShowsItsTags) {
    WritePlaylist({u"\\USBDisk\\Music\\song.m4a"});
    auto& corvina = StartClient("corvina; start \\Programs\\Lumbra.exe small; wait LUMBRA;"
                                "play LUMBRA 0 \\USBDisk\\Music\\song.m4a",
                                {"HEADUNIT_PLAY_MS=3600000"});
    EXPECT_TRUE(WaitForLine(corvina, "report code=10025 wParam=0 path=\\USBDisk\\Music\\song.m4a"));
    EXPECT_TRUE(WaitForLog(
        "LUMBRA", "started \"\\Programs\\Veltrix.exe\" with \"\\USBDisk\\Music\\song.m4a\""));
    // Veltrix's message crossed from its process to the player's.
    EXPECT_TRUE(WaitForLog("LUMBRA", "received WM_TAGS_READY wParam=0 lParam=0"));
    EXPECT_TRUE(WaitForLog("LUMBRA", "tags title=\"Grüße aus Köln ☀\" artist=\"Jürgen Weiß\""));
    EXPECT_TRUE(WaitForLog("LUMBRA", "with cover"));

    // The view on the composed screen: the red cover in its square, the title and artist written
    // right of it (pixels that differ from the view's background).
    const platform::Pixel red = platform::MakePixel(255, 0, 0);
    // The view's background colour. Both the cover samples and the text count below are judged
    // against it.
    const platform::Pixel background = platform::MakePixel(24, 42, 86);
    std::optional<platform::Surface> screen;
    // Screenshots are retaken until both cover samples are near red; screen keeps the last one for
    // the checks below.
    const bool shown = WaitUntil([&] {
        screen = Control().Screenshot();
        return screen && Near(screen->At(533, 170), red) && Near(screen->At(497, 134), red);
    });
    ASSERT_TRUE(shown) << "no cover on the screen";
    int ink = 0;
    // Counts the pixels unlike the background in the band right of the cover, where title and
    // artist are written; more than 40 means text was drawn.
    for (int y = 133; y < 170; ++y) {
        for (int x = 580; x < 718; ++x) {
            ink += screen->At(x, y) != background ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 40);
    // A point near the view's lower right must still show the plain background.
    EXPECT_EQ(screen->At(720, 270), background);
}

TEST_F(SiblingsOnHeadUnitTest, EveryStandInStartsWithItsCommandLineAndEndsOnClose) {
    struct StandIn {
        const char* className;
        const char* program;
        const char* commandLine;
        platform::Rect rect;
    };
    // The three players share one rect, while Quenmar and Dorvel get 0, 0, 800, 480.
    const StandIn standIns[] = {
        {"LUMBRA", "Lumbra.exe", "small", {442, 81, 726, 276}},
        {"OSKARN", "Oskarn.exe", "12", {442, 81, 726, 276}},
        {"TAVRIN", "Tavrin.exe", "0", {442, 81, 726, 276}},
        {"QUENMAR", "Quenmar.exe", "Y 4", {0, 0, 800, 480}},
        {"DORVEL", "Dorvel.exe", "N", {0, 0, 800, 480}},
    };
    std::string start;
    std::string close;
    // Builds both scripts in one pass. Each start is followed by a wait for its window before the
    // next start, and each posted close is followed by a gone check for that class.
    for (const StandIn& s : standIns) {
        start += std::string("start \\Programs\\") + s.program + " " + s.commandLine + "; wait " +
                 s.className + ";";
        close += std::string("post ") + s.className + " close; gone " + s.className + ";";
    }
    auto& starter = StartClient(start);
    for (const StandIn& s : standIns) {
        EXPECT_TRUE(WaitForLine(starter, std::string("found ") + s.className));
        // Widens the ASCII class name one char at a time into the UTF-16 string WindowOfClass
        // takes.
        const std::u16string className(s.className, s.className + std::strlen(s.className));
        const auto row = WindowOfClass(className);
        ASSERT_TRUE(row.has_value()) << s.className;
        EXPECT_EQ(row->rect, s.rect) << s.className;
        EXPECT_TRUE(
            WaitForLog(s.className, std::string("start command line \"") + s.commandLine + "\""));
    }

    // Closing runs only after every window was found and checked.
    auto& closer = StartClient(close);
    for (const StandIn& s : standIns) {
        EXPECT_TRUE(WaitForLine(closer, std::string("gone ") + s.className));
        EXPECT_TRUE(WaitForLog(s.className, "received WM_CLOSE wParam=0 lParam=0"));
        EXPECT_TRUE(WaitForLog(s.className, "closed"));
    }
    // At the end no window may be left in the server's list.
    EXPECT_TRUE(WaitUntil([&] {
        auto rows = Control().Windows();
        return rows && rows->empty();
    }));
}

} // namespace
} // namespace siblings_test
