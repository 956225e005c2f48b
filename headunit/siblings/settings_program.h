// The settings program's stand-in (class "QUENMAR", started with "Y %d" or "N %d"): a page that
// shows what it was started with, toggles the fixed volume (setting 4 of \Programs\Setting.dat,
// announced with WM_SETTING_CHANGED) and goes back to the media browser.
#pragma once

#include "headunit/siblings/page_window.h"

namespace siblings {

class SettingsProgram : public PageWindow {
public:
    enum ButtonId { ID_FIXED_VOLUME = 1, ID_BACK = 2 };

    explicit SettingsProgram(std::u16string_view commandLine);

    static constexpr RECT kFixedVolumeButton{60, 300, 380, 380};
    static constexpr RECT kBackButton{420, 300, 740, 380};

protected:
    std::vector<std::u16string> InfoLines() const override;
    std::vector<PageButton> Buttons() const override;
    void OnButton(int id) override;

private:
    // Setting 4 as the file held it at the start and as this program last wrote it: nothing else
    // writes the file, so each paint and tap need not read it again.
    bool fixedVolume_;
};

} // namespace siblings
