// RegisterClassW and UnregisterClassW: window classes are per process.
#include "window_manager.h"

using namespace platform::ui;

// The name must be a real, non-empty string; an atom given as a name is refused the same way as a
// null pointer or an empty name.
ATOM RegisterClassW(const WNDCLASSW* windowClass) {
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(windowClass->lpszClassName) || windowClass->lpszClassName[0] == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Only these fields of WNDCLASSW are kept; any others the caller fills in are dropped.
    auto entry = std::make_shared<WindowClass>();
    entry->name = windowClass->lpszClassName;
    entry->style = windowClass->style;
    entry->proc = windowClass->lpfnWndProc;
    entry->instance = windowClass->hInstance;
    entry->icon = windowClass->hIcon;
    entry->cursor = windowClass->hCursor;
    entry->background = windowClass->hbrBackground;

    auto& manager = WindowManager::Get();
    std::lock_guard lock(manager.Mutex());
    auto& classes = manager.Classes();
    // Names are compared after FoldName, so two names that differ only in case count as one class.
    const auto key = FoldName(entry->name);
    if (classes.contains(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    classes.emplace(key, std::move(entry));
    // The value is only ever tested for non-zero.
    return ATOM(MAXINTATOM + (classes.size() & 0x3FFF));
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    if (className == nullptr || IS_INTRESOURCE(className)) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    auto& manager = WindowManager::Get();
    std::lock_guard lock(manager.Mutex());
    const auto key = FoldName(className);
    auto& classes = manager.Classes();
    auto it = classes.find(key);
    if (it == classes.end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // The class is compared by identity, so every window still in the table counts, including one
    // that is being destroyed.
    for (auto& [value, window] : manager.Windows()) {
        if (window->windowClass == it->second) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    }
    classes.erase(it);
    return TRUE;
}
