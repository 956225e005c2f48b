#include "headunit/siblings/settings_program.h"

#include "headunit/siblings/command_line.h"
#include "headunit/siblings/corvina_link.h"
#include "headunit/siblings/device_setting_file.h"
#include "shared/headunit_interface.h"

namespace siblings {

namespace {

// Widens each byte into one UTF-16 unit, which leaves ASCII text such as the digits from
// std::to_string unchanged.
std::u16string Ascii(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

} // namespace

SettingsProgram::SettingsProgram(std::u16string_view commandLine)
    : PageWindow(CLASS_SETTINGS, TEXT("Quenmar"), u"Settings", RGB(40, 44, 60), commandLine),
      fixedVolume_(ReadDeviceSetting(SETTING_ID_4, FILE_DEVICE_SETTINGS).value_or(0) != 0) {}

std::vector<std::u16string> SettingsProgram::InfoLines() const {
    // Both values are optionals, so each info line has a third wording for "not given on the
    // command line".
    const auto disk = DiskPresentFlag(CommandLine());
    const auto argument = SettingsArgument(CommandLine());
    return {
        u"Started with \"" + CommandLine() + u"\"",
        disk ? (*disk ? u"USB disk: present" : u"USB disk: absent") : u"USB disk: not told",
        argument ? u"Settings argument: " + Ascii(std::to_string(*argument))
                 : u"Settings argument: none",
    };
}

std::vector<PageButton> SettingsProgram::Buttons() const {
    return {
        {ID_FIXED_VOLUME, kFixedVolumeButton,
         fixedVolume_ ? u"Fixed volume: on" : u"Fixed volume: off"},
        {ID_BACK, kBackButton, u"Back to media"},
    };
}

void SettingsProgram::OnButton(int id) {
    if (id == ID_FIXED_VOLUME) {
        // The value written is the opposite of the cached state: on writes 0 and off writes 1.
        const BYTE value = fixedVolume_ ? 0 : 1;
        if (!WriteDeviceSetting(SETTING_ID_4, value, FILE_DEVICE_SETTINGS)) {
            Log().Line("cannot write the settings file");
            return;
        }
        fixedVolume_ = value != 0;
        Log().Line("setting " + std::to_string(SETTING_ID_4) + " is now " + std::to_string(value));
        PostToCorvina(Log(), "WM_SETTING_CHANGED", WM_SETTING_CHANGED, SETTING_ID_4, value);
        // Invalidating the window makes the next paint relabel the button from the new
        // fixedVolume_.
        InvalidateRect(Handle(), nullptr, FALSE);
        return;
    }
    if (id == ID_BACK) {
        // The browser is asked first. The WM_CLOSE posted next reaches Dispatch, which destroys
        // the window and ends the message loop.
        PostToCorvina(Log(), "WM_BROWSER_SHOW", WM_BROWSER_SHOW, BROWSER_SHOW_AUDIO, 1);
        PostMessageW(Handle(), WM_CLOSE, 0, 0);
    }
}

} // namespace siblings
