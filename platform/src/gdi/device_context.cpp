// Device contexts: creation, selection of objects, viewport origin, colours and modes.
#include "device_context.h"

#include <optional>

#include "ui/window_manager.h"

namespace platform::gdi {

namespace {

// Gives a new DC the system font and the white brush. The bitmap slot is left alone, so a memory
// DC sets its own and a window DC has none.
void SelectDefaults(DeviceContext& dc) {
    dc.fontHandle = GetStockObject(SYSTEM_FONT);
    dc.font = Find<FontObject>(dc.fontHandle);
    dc.brushHandle = GetStockObject(WHITE_BRUSH);
    dc.brush = Find<BrushObject>(dc.brushHandle);
}

} // namespace

// A memory DC draws on the pixels of its selected bitmap; Pixels() decodes a resource bitmap on
// first use. A window DC draws on the surface it was made with.
Surface* DeviceContext::Target() {
    if (memory) {
        return bitmap ? &bitmap->Pixels() : nullptr;
    }
    return windowSurface.get();
}

Region DeviceContext::Clip() {
    if (memory) {
        // A memory DC may draw anywhere on its bitmap, so a 40 by 30 bitmap gives the one
        // rectangle (0, 0, 40, 30). With no bitmap the clip is empty.
        return bitmap ? Region(Rect{0, 0, bitmap->Width(), bitmap->Height()}) : Region();
    }
    return windowClip;
}

void DeviceContext::Damage(const Rect& device) {
    // Nothing is reported for memory DCs, for DCs with no top-level window or for an empty
    // rectangle. Anything else is cut to the window's clip first.
    if (memory || topLevel == nullptr || device.Empty()) {
        return;
    }
    ui::ReportDamage(topLevel, windowClip.Intersect(device));
}

std::shared_ptr<DeviceContext> FindDC(HDC hdc) {
    // Null when the handle is unknown or names an object of another kind.
    return Find<DeviceContext>(hdc);
}

HDC CreateWindowDC(std::shared_ptr<Surface> surface, const Region& clip, int originX, int originY,
                   HWND hwnd, HWND topLevel) {
    // memory stays at its default of false, so this is a window DC and Target and Clip use
    // windowSurface and windowClip.
    auto dc = std::make_shared<DeviceContext>();
    dc->windowSurface = std::move(surface);
    dc->windowClip = clip;
    dc->originX = originX;
    dc->originY = originY;
    dc->hwnd = hwnd;
    dc->topLevel = topLevel;
    SelectDefaults(*dc);
    return static_cast<HDC>(AddObject(std::move(dc)));
}

bool ReleaseWindowDC(HWND hwnd, HDC hdc) {
    auto dc = FindDC(hdc);
    // Memory DCs are ended by DeleteDC instead. A null hwnd accepts a window DC of any window.
    if (!dc || dc->memory || (hwnd != nullptr && dc->hwnd != hwnd)) {
        return false;
    }
    return RemoveObject(hdc);
}

} // namespace platform::gdi

using namespace platform;
using namespace platform::gdi;

HDC CreateCompatibleDC(HDC) {
    // The argument is not used. Every memory DC starts on the 1 by 1 stock bitmap, whose selection
    // count is never changed.
    auto dc = std::make_shared<DeviceContext>();
    dc->memory = true;
    dc->bitmapHandle = StockBitmap();
    dc->bitmap = Find<BitmapObject>(dc->bitmapHandle);
    SelectDefaults(*dc);
    return static_cast<HDC>(AddObject(std::move(dc)));
}

