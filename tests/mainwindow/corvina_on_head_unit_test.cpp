// Corvina as a real program on a headless head unit, with the stand-ins of the sibling programs as
// processes of their own: what it starts, what it tells them, what the screen shows, and how one
// instance keeps the head unit. Everything is waited for by condition; nothing is timed.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <sstream>

#include "headunit_fixture.h"
#include "platform/surface.h"

namespace {

using headunit::PenAction;
using headunit::WindowRow;
using headunit_testing::HeadUnitTest;
using headunit_testing::Process;
using headunit_testing::ReadText;
using headunit_testing::Spawn;
using headunit_testing::WaitExit;
using headunit_testing::WaitUntil;

// Centres of the media buttons.
constexpr int kButtonX = 105;
constexpr int kAudioY = 215;
constexpr int kSettingsY = 375;

// The audio player's view, behind Corvina's opening: its background colour.
const platform::Pixel kPlayerBackground = platform::MakePixel(24, 42, 86);

class CorvinaOnHeadUnitTest : public HeadUnitTest {
protected:
    CorvinaOnHeadUnitTest() : HeadUnitTest(HEADUNIT_TEST_CLIENT) {}
    void SetUp() override {
        HeadUnitTest::SetUp();
        root.WriteFile("\\USBDisk\\Music\\a.mp3", "frames");
        root.MakeDir("\\Windows");
    }

    std::string Log(const std::string& className) const {
        return ReadText(runtime + "/" + className + ".log");
    }
    bool WaitForLog(const std::string& className, const std::string& text) {
        const bool found =
            WaitUntil([&] { return Log(className).find(text) != std::string::npos; });
        EXPECT_TRUE(found) << "no \"" << text << "\" in " << className << ".log:\n"
                           << Log(className);
        return found;
    }
    bool WaitForMcuLog(const std::string& text) {
        return WaitUntil([&] {
            const auto log = Control().McuLog();
            if (!log) {
                return false;
            }
            for (const auto& line : *log) {
                if (line.find(text) != std::string::npos) {
                    return true;
                }
            }
            return false;
        });
    }
    // Waits until the window of a class satisfies a condition.
    bool WaitForWindow(const std::u16string& className,
                       const std::function<bool(const WindowRow&)>& condition) {
        return WaitUntil([&] {
            const auto row = WindowOfClass(className);
            return row && condition(*row);
        });
    }
    // The place of a class in the z-order, topmost first; -1 when it has no window.
    int Depth(const std::u16string& className) {
        const auto rows = Control().Windows();
        for (size_t i = 0; rows && i < rows->size(); ++i) {
            if ((*rows)[i].className == className) {
                return int(i);
            }
        }
        return -1;
    }
    int CountOf(const std::u16string& className) {
        const auto rows = Control().Windows();
        int count = 0;
        for (size_t i = 0; rows && i < rows->size(); ++i) {
            count += (*rows)[i].className == className ? 1 : 0;
        }
        return count;
    }
    // Corvina started by the test itself, so that its exit code can be had.
    std::optional<Process> StartCorvina(const std::string& name) {
        return Spawn({root.HostOf("\\Programs\\Corvina.exe")}, runtime + "/" + name + ".out");
    }
    bool CorvinaReady() {
        return WaitForWindow(u"CORVINA", [](const WindowRow& row) { return row.visible; });
    }
};

TEST_F(CorvinaOnHeadUnitTest, TheAudioButtonStartsThePlayerThatShowsThroughTheOpening) {
    ASSERT_TRUE(StartServer({"--launch", "\\Programs\\Corvina.exe"}))
        << ReadText(runtime + "/server.out");
    ASSERT_TRUE(CorvinaReady()) << ReadText(runtime + "/server.out");
    const auto corvina = WindowOfClass(u"CORVINA");
    ASSERT_TRUE(corvina.has_value());
    EXPECT_EQ(corvina->rect, (platform::Rect{0, 0, 800, 480}));
    EXPECT_TRUE(corvina->topmost);
    EXPECT_FALSE(corvina->shaped);

    const auto hit = Control().Pen(kButtonX, kAudioY, PenAction::Tap);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->className, u"CORVINA");
    WaitForLog("LUMBRA", "start command line \"small\"");
    EXPECT_TRUE(WaitForMcuLog("parameter 5 = 7 "));
    EXPECT_TRUE(WaitForWindow(u"CORVINA", [](const WindowRow& row) { return row.shaped; }));
    // The player's small view shows through the opening of Corvina's shape.
    EXPECT_TRUE(WaitUntil([&] { return PixelAt(600, 150) == kPlayerBackground; }))
        << "the screen at (600, 150) shows " << std::hex << PixelAt(600, 150).value_or(0);

