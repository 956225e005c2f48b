// Corvina under Wine beside Corvina on our headless head unit: the same disk and the same inputs
// (taps, key reports, interface messages) on both, and then the same screens, the same playlist
// and the same debug lines. Wine's window manager, GDI and message queues are an implementation
// of Win32 that we did not write: where the two disagree, one of them is wrong about Win32.
//
// The setting differs in what the head unit has beside Corvina: under Wine there is no MCU (the
// device does not open; Corvina logs that and goes on without it) and no sibling program. Our
// head unit here has no siblings installed either, so that starting one fails on both; its MCU is
// there, and Corvina's calls to it are compared, not their answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "corvina/mainwindow/main_window.h"
#include "corvina/mainwindow/message_box_window.h"
#include "headunit_fixture.h"
#include "platform/png_file.h"
#include "corvina/widgets/list_row.h"
#include "shared/headunit_interface.h"
#include "wine_prefix.h"
#include "wine_screen.h"

namespace wine_test {
namespace {

namespace fs = std::filesystem;
using headunit_testing::ReadText;
using headunit_testing::WaitUntil;
using Clock = std::chrono::steady_clock;

struct Point {
    int x;
    int y;
};
constexpr Point kAudioButton{105, 215};
constexpr Point kPageDown{519, 393};
constexpr Point Row(int row) {
    return {320, 159 + 51 * row};
}
// The restart notice's three lines.
constexpr RECT kNoticeText = {NOTICE_RECT.left + 20, NOTICE_RECT.top + 60, NOTICE_RECT.right - 20,
                              NOTICE_RECT.top + 220};

// How long a screen must stay as it is to count as settled: longer than the 800 ms that Corvina
// holds its thread still at the end of a busy period.
constexpr auto kQuiet = std::chrono::milliseconds(1000);
constexpr auto kLook = std::chrono::milliseconds(50);

bool InRect(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The status area blinks its texts: not looked at to tell whether a screen has settled.
bool SameOutsideStatus(const platform::Surface& a, const platform::Surface& b) {
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if (!InRect(STATUS_AREA, x, y) && a.At(x, y) != b.At(x, y)) {
                return false;
            }
        }
    }
    return true;
}

using Shooter = std::function<std::optional<platform::Surface>()>;

// The screen once it has changed from `before` (when given) and then not for kQuiet.
std::optional<platform::Surface> Settled(const Shooter& shoot,
                                         const std::optional<platform::Surface>& before) {
    const auto end = Clock::now() + std::chrono::milliseconds(headunit_testing::kPatienceMs);
    std::optional<platform::Surface> last;
    bool changed = !before.has_value();
    auto since = Clock::now();
    while (Clock::now() < end) {
        auto now = shoot();
        if (!now) {
            return std::nullopt;
        }
        changed = changed || !SameOutsideStatus(*now, *before);
        if (!last || !SameOutsideStatus(*now, *last)) {
            last = std::move(now);
            since = Clock::now();
        } else if (changed && Clock::now() - since >= kQuiet) {
            return last;
        }
        std::this_thread::sleep_for(kLook);
    }
    return std::nullopt;
}

// The boxes where Corvina draws text, on the screen. Wine draws text through its own font
// machinery: the same font at the same places, but its grey levels at the glyphs' edges differ
// from FreeType's as our platform uses it, so these boxes are not compared. The status area, the
// list rows' names (LIST_ROW_NAME_RECT in each row of the file list: the up row at 12, 12, the
// file rows from 12, 63 every 51 pixels), the restart notice's lines.
std::vector<RECT> TextBoxes() {
    std::vector<RECT> boxes{STATUS_AREA, kNoticeText};
    auto rowName = [](int rowTop) {
        const int left = FILE_LIST_RECT.left + 12;
        const int top = FILE_LIST_RECT.top + rowTop;
        return RECT{left + LIST_ROW_NAME_RECT.left, top + LIST_ROW_NAME_RECT.top,
                    left + LIST_ROW_NAME_RECT.right, top + LIST_ROW_NAME_RECT.bottom};
    };
    boxes.push_back(rowName(12));
    for (int row = 0; row < 6; ++row) {
        boxes.push_back(rowName(63 + 51 * row));
    }
    return boxes;
}

bool Masked(const std::vector<RECT>& boxes, int x, int y) {
    return std::any_of(boxes.begin(), boxes.end(),
                       [&](const RECT& box) { return InRect(box, x, y); });
}

// Where two screens differ outside the text boxes: the count of pixels whose channels differ by
// more than the tolerance, and the rectangle round them; empty when they match.
std::string Difference(const platform::Surface& ours, const platform::Surface& wine,
                       int tolerance) {
    const std::vector<RECT> boxes = TextBoxes();
    int count = 0;
    RECT box{ours.Width(), ours.Height(), 0, 0};
    for (int y = 0; y < ours.Height(); ++y) {
        for (int x = 0; x < ours.Width(); ++x) {
            if (Masked(boxes, x, y)) {
                continue;
            }
            const uint32_t a = ours.At(x, y);
            const uint32_t b = wine.At(x, y);
            bool differs = false;
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
                differs = differs || d > tolerance || -d > tolerance;
            }
            if (!differs) {
                continue;
            }
            ++count;
            box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                   std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
        }
    }
    if (count == 0) {
        return "";
    }
    std::ostringstream text;
    text << count << " pixels differ within (" << box.left << ", " << box.top << ") - ("
         << box.right << ", " << box.bottom << ")";
    return text.str();
}

