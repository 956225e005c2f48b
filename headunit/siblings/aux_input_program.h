// The auxiliary-input program's stand-in (class "DORVEL", started with "Y" or "N"): a page that
// shows what it was started with and goes back to the media browser. It hears the head unit's
// keys: the input switched off hides the page (Corvina does not close the program then), switched
// on again shows it above everything.
#pragma once

#include "headunit/siblings/page_window.h"

namespace siblings {

class AuxInputProgram : public PageWindow {
public:
    enum ButtonId { ID_BACK = 1 };

    explicit AuxInputProgram(std::u16string_view commandLine);

    static constexpr RECT kBackButton{240, 300, 560, 380};

    // Once started it owns the screen.
    void Started() override;

protected:
    std::vector<std::u16string> InfoLines() const override;
    std::vector<PageButton> Buttons() const override;
    void OnButton(int id) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

} // namespace siblings
