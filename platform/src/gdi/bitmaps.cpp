// Bitmaps: compatible bitmaps (always 32 bits a pixel) and bitmaps loaded from resources.
#include "platform/idle_work.h"
#include "platform/resources.h"
#include "resources/module_table.h"

#include "gdi_objects.h"

using namespace platform;
using namespace platform::gdi;

namespace {

// Larger than any screen of the platform; refused rather than allocated.
constexpr int kLargestSide = 8192;

} // namespace

// Every bitmap is 32 bits a pixel, also one made for a memory DC (where the platform would
// make a monochrome one): the programs never rely on that.
HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return static_cast<HBITMAP>(AddObject(std::make_shared<BitmapObject>(Surface(width, height))));
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    HRSRC resource = FindResourceW(instance, name, RT_BITMAP);
    if (resource == nullptr) {
        return nullptr;
    }
    HGLOBAL loaded = LoadResource(instance, resource);
    const DWORD size = SizeofResource(instance, resource);
    const auto* bytes = static_cast<const uint8_t*>(LockResource(loaded));
    if (bytes == nullptr || size == 0) {
        return nullptr;
    }
    const std::span<const uint8_t> data(bytes, size);
    const auto layout = resources::ReadBmpLayout(data);
    if (!layout) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    auto bitmap = std::make_shared<BitmapObject>(
        *layout, data, resources::ModuleTable::Instance().BytesHolder(instance));
    platform::DeferUntilIdle([weak = std::weak_ptr<BitmapObject>(bitmap)] {
        if (auto alive = weak.lock()) {
            alive->Pixels();
        }
    });
    return static_cast<HBITMAP>(AddObject(std::move(bitmap)));
}
