#include "headunit/siblings/aux_input_program.h"

#include "headunit/siblings/command_line.h"
#include "headunit/siblings/corvina_link.h"
#include "shared/headunit_interface.h"

namespace siblings {

AuxInputProgram::AuxInputProgram(std::u16string_view commandLine)
    : PageWindow(CLASS_AUX_INPUT, TEXT("Dorvel"), u"Auxiliary input", RGB(60, 40, 30),
                 commandLine) {}

std::vector<std::u16string> AuxInputProgram::InfoLines() const {
    const auto disk = DiskPresentFlag(CommandLine());
    return {
        u"Started with \"" + CommandLine() + u"\"",
        disk ? (*disk ? u"USB disk: present" : u"USB disk: absent") : u"USB disk: not told",
    };
}

std::vector<PageButton> AuxInputProgram::Buttons() const {
    return {{ID_BACK, kBackButton, u"Back to media"}};
}

void AuxInputProgram::OnButton(int id) {
    if (id != ID_BACK) {
        return;
    }
    // Corvina does not close this program when it leaves the auxiliary input: it closes itself.
    PostToCorvina(Log(), "WM_BROWSER_SHOW", WM_BROWSER_SHOW, BROWSER_SHOW_AUDIO, 1);
    PostMessageW(Handle(), WM_CLOSE, 0, 0);
}

LRESULT AuxInputProgram::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = PageWindow::OnMessage(message, wParam, lParam);
    if (message == 0 || message != Registered().mcuGetMode || wParam != MCU_PARAM_KEY) {
        return result;
    }
    if (lParam == KEY_AUX_OFF) {
        ShowWindow(Handle(), SW_HIDE);
    } else if (lParam == KEY_AUX_ON) {
        ShowWindow(Handle(), SW_SHOW);
        Started();
    }
    return result;
}

void AuxInputProgram::Started() {
    // Above Corvina's window, which is topmost, as Corvina itself puts it when it asks for the
    // auxiliary input while the program runs.
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

} // namespace siblings
