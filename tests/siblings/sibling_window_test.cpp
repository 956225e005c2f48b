// What every stand-in does: log its command line and the interface messages it receives, and end
// on WM_CLOSE.
#include "sibling_fixture.h"

#include <cstring>
#include <functional>
#include <memory>

#include "headunit/siblings/audio_player.h"
#include "headunit/siblings/aux_input_program.h"
#include "headunit/siblings/interface_messages.h"
#include "headunit/siblings/photo_viewer.h"
#include "headunit/siblings/settings_program.h"
#include "headunit/siblings/video_player.h"
#include "shared/headunit_interface.h"

namespace siblings_test {
namespace {

// Adds nothing to SiblingTest; it only names the suite.
class SiblingWindowTest : public SiblingTest {};

TEST_F(SiblingWindowTest, EveryStandInLogsItsStartAndEndsOnClose) {
    struct Case {
        const char* className;
        std::u16string commandLine;
        std::function<std::unique_ptr<siblings::SiblingWindow>(const std::u16string&)> make;
    };
    const Case cases[] = {
        {"LUMBRA", u"small",
         [](const std::u16string& line) {
             return std::make_unique<siblings::AudioPlayer>(line, 1000);
         }},
        {"OSKARN", u"3",
         [](const std::u16string& line) {
             return std::make_unique<siblings::PlayerWindow>(siblings::kVideoPlayerKind, line,
                                                             1000);
         }},
        {"TAVRIN", u"0",
         [](const std::u16string& line) {
             return std::make_unique<siblings::PlayerWindow>(siblings::kPhotoViewerKind, line,
                                                             1000);
         }},
        {"QUENMAR", u"N 2",
         [](const std::u16string& line) {
             return std::make_unique<siblings::SettingsProgram>(line);
         }},
        {"DORVEL", u"Y",
         [](const std::u16string& line) {
             return std::make_unique<siblings::AuxInputProgram>(line);
         }},
    };
    for (const Case& c : cases) {
        platform::ui::ResetWindows();
        auto window = c.make(c.commandLine);
        HWND hwnd = nullptr;
        // Create is reached through the concrete base. PlayerWindow is tried first, then
        // PageWindow; a window of neither kind leaves hwnd null, and the assert fails.
        if (auto* player = dynamic_cast<siblings::PlayerWindow*>(window.get())) {
            hwnd = player->Create();
        } else if (auto* page = dynamic_cast<siblings::PageWindow*>(window.get())) {
            hwnd = page->Create();
        }
        ASSERT_NE(hwnd, nullptr) << c.className;
        // Widens each char to one UTF-16 unit, which suits the ASCII class names.
        const std::u16string className(c.className, c.className + std::strlen(c.className));
        EXPECT_EQ(FindWindowW(className.c_str(), nullptr), hwnd) << c.className;

        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        // WM_CLOSE destroys the window and ends the loop, so Pump(0) reports quit.
        EXPECT_TRUE(Pump(0).quit) << c.className;
        EXPECT_FALSE(IsWindow(hwnd)) << c.className;
        const auto lines = LogLines(c.className);
        const std::string start = "start command line \"" +
                                  std::string(c.commandLine.begin(), c.commandLine.end()) + "\"";
        // Exactly three lines: nothing else is logged between the start and the close.
        EXPECT_EQ(lines, (std::vector<std::string>{start, "received WM_CLOSE wParam=0 lParam=0",
                                                   "closed"}))
            << c.className;
    }
}

TEST(InterfaceMessages, DescribesWhatAStandInReceives) {
    // The first two numbers are described as HEADUNIT_CANNOT_PLAY and WM_MCU_GET_MODE, as the
    // expected lines show; the third has no case.
    const siblings::RegisteredMessages registered{0xC101, 0xC102, 0xC103};
    std::vector<uint8_t> record = testing_support::PathRecordBytes(u"\\USBDisk\\Ä.mp3");
    COPYDATASTRUCT play{COPYDATA_PLAY_FILE, DWORD(record.size()), record.data()};
    // A copy with no bytes logs its code and size but no path.
    COPYDATASTRUCT empty{77, 0, nullptr};
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::optional<std::string> line;
    };
    // An unnamed number from WM_USER up is logged in decimal, 0xC222 as 49698 and WM_USER + 7 as
    // 1031. WM_APP + 1 gives nothing, like WM_PAINT and WM_LBUTTONDOWN.
    const Case cases[] = {
        {WM_COPYDATA, 3, reinterpret_cast<LPARAM>(&play),
         "WM_COPYDATA wParam=3 code=10024 bytes=520 path=\"\\USBDisk\\\xC3\x84.mp3\""},
        {WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty), "WM_COPYDATA wParam=0 code=77 bytes=0"},
        {WM_SOURCE_CHANGING, 0, 0, "WM_SOURCE_CHANGING wParam=0 lParam=0"},
        {WM_TAGS_READY, 0, 0, "WM_TAGS_READY wParam=0 lParam=0"},
        {WM_CLOSE, 0, 0, "WM_CLOSE wParam=0 lParam=0"},
        {0xC101, 5, 6, "HEADUNIT_CANNOT_PLAY wParam=5 lParam=6"},
        {0xC102, 32, 9, "WM_MCU_GET_MODE wParam=32 lParam=9"},
        {0xC222, 1, 1, "message 49698 wParam=1 lParam=1"},
        {WM_USER + 7, 0, 0, "message 1031 wParam=0 lParam=0"},
        {WM_PAINT, 0, 0, std::nullopt},
        {WM_LBUTTONDOWN, 1, 0, std::nullopt},
        {WM_APP + 1, 0, 0, std::nullopt}, // the stand-ins' own
    };
    // The case's message number is printed when a line does not match.
    for (const Case& c : cases) {
        EXPECT_EQ(siblings::DescribeInterfaceMessage(registered, c.message, c.wParam, c.lParam),
                  c.line)
            << c.message;
    }
    // Names that could not be registered (number 0) name no message.
    EXPECT_EQ(siblings::DescribeInterfaceMessage(siblings::RegisteredMessages{}, WM_NULL, 0, 0),
              std::nullopt);
}

} // namespace
} // namespace siblings_test
