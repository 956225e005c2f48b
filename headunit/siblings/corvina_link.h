// What the stand-ins send to Corvina's main window (class "CORVINA"), each logged.
#pragma once

#include <string>
#include <string_view>

#include <windows.h>

#include "headunit/siblings/sibling_log.h"

namespace siblings {

// Corvina's main window, or null when none runs.
HWND FindCorvina();

// The player report: WM_COPYDATA with COPYDATA_PLAYER_REPORT, wParam the report code, the path
// as a zero-terminated UTF-16 string. False when no Corvina window exists.
bool SendPlayerReport(const SiblingLog& log, WPARAM code, const std::u16string& path);

// Posts a private message to Corvina; name is for the log. False when no Corvina window exists
// or the post fails.
bool PostToCorvina(const SiblingLog& log, std::string_view name, UINT message, WPARAM wParam,
                   LPARAM lParam);

} // namespace siblings
