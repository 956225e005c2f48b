// The settings and auxiliary-input stand-ins: their pages, the taps that send Corvina what such a
// program would send, and the settings file the settings program writes.
#include "sibling_fixture.h"

#include "headunit/siblings/aux_input_program.h"
#include "headunit/siblings/command_line.h"
#include "headunit/siblings/device_setting_file.h"
#include "headunit/siblings/settings_program.h"
#include "shared/headunit_interface.h"

namespace siblings_test {
namespace {

using siblings::AuxInputProgram;
using siblings::SettingsProgram;

// Taps the midpoint of a button rectangle, which the page programs expose as static members.
void TapCentre(const RECT& rect) {
    platform::ui::Tap(int(rect.left + rect.right) / 2, int(rect.top + rect.bottom) / 2);
}

class PageProgramsTest : public SiblingTest {};

TEST_F(PageProgramsTest, SettingsTogglesTheFixedVolumeAndGoesBack) {
    // The file starts with a count byte followed by id-value pairs, as the expectations below
    // trace. The first toggle appends a pair for SETTING_ID_4 and raises the count from 2 to 3.
    root.WriteFile("\\Programs\\Setting.dat", std::string("\x02\x02\x00\x06\x03", 5));
    FakeCorvina corvina;
    SettingsProgram settings(u"Y 4");
    ASSERT_NE(settings.Create(), nullptr);
    Pump(0);
    EXPECT_EQ(platform::ui::ReadScreen().At(5, 470),
              platform::MakePixel(40, 44, 60)); // the whole screen

    // The first tap sets the value to 1 by appending the pair. The second tap sets it to 0 in
    // place, so the file keeps its length.
    TapCentre(SettingsProgram::kFixedVolumeButton);
    Pump(0);
    EXPECT_EQ(root.ReadFile("\\Programs\\Setting.dat"),
              (std::vector<uint8_t>{3, 2, 0, 6, 3, SETTING_ID_4, 1}));
    TapCentre(SettingsProgram::kFixedVolumeButton);
    Pump(0);
    EXPECT_EQ(root.ReadFile("\\Programs\\Setting.dat"),
              (std::vector<uint8_t>{3, 2, 0, 6, 3, SETTING_ID_4, 0}));
    // Each toggle posts WM_SETTING_CHANGED with the setting's id in wParam and its new value in
    // lParam.
    const auto changes = corvina.Of(WM_SETTING_CHANGED);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].wParam, WPARAM(SETTING_ID_4));
    EXPECT_EQ(changes[0].lParam, 1);
    EXPECT_EQ(changes[1].lParam, 0);

    // A pen that goes down on a button and up elsewhere does nothing.
    platform::ui::PenDown(200, 340);
    // The pen must go down and up on the same button for a tap to count.
    platform::ui::PenUp(600, 200);
    Pump(0);
    EXPECT_EQ(corvina.Of(WM_SETTING_CHANGED).size(), 2u);

    // Back posts WM_BROWSER_SHOW for the audio browser and then ends the program: the pump sees a
    // quit and the window handle is cleared.
    TapCentre(SettingsProgram::kBackButton);
    const auto pumped = Pump(0);
    const auto shows = corvina.Of(WM_BROWSER_SHOW);
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].wParam, BROWSER_SHOW_AUDIO);
    EXPECT_EQ(shows[0].lParam, 1);
    EXPECT_TRUE(pumped.quit);
    EXPECT_EQ(settings.Handle(), nullptr);
    // The command line is logged as given, and the log shows the id as wParam 4 and
    // BROWSER_SHOW_AUDIO as 1.
    EXPECT_TRUE(LogHas("QUENMAR", "start command line \"Y 4\""));
    EXPECT_TRUE(LogHas("QUENMAR", "posted WM_SETTING_CHANGED wParam=4 lParam=1"));
    EXPECT_TRUE(LogHas("QUENMAR", "posted WM_BROWSER_SHOW wParam=1 lParam=1"));
}

TEST_F(PageProgramsTest, AuxiliaryInputGoesBackAndClosesItself) {
    FakeCorvina corvina;
    // The back button makes the auxiliary page close its own window through WM_CLOSE, so no window
    // of CLASS_AUX_INPUT remains.
    AuxInputProgram aux(u"N");
    ASSERT_NE(aux.Create(), nullptr);
    Pump(0);
    TapCentre(AuxInputProgram::kBackButton);
    EXPECT_TRUE(Pump(0).quit);
    ASSERT_EQ(corvina.Of(WM_BROWSER_SHOW).size(), 1u);
    EXPECT_FALSE(IsWindow(FindWindowW(CLASS_AUX_INPUT, nullptr)));
    EXPECT_TRUE(LogHas("DORVEL", "received WM_CLOSE"));
}