// Both screens of a scene as PNG files in the folder CORVINA_WINE_SCREENS names, when it does, to
// look at them.
void KeepScreens(const std::string& scene, const platform::Surface& ours,
                 const platform::Surface& wine) {
    const char* folder = std::getenv("CORVINA_WINE_SCREENS");
    if (folder == nullptr) {
        return;
    }
    std::string name = scene;
    std::replace(name.begin(), name.end(), ' ', '-');
    EXPECT_TRUE(platform::ui::WritePng(ours, std::string(folder) + "/" + name + "-ours.png"));
    EXPECT_TRUE(platform::ui::WritePng(wine, std::string(folder) + "/" + name + "-wine.png"));
}

// Corvina's requests to the MCU and its own notes, in order: the lines of its debug output that
// tell what it did. The MCU's absence under Wine is the setting's: the lines that say so ("MCU1:
// CreateFile Failed") and those of the questions, which log the MCU's answer when there is one.
std::vector<std::string> Actions(const std::string& output) {
    std::vector<std::string> actions;
    std::istringstream text(output);
    std::string line;
    while (std::getline(text, line)) {
        while (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.starts_with("SetMcuParam(") || line.starts_with("[Corvina]")) {
            actions.push_back(line);
        }
    }
    return actions;
}

// The status area changes within two seconds while the rest of the screen stays.
bool Blinks(const Shooter& shoot) {
    const auto first = shoot();
    if (!first) {
        return false;
    }
    bool blinked = false;
    for (int look = 0; look < 20 && !blinked; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto now = shoot();
        if (!now || !SameOutsideStatus(*first, *now)) {
            return false;
        }
        for (int y = STATUS_AREA.top; y < STATUS_AREA.bottom && !blinked; ++y) {
            for (int x = STATUS_AREA.left; x < STATUS_AREA.right && !blinked; ++x) {
                blinked = now->At(x, y) != first->At(x, y);
            }
        }
    }
    return blinked;
}

class CorvinaBesideWine : public headunit_testing::HeadUnitTest {
protected:
    static void SetUpTestSuite() {
        if (!fs::exists(CORVINA_WINDOWS_PROGRAM) || !fs::exists(POST_WINDOWS_PROGRAM)) {
            return;
        }
        // One prefix for every scene: wineboot takes most of the time.
        auto made = WinePrefix::Make();
        if (made && made->UseVirtualDesktop(800, 480)) {
            prefix_.emplace(std::move(*made));
        }
    }
    static void TearDownTestSuite() { prefix_.reset(); }

    void TearDown() override {
        wine.reset();
        HeadUnitTest::TearDown();
    }

    // Corvina on both, with a copy of the disk (or none); false when there is no Windows build,
    // Wine, Xvfb or xdotool (skip), or Corvina does not start under Wine (a failure).
    bool StartBoth(const std::string& disk) {
        if (!prefix_ || !WineScreen::ToolsPresent()) {
            skip = "no Windows build (scripts/test_windows.sh makes one), or no Wine, Xvfb or "
                   "xdotool (scripts/setup.sh installs them)";
            return false;
        }
        std::string problem;
        auto started = WineScreen::Start(*prefix_, disk, problem);
        if (!started) {
            ADD_FAILURE() << problem;
            return false;
        }
        wine.emplace(std::move(*started));
        root.MakeDir("\\Programs");
        fs::copy_file(CORVINA_PROGRAM, root.HostOf("\\Programs\\Corvina.exe"),
                      fs::copy_options::overwrite_existing);
        fs::copy_file(HALVANE_LIBRARY, root.HostOf("\\Programs\\Halvane.DLL"),
                      fs::copy_options::overwrite_existing);
        std::vector<std::string> serve{"--no-install", "--launch", "\\Programs\\Corvina.exe"};
        if (disk.empty()) {
            serve.emplace_back("--no-disk");
        } else {
            serve.insert(serve.end(), {"--disk", disk});
        }
        EXPECT_TRUE(StartServer(serve)) << ReadText(runtime + "/server.out");
        EXPECT_TRUE(WaitUntil([&] {
            const auto corvina = WindowOfClass(u"CORVINA");
            return corvina && corvina->visible;
        })) << ReadText(runtime + "/server.out");
        return true;
    }

