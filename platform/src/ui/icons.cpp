// LoadIconW and LoadCursorW: handles that programs only pass on (a class icon, WM_GETICON).
#include <map>
#include <mutex>

#include "gdi/gdi_objects.h"

using namespace platform;
using namespace platform::gdi;

namespace {

// One handle per icon of a module, as the platform shares loaded icons: loading one again (a
// window answering WM_GETICON each time) makes nothing new.
HICON SharedIcon(HINSTANCE module, uintptr_t name) {
    static std::mutex mutex;
    static std::map<std::pair<HINSTANCE, uintptr_t>, HICON> icons;
    std::lock_guard lock(mutex);
    auto& icon = icons[{module, name}];
    if (icon == nullptr) {
        auto object = std::make_shared<IconObject>();
        object->stock = true;
        icon = static_cast<HICON>(AddObject(std::move(object)));
    }
    return icon;
}

} // namespace

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (instance == nullptr && name == IDI_APPLICATION) {
        return SharedIcon(nullptr, reinterpret_cast<uintptr_t>(name));
    }
    // Only numbered icons are shared by number; a named one is found, then known by its resource.
    HRSRC group = FindResourceW(instance, name, RT_GROUP_ICON);
    if (group == nullptr) {
        return nullptr;
    }
    return SharedIcon(instance, reinterpret_cast<uintptr_t>(group));
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    // The head unit shows no cursor; the arrow is the one cursor there is.
    if (instance != nullptr || name != IDC_ARROW) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return SharedIcon(nullptr, reinterpret_cast<uintptr_t>(name) | 0x10000);
}