TEST_F(PageProgramsTest, AuxiliaryInputHidesWhenSwitchedOffAndComesBackWhenOn) {
    AuxInputProgram aux(u"Y");
    ASSERT_NE(aux.Create(), nullptr);
    Pump(0);
    // Key reports arrive as the registered MCU message, with MCU_PARAM_KEY in wParam and the key
    // in lParam.
    const UINT report = RegisterWindowMessageW(REGISTERED_MCU_GET_MODE);
    const struct {
        int key;
        bool shown;
    } steps[] = {{KEY_AUX_OFF, false}, {KEY_AUDIO, false}, {KEY_AUX_ON, true}, {KEY_AUDIO, true}};
    for (const auto& step : steps) {
        PostMessageW(aux.Handle(), report, MCU_PARAM_KEY, step.key);
        Pump(0);
        EXPECT_EQ(IsWindowVisible(aux.Handle()) != FALSE, step.shown) << "after key " << step.key;
    }
    // The page stays topmost, and its window survives being hidden.
    EXPECT_NE(GetWindowLongW(aux.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_TRUE(IsWindow(aux.Handle())) << "the program stays when the input is off";
}

TEST(CommandLine, DiskFlagAndSettingsArgument) {
    struct Case {
        std::u16string line;
        std::optional<bool> disk;
        std::optional<int> argument;
    };
    // The flag is a first word of exactly "Y" or "N", case-sensitive. The argument is the rest
    // read as a whole integer, minus sign allowed. "4x", a lone "-", a trailing blank and
    // "1234567890" all give no argument, while the flag still counts.
    const Case cases[] = {
        {u"Y 4", true, 4},
        {u"N 12", false, 12},
        {u"Y", true, std::nullopt},
        {u"N", false, std::nullopt},
        {u"Y -3", true, -3},
        {u"Y 4x", true, std::nullopt},
        {u"Y 1234567890", true, std::nullopt},
        {u"Yes", std::nullopt, std::nullopt},
        {u"y 4", std::nullopt, std::nullopt},
        {u"", std::nullopt, std::nullopt},
        {u"Y ", true, std::nullopt},
        {u"Y -", true, std::nullopt},
    };
    for (const Case& c : cases) {
        // Narrowing each UTF-16 unit to a char is enough for these ASCII-only lines.
        const std::string label(c.line.begin(), c.line.end());
        EXPECT_EQ(siblings::DiskPresentFlag(c.line), c.disk) << label;
        EXPECT_EQ(siblings::SettingsArgument(c.line), c.argument) << label;
    }
}

TEST(DeviceSettingFile, KeepsWhatCorvinaReadsAndSetsOnePair) {
    struct Case {
        const char* label;
        std::optional<std::string> before;
        BYTE id, value;
        std::vector<uint8_t> after;
    };
    // The count byte is rewritten from the pairs actually kept. A count beyond the pairs drops to
    // the real number plus the new pair, and a file of even length is replaced as if it were
    // absent.
    const Case cases[] = {
        {"no file", std::nullopt, 4, 1, {1, 4, 1}},
        {"new pair appended", std::string("\x01\x02\x00", 3), 4, 1, {2, 2, 0, 4, 1}},
        {"pair replaced in place", std::string("\x02\x04\x00\x06\x03", 5), 4, 1, {2, 4, 1, 6, 3}},
        {"every copy replaced", std::string("\x02\x04\x00\x04\x07", 5), 4, 1, {2, 4, 1, 4, 1}},
        {"even length is ignored by Corvina", std::string("\x01\x06\x03\x00", 4), 4, 1, {1, 4, 1}},
        {"count beyond the pairs", std::string("\x09\x06\x03", 3), 4, 1, {2, 6, 3, 4, 1}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh root, so no case sees another case's file.
        testing_support::TempDeviceRoot root;
        root.MakeDir("\\Programs");
        if (c.before) {
            root.WriteFile("\\Programs\\Setting.dat", *c.before);
        }
        EXPECT_TRUE(siblings::WriteDeviceSetting(c.id, c.value, FILE_DEVICE_SETTINGS)) << c.label;
        EXPECT_EQ(root.ReadFile("\\Programs\\Setting.dat"), c.after) << c.label;
        EXPECT_EQ(siblings::ReadDeviceSetting(c.id, FILE_DEVICE_SETTINGS),
                  std::optional<BYTE>(c.value))
            << c.label;
    }
    testing_support::TempDeviceRoot root;
    // Without a \Programs folder the file cannot be created, so writing fails and reading finds
    // nothing.
    EXPECT_FALSE(siblings::WriteDeviceSetting(4, 1, FILE_DEVICE_SETTINGS)); // no \Programs folder
    EXPECT_EQ(siblings::ReadDeviceSetting(4, FILE_DEVICE_SETTINGS), std::nullopt);
}

} // namespace
} // namespace siblings_test