    // Video: the audio player hears of the change and is closed; the video player starts.
    Control().McuReport(16, 3);
    Control().McuReport(32, 44); // the video key
    WaitForLog("LUMBRA", "received WM_SOURCE_CHANGING");
    WaitForLog("LUMBRA", "received WM_CLOSE");
    WaitForLog("OSKARN", "start command line \"3\"");
    EXPECT_TRUE(WaitForMcuLog("parameter 5 = 8 "));
    // Photo: the video player hears of the change and is closed too.
    Control().McuReport(32, 45);
    WaitForLog("OSKARN", "received WM_SOURCE_CHANGING");
    WaitForLog("OSKARN", "received WM_CLOSE");
    WaitForLog("TAVRIN", "start command line \"3\"");
    EXPECT_EQ(Log("TAVRIN").find("WM_SOURCE_CHANGING"), std::string::npos);
}

TEST_F(CorvinaOnHeadUnitTest, TheSettingsProgramGetsItsArgumentAndCorvinaStepsAside) {
    ASSERT_TRUE(StartServer({"--launch", "\\Programs\\Corvina.exe"}))
        << ReadText(runtime + "/server.out");
    ASSERT_TRUE(CorvinaReady());
    ASSERT_TRUE(Control().McuReport(13, 4).has_value());
    Control().Pen(kButtonX, kSettingsY, PenAction::Tap);
    WaitForLog("QUENMAR", "start command line \"Y 4\"");
    EXPECT_TRUE(WaitForWindow(u"QUENMAR", [](const WindowRow& row) { return row.topmost; }));
    EXPECT_TRUE(WaitForWindow(u"CORVINA", [](const WindowRow& row) { return !row.visible; }));
    EXPECT_EQ(Depth(u"QUENMAR"), 0);
    EXPECT_TRUE(WaitForMcuLog("parameter 5 = 33 "));
}

TEST_F(CorvinaOnHeadUnitTest, ASecondCorvinaRaisesTheFirstAndEnds) {
    ASSERT_TRUE(StartServer({})) << ReadText(runtime + "/server.out");
    auto first = StartCorvina("first");
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(CorvinaReady()) << ReadText(first->output);
    // The auxiliary input's key: the program starts and puts itself above Corvina. A message it
    // logs tells that it is past that: a raise still on its way would undo the one looked for.
    // (A second key would raise it again from two programs at once, with no sign of when.)
    // It logs its command line before its window exists, and a post reaches only a window that
    // does: the post is repeated until one takes it.
    Control().McuReport(32, 46);
    WaitForLog("DORVEL", "start command line \"Y\"");
    ASSERT_TRUE(WaitUntil([&] {
        const auto posted = Control().Post(u"DORVEL", 0x400 /* WM_USER */, u"", 0, 0);
        return posted && posted->ok;
    }));
    WaitForLog("DORVEL", "received message 1024");
    ASSERT_TRUE(WaitUntil([&] { return Depth(u"DORVEL") == 0; }));

    auto second = StartCorvina("second");
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(WaitExit(*second), 0) << ReadText(second->output);
    EXPECT_TRUE(WaitUntil([&] { return Depth(u"CORVINA") == 0; })) << "the first is raised";
    EXPECT_EQ(CountOf(u"CORVINA"), 1);
    kill(first->pid, SIGTERM);
    WaitExit(*first);
}