    // Both Corvinas end and start again without a disk, from the files of a first start: one
    // Wine prefix serves every scene.
    bool RestartWithoutADisk() {
        wine.reset();
        StopServer();
        std::error_code error;
        fs::remove(runtime + "/Corvina.exe.log", error); // the next Corvina's lines alone
        oursBefore.reset();
        wineBefore.reset();
        for (const char* folder : {"\\USBDisk", "\\Programs", "\\Windows"}) {
            fs::remove_all(root.HostOf(folder), error);
        }
        return StartBoth("");
    }

    std::optional<platform::Surface> Ours() { return Control().Screenshot(); }
    std::optional<platform::Surface> Wine() { return wine->Screenshot(); }

    // Both screens once settled (after changing from what they showed before the input).
    void ExpectSameScreens(const std::string& scene, bool changes = true) {
        const auto ours = Settled([&] { return Ours(); }, changes ? oursBefore : std::nullopt);
        const auto theirs = Settled([&] { return Wine(); }, changes ? wineBefore : std::nullopt);
        ASSERT_TRUE(ours) << scene << ": our screen did not settle";
        ASSERT_TRUE(theirs) << scene << ": Wine's screen did not settle";
        EXPECT_EQ(Difference(*ours, *theirs, kTolerance), "") << scene;
        KeepScreens(scene, *ours, *theirs);
        oursBefore = ours;
        wineBefore = theirs;
    }

    void Tap(Point point) {
        Control().Pen(point.x, point.y, headunit::PenAction::Tap);
        EXPECT_TRUE(wine->Tap(point.x, point.y));
    }
    void Key(int code) {
        Control().McuReport(MCU_PARAM_KEY, uint32_t(code));
        EXPECT_TRUE(wine->Post("CORVINA WM_MCU_GET_MODE " + std::to_string(MCU_PARAM_KEY) + " " +
                               std::to_string(code)));
    }

    // Corvina's debug lines, which the head unit keeps in its log of Corvina's output.
    std::vector<std::string> OurActions() const {
        return Actions(ReadText(runtime + "/Corvina.exe.log"));
    }

    // A channel may differ by this much: none, as long as both draw the same pictures.
    static constexpr int kTolerance = 0;

    std::optional<WineScreen> wine;
    std::optional<platform::Surface> oursBefore;
    std::optional<platform::Surface> wineBefore;
    std::string skip;

    static std::optional<WinePrefix> prefix_;
};

std::optional<WinePrefix> CorvinaBesideWine::prefix_;

// A test whose setting is missing skips; one whose Corvina did not start has failed already.
#define SKIP_WHEN_MISSING()                                                                        \
    do {                                                                                           \
        if (!skip.empty()) {                                                                       \
            GTEST_SKIP() << skip;                                                                  \
        }                                                                                          \
        return;                                                                                    \
    } while (false)

TEST_F(CorvinaBesideWine, TheSixScenes) {
    if (!StartBoth(DEMO_DISK)) {
        SKIP_WHEN_MISSING();
    }
    // 1. The start: the main window, the media buttons, the status area.
    ExpectSameScreens("the start", false);

    // 2. Audio: the list at the root through the window's shape, the player failing to start.
    Tap(kAudioButton);
    ExpectSameScreens("the audio list");

    // 3. A folder opened (Music, then Road Trip), its next page, a row selected with the keys.
    Tap(Row(0));
    ExpectSameScreens("the music folder");
    Tap(Row(2));
    ExpectSameScreens("road trip");
    Tap(kPageDown);
    ExpectSameScreens("road trip's second page");
    Key(KEY_NEXT);
    ExpectSameScreens("a row selected by key");

    // 4. A file tapped: the same playlist, and the same calls and notes on the way.
    Tap(Row(1));
    const std::string winePlaylist = prefix_->DriveC() + "/windows/PlayList.lst";
    ASSERT_TRUE(WaitUntil([&] {
        return root.ReadFile("\\Windows\\PlayList.lst").has_value() &&
               HostFile(winePlaylist).has_value();
    }));
    ExpectSameScreens("a file handed off");
    const auto ours = root.ReadFile("\\Windows\\PlayList.lst").value_or(std::vector<uint8_t>{});
    EXPECT_EQ(HostFile(winePlaylist), std::string(ours.begin(), ours.end()));
    EXPECT_GE(ours.size(), 9u * 520u) << "not the folder's nine files";
    EXPECT_EQ(Actions(wine->DebugLines()), OurActions());
    EXPECT_GE(OurActions().size(), 5u) << "no debug lines to compare";

    // 5. The restart notice over the list.
    Control().Post(u"CORVINA", WM_USB_READ_ERROR, u"", 0, 0);
    EXPECT_TRUE(wine->Post("CORVINA WM_USB_READ_ERROR"));
    ExpectSameScreens("the restart notice");

    ASSERT_TRUE(RestartWithoutADisk());
    // 6. "No USB Device" blinks in the status area on both.
    ExpectSameScreens("the start without a disk", false);
    EXPECT_TRUE(Blinks([&] { return Ours(); })) << "our status area stands still";
    EXPECT_TRUE(Blinks([&] { return Wine(); })) << "Wine's status area stands still";
}

} // namespace
} // namespace wine_test