BOOL DeleteDC(HDC hdc) {
    auto dc = FindDC(hdc);
    // Only memory DCs are deleted here; window DCs go through ReleaseWindowDC.
    if (!dc || !dc->memory) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Giving the count back lets the bitmap be deleted or selected into another memory DC
    // afterwards.
    if (dc->bitmap && !dc->bitmap->stock) {
        --dc->bitmap->selections;
    }
    dc->bitmap.reset();
    return RemoveObject(hdc) ? TRUE : FALSE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ handle) {
    auto dc = FindDC(hdc);
    auto object = FindObject(handle);
    if (!dc || !object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Each branch returns the handle that was selected before, so a caller can restore it. Regions
    // and other kinds give null without setting an error.
    if (auto bitmap = std::dynamic_pointer_cast<BitmapObject>(object)) {
        if (!dc->memory) {
            return nullptr;
        }
        // Reselecting the current bitmap must return here: its count is already 1, so the check
        // below would refuse it.
        if (bitmap == dc->bitmap) {
            return handle;
        }
        // A bitmap is drawn on through one memory DC at a time.
        if (!bitmap->stock && bitmap->selections > 0) {
            return nullptr;
        }
        // The old bitmap's count drops before the new one's rises. Stock bitmaps are shared by
        // many DCs and are never counted.
        if (dc->bitmap && !dc->bitmap->stock) {
            --dc->bitmap->selections;
        }
        if (!bitmap->stock) {
            ++bitmap->selections;
        }
        dc->bitmap = std::move(bitmap);
        return std::exchange(dc->bitmapHandle, handle);
    }
    if (auto font = std::dynamic_pointer_cast<FontObject>(object)) {
        dc->font = std::move(font);
        return std::exchange(dc->fontHandle, handle);
    }
    if (auto brush = std::dynamic_pointer_cast<BrushObject>(object)) {
        dc->brush = std::move(brush);
        return std::exchange(dc->brushHandle, handle);
    }
    return nullptr;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT previous) {
    auto dc = FindDC(hdc);
    if (!dc) {
        return FALSE;
    }
    // The old origin is read before it is overwritten.
    if (previous != nullptr) {
        *previous = POINT{dc->viewportX, dc->viewportY};
    }
    // DeviceX and DeviceY add this to the window's origin: viewport (5, 0) and origin (100, 40)
    // take logical (2, 3) to device (107, 43).
    dc->viewportX = x;
    dc->viewportY = y;
    return TRUE;
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT origin) {
    auto dc = FindDC(hdc);
    if (!dc || origin == nullptr) {
        return FALSE;
    }
    *origin = POINT{dc->viewportX, dc->viewportY};
    return TRUE;
}

int SetBkMode(HDC hdc, int mode) {
    auto dc = FindDC(hdc);
    // Any other mode is refused with 0, and the current mode stays in place.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) {
        return 0;
    }
    return std::exchange(dc->backgroundMode, mode);
}

int GetBkMode(HDC hdc) {
    auto dc = FindDC(hdc);
    return dc ? dc->backgroundMode : 0;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    auto dc = FindDC(hdc);
    // The top byte is cleared before the colour is stored, and the previous colour is returned.
    // CLR_INVALID means the DC is unknown.
    return dc ? std::exchange(dc->textColor, color & 0x00FFFFFFu) : CLR_INVALID;
}

COLORREF GetTextColor(HDC hdc) {
    auto dc = FindDC(hdc);
    return dc ? dc->textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    auto dc = FindDC(hdc);
    return dc ? std::exchange(dc->backgroundColor, color & 0x00FFFFFFu) : CLR_INVALID;
}

namespace {

// One pixel that a DC may touch: on its surface and inside its clip.
struct PixelSpot {
    // Held so the DC stays alive for the Damage call after the pixel is written.
    std::shared_ptr<DeviceContext> dc;
    Pixel* pixel;
    int x, y; // device coordinates
};

std::optional<PixelSpot> PixelOf(HDC hdc, int x, int y) {
    auto dc = FindDC(hdc);
    Surface* target = dc ? dc->Target() : nullptr;
    if (target == nullptr) {
        return std::nullopt;
    }
    const int dx = dc->DeviceX(x);
    const int dy = dc->DeviceY(y);
    // A point must be on the surface and also inside the clip; a window DC's clip can be smaller
    // than its surface.
    if (!target->Contains(dx, dy) || !dc->Clip().Contains(dx, dy)) {
        return std::nullopt;
    }
    return PixelSpot{dc, &target->At(dx, dy), dx, dy};
}

} // namespace

COLORREF GetPixel(HDC hdc, int x, int y) {
    const auto spot = PixelOf(hdc, x, y);
    // Points outside the surface or the clip read as CLR_INVALID, the same as an unknown handle.
    return spot ? ToColorRef(*spot->pixel) : CLR_INVALID;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    const auto spot = PixelOf(hdc, x, y);
    if (!spot) {
        return CLR_INVALID;
    }
    *spot->pixel = ToPixel(color);
    // The one-pixel rectangle goes to Damage, which ignores it for memory DCs.
    spot->dc->Damage(Rect{spot->x, spot->y, spot->x + 1, spot->y + 1});
    // Returns the requested colour with its top byte cleared, not a value read back from the
    // pixel.
    return color & 0x00FFFFFFu;
}
