// The GDI handle table, stock objects, GetObjectW and DeleteObject.
#include "gdi_objects.h"

#include <algorithm>
#include <cstring>

#include "device_context.h"
#include "handle_table.h"

namespace platform::gdi {

namespace {

// Built on the first call, so handles made by static initialisers elsewhere still find a table.
HandleTable<GdiObject>& TheTable() {
    // Apart from kernel handles (0x1000 up) and window handles (a process tag in the high half);
    // never destroyed, so it outlives every static object that holds a handle.
    static auto* table = new HandleTable<GdiObject>(0x20000000);
    return *table;
}

LOGFONTW SystemFontLog() {
    // Zeroing the whole struct leaves every field not set below at 0, including italic.
    LOGFONTW log{};
    log.lfHeight = 16;
    log.lfWeight = FW_NORMAL;
    std::u16string_view face = text::kSystemFace;
    // At most LF_FACESIZE - 1 characters are copied, so the last slot keeps its zero and the name
    // is always terminated.
    const size_t n = std::min(face.size(), size_t(LF_FACESIZE - 1));
    std::copy_n(face.begin(), n, log.lfFaceName);
    return log;
}

HGDIOBJ MakeStock(std::shared_ptr<GdiObject> object) {
    // The object is marked before it enters the table, so DeleteObject leaves it in place and
    // selection counts skip it.
    object->stock = true;
    return AddObject(std::move(object));
}

} // namespace

HGDIOBJ AddObject(std::shared_ptr<GdiObject> object) {
    // The table's value itself becomes the handle, cast to a pointer type.
    return reinterpret_cast<HGDIOBJ>(TheTable().Add(std::move(object)));
}

std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle) {
    return TheTable().Find(reinterpret_cast<uintptr_t>(handle));
}

bool RemoveObject(HGDIOBJ handle) {
    // True only when the handle was in the table. The object is released once its last holder lets
    // go of it.
    return TheTable().Remove(reinterpret_cast<uintptr_t>(handle)) != nullptr;
}

std::optional<Region> RegionOf(HRGN region) {
    auto object = Find<RegionObject>(region);
    if (!object) {
        return std::nullopt;
    }
    // The region is copied out, so later changes to the handle's region do not reach the caller.
    return object->region;
}

int RegionKind(const Region& region) {
    if (region.Empty()) {
        return NULLREGION;
    }
    // One rectangle gives SIMPLEREGION; two or more give COMPLEXREGION.
    return region.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

std::shared_ptr<const text::Font> FontObject::Get() {
    // call_once lets the first caller open the font, and every later or concurrent caller gets the
    // same result.
    std::call_once(opened_, [&] {
        text::FontRequest request;
        // The face runs to the first zero within LF_FACESIZE. A name with no zero there is taken
        // whole.
        const auto* end = std::find(log.lfFaceName, log.lfFaceName + LF_FACESIZE, u'\0');
        request.face.assign(log.lfFaceName, end);
        if (request.face.empty()) {
            request.face = text::kSystemFace;
        }
        request.height = log.lfHeight;
        // FW_DONTCARE is requested as FW_NORMAL.
        request.weight = log.lfWeight == FW_DONTCARE ? FW_NORMAL : log.lfWeight;
        request.italic = log.lfItalic != 0;
        font_ = text::Font::Open(request);
    });
    return font_;
}

HGDIOBJ StockBitmap() {
    // Made on the first call and shared by every memory DC from then on. As a stock object it is
    // never counted or deleted.
    static HGDIOBJ bitmap = MakeStock(std::make_shared<BitmapObject>(Surface(1, 1)));
    return bitmap;
}

BitmapObject::BitmapObject(Surface s)
    : width_(s.Width()), height_(s.Height()), surface_(std::move(s)) {
    // Marks the bitmap as decoded, so Pixels never runs the decoder on the null layout_.
    std::call_once(decoded_, [] {}); // nothing to decode
}

BitmapObject::BitmapObject(const resources::BmpLayout& layout, std::span<const uint8_t> bytes,
                           std::shared_ptr<const void> bytesHolder)
    : width_(layout.width), height_(layout.height),
      layout_(std::make_unique<resources::BmpLayout>(layout)), bytes_(bytes),
      bytesHolder_(std::move(bytesHolder)) {}

Surface& BitmapObject::Pixels() {
    std::call_once(decoded_, [this] {
        // Runs once. Afterwards the layout, the span and the holder of the source bytes are
        // released, and only the decoded surface is kept.
        surface_ = resources::DecodeBmpPixels(*layout_, bytes_);
        layout_.reset();
        bytes_ = {};
        bytesHolder_.reset();
    });
    return surface_;
}

} // namespace platform::gdi