TEST_F(CorvinaOnHeadUnitTest, ClosingAsksEverySiblingToCloseAndEndsWithTheMutexReleased) {
    ASSERT_TRUE(StartServer({})) << ReadText(runtime + "/server.out");
    auto corvina = StartCorvina("corvina");
    ASSERT_TRUE(corvina.has_value());
    ASSERT_TRUE(CorvinaReady()) << ReadText(corvina->output);
    // The siblings run, started as Corvina starts them (by a probe beside it).
    std::string script;
    for (const char* start :
         {"Lumbra.exe small", "Oskarn.exe 0", "Tavrin.exe 0", "Quenmar.exe Y 0", "Dorvel.exe Y"}) {
        script += std::string("start \\Programs\\") + start + ";";
    }
    script += "wait LUMBRA; wait OSKARN; wait TAVRIN; wait QUENMAR; wait DORVEL";
    auto& starter = StartClient(script);
    EXPECT_TRUE(WaitForLine(starter, "found DORVEL"));

    ASSERT_TRUE(Control().Post(u"CORVINA", 16 /* WM_CLOSE */, u"", 0, 0).has_value());
    EXPECT_EQ(WaitExit(*corvina), 0) << ReadText(corvina->output);
    for (const char* name : {"LUMBRA", "OSKARN", "TAVRIN", "QUENMAR", "DORVEL"}) {
        WaitForLog(name, "received WM_CLOSE");
        WaitForLog(name, "closed");
    }
    EXPECT_EQ(CountOf(u"CORVINA"), 0);

    // The mutex went with it: a new Corvina is a first instance again and shows its window.
    auto next = StartCorvina("next");
    ASSERT_TRUE(next.has_value());
    EXPECT_TRUE(CorvinaReady()) << ReadText(next->output);
    kill(next->pid, SIGTERM);
    WaitExit(*next);
}

// Setting 2 of the device settings keeps the selected row's name still: Corvina hands its settings
// to the list rows.
class RowScrollingTest : public CorvinaOnHeadUnitTest, public testing::WithParamInterface<int> {};

TEST_P(RowScrollingTest, SettingTwoDecidesWhetherTheSelectedNameScrolls) {
    const int setting2 = GetParam();
    root.WriteFile("\\Programs\\Setting.dat", std::string{1, 2, char(setting2)});
    std::filesystem::remove_all(root.HostOf("\\USBDisk"));
    root.MakeDir("\\USBDisk\\A folder whose name is far too long for one row of the list");
    ASSERT_TRUE(StartServer({"--launch", "\\Programs\\Corvina.exe"}))
        << ReadText(runtime + "/server.out");
    ASSERT_TRUE(CorvinaReady()) << ReadText(runtime + "/server.out");
    Control().Pen(kButtonX, kAudioY, PenAction::Tap);
    ASSERT_TRUE(WaitForWindow(u"CORVINA", [](const WindowRow& row) { return row.shaped; }));

    // The first row of the list (the folder, selected) and its name's place on the screen.
    auto nameField = [&]() {
        std::vector<platform::Pixel> pixels;
        if (auto screen = Control().Screenshot()) {
            for (int y = 146; y < 174; ++y) {
                for (int x = 194; x < 484; ++x) {
                    pixels.push_back(screen->At(x, y));
                }
            }
        }
        return pixels;
    };
    // The list is drawn once the field stays as it is for a moment (a scrolling name stands
    // still for half a second between its steps).
    std::vector<platform::Pixel> first;
    ASSERT_TRUE(WaitUntil([&] {
        const auto before = nameField();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        first = nameField();
        return !first.empty() && first == before;
    }));
    // The name moves every half second while it scrolls; two seconds see it move several times.
    bool moved = false;
    for (int i = 0; i < 40 && !moved; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        moved = nameField() != first;
    }
    EXPECT_EQ(moved, setting2 == 0);
}

INSTANTIATE_TEST_SUITE_P(Setting2, RowScrollingTest, testing::Values(0, 1));

} // namespace
