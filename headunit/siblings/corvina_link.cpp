/*
 * Finds the main window by its class and sends it either a blocking WM_COPYDATA report or a posted
 * message. Both functions log each attempt and the case of a missing window.
 */
#include "headunit/siblings/corvina_link.h"

#include "shared/headunit_interface.h"

namespace siblings {

HWND FindCorvina() {
    HWND corvina = FindWindowW(CLASS_CORVINA, nullptr);
    // A handle that FindWindowW returned but that is no longer a window counts as none.
    return corvina != nullptr && IsWindow(corvina) ? corvina : nullptr;
}

bool SendPlayerReport(const SiblingLog& log, WPARAM code, const std::u16string& path) {
    const std::string what = "WM_COPYDATA code=" + std::to_string(COPYDATA_PLAYER_REPORT) +
                             " wParam=" + std::to_string(code) + " path=" + Quoted(path);
    HWND corvina = FindCorvina();
    if (corvina == nullptr) {
        log.Line("no CORVINA window for " + what);
        return false;
    }
    // The receiver copies the bytes before the send returns; the terminator travels along.
    std::u16string text = path;
    COPYDATASTRUCT data{};
    data.dwData = COPYDATA_PLAYER_REPORT;
    // The byte count includes the terminator: a five-character path gives (5 + 1) * 2 = 12 bytes.
    data.cbData = DWORD((text.size() + 1) * sizeof(char16_t));
    data.lpData = text.data();
    const LRESULT result =
        SendMessageW(corvina, WM_COPYDATA, code, reinterpret_cast<LPARAM>(&data));
    log.Line("sent " + what + " result=" + std::to_string(result));
    // True once sent, whatever the receiver returns; that result goes only to the log.
    return true;
}

bool PostToCorvina(const SiblingLog& log, std::string_view name, UINT message, WPARAM wParam,
                   LPARAM lParam) {
    const std::string what = std::string(name) + " wParam=" + std::to_string(wParam) +
                             " lParam=" + std::to_string(lParam);
    HWND corvina = FindCorvina();
    if (corvina == nullptr) {
        log.Line("no CORVINA window for " + what);
        return false;
    }
    // Posting returns without waiting for the message to be handled.
    const bool posted = PostMessageW(corvina, message, wParam, lParam) != FALSE;
    log.Line(std::string(posted ? "posted " : "cannot post ") + what);
    return posted;
}

} // namespace siblings