using namespace platform;
using namespace platform::gdi;

HGDIOBJ GetStockObject(int index) {
    // All seven statics are made on the first call, whatever index is asked for. Every later call
    // returns the same handles.
    static const HGDIOBJ white =
        MakeStock(std::make_shared<BrushObject>(RGB(255, 255, 255), false));
    static const HGDIOBJ light =
        MakeStock(std::make_shared<BrushObject>(RGB(192, 192, 192), false));
    static const HGDIOBJ gray = MakeStock(std::make_shared<BrushObject>(RGB(128, 128, 128), false));
    static const HGDIOBJ dark = MakeStock(std::make_shared<BrushObject>(RGB(64, 64, 64), false));
    static const HGDIOBJ black = MakeStock(std::make_shared<BrushObject>(RGB(0, 0, 0), false));
    static const HGDIOBJ hollow = MakeStock(std::make_shared<BrushObject>(0, true));
    static const HGDIOBJ systemFont = MakeStock(std::make_shared<FontObject>(SystemFontLog()));
    switch (index) {
    case WHITE_BRUSH:
        return white;
    case LTGRAY_BRUSH:
        return light;
    case GRAY_BRUSH:
        return gray;
    case DKGRAY_BRUSH:
        return dark;
    case BLACK_BRUSH:
        return black;
    case NULL_BRUSH:
        return hollow;
    case SYSTEM_FONT:
        return systemFont;
    default:
        return nullptr; // names no stock object
    }
}

int GetObjectW(HGDIOBJ handle, int size, LPVOID buffer) {
    auto object = FindObject(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (auto bitmap = std::dynamic_pointer_cast<BitmapObject>(object)) {
        // A null buffer asks only for the size that is needed.
        if (buffer == nullptr) {
            return int(sizeof(BITMAP));
        }
        // A buffer that is too small gives 0 without setting an error.
        if (size < int(sizeof(BITMAP))) {
            return 0;
        }
        BITMAP info{};
        info.bmWidth = bitmap->Width();
        info.bmHeight = bitmap->Height();
        // Pixels are 32-bit, four bytes each, so a 10-pixel-wide bitmap reports 40 bytes per row.
        info.bmWidthBytes = info.bmWidth * 4;
        info.bmPlanes = 1;
        info.bmBitsPixel = 32;
        std::memcpy(buffer, &info, sizeof info);
        return int(sizeof info);
    }
    if (auto font = std::dynamic_pointer_cast<FontObject>(object)) {
        if (buffer == nullptr) {
            return int(sizeof(LOGFONTW));
        }
        if (size < int(sizeof(LOGFONTW))) {
            return 0;
        }
        // The LOGFONTW held by the font object is copied out whole.
        std::memcpy(buffer, &font->log, sizeof(LOGFONTW));
        return int(sizeof(LOGFONTW));
    }
    // Regions, brushes, icons and DCs have no description here and give 0.
    return 0;
}

DWORD GetObjectType(HGDIOBJ handle) {
    auto object = FindObject(handle);
    // Gives 0 for an unknown handle; icons answer kIconKind.
    return object ? object->Kind() : 0;
}

BOOL DeleteObject(HGDIOBJ handle) {
    auto object = FindObject(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (object->stock) {
        // Stock objects report success but stay in the table.
        return TRUE;
    }
    if (std::dynamic_pointer_cast<DeviceContext>(object)) {
        return FALSE; // DeleteDC or ReleaseDC
    }
    // As on the platform, a bitmap selected into a device context stays.
    if (auto bitmap = std::dynamic_pointer_cast<BitmapObject>(object);
        bitmap && bitmap->selections > 0) {
        // A count above zero means the bitmap is selected into a memory DC. DeleteDC, or selecting
        // another bitmap, brings the count back to zero.
        return FALSE;
    }
    return RemoveObject(handle) ? TRUE : FALSE;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    // Only the colour's low three bytes are kept.
    return static_cast<HBRUSH>(
        AddObject(std::make_shared<BrushObject>(color & 0x00FFFFFFu, false)));
}
