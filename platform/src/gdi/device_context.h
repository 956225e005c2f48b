// Device contexts: what a drawing call draws on (a window's part of its top-level surface, or a
// memory DC's selected bitmap), with the viewport origin, colours and selected objects.
#pragma once

#include <memory>

#include "gdi_objects.h"

namespace platform::gdi {

class DeviceContext : public GdiObject {
public:
    DWORD Kind() const override { return memory ? OBJ_MEMDC : OBJ_DC; }

    // The surface drawn on; null when there is none.
    Surface* Target();
    // Where drawing may go, in device (surface) coordinates.
    Region Clip();
    // Logical to device coordinates: the viewport origin, then the window's place in its surface.
    int DeviceX(int x) const { return x + viewportX + originX; }
    int DeviceY(int y) const { return y + viewportY + originY; }
    // Reports drawn pixels of a window DC to the display.
    void Damage(const Rect& device);

    bool memory = false;

    // Window DCs.
    std::shared_ptr<Surface> windowSurface;
    Region windowClip;
    int originX = 0;
    int originY = 0;
    HWND hwnd = nullptr;
    HWND topLevel = nullptr;

    // Selected objects.
    HGDIOBJ bitmapHandle = nullptr;
    std::shared_ptr<BitmapObject> bitmap;
    HGDIOBJ fontHandle = nullptr;
    std::shared_ptr<FontObject> font;
    HGDIOBJ brushHandle = nullptr;
    std::shared_ptr<BrushObject> brush;

    int viewportX = 0;
    int viewportY = 0;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF backgroundColor = RGB(255, 255, 255);
    int backgroundMode = OPAQUE;
};

// A DC that draws on a window's part of its top-level surface (clip in surface coordinates,
// origin: the window's client (0, 0) there).
HDC CreateWindowDC(std::shared_ptr<Surface> surface, const Region& clip, int originX, int originY,
                   HWND hwnd, HWND topLevel);
// Ends a DC from GetDC or BeginPaint; false when it is no such DC of that window.
bool ReleaseWindowDC(HWND hwnd, HDC hdc);

// The DC behind a handle, or null.
std::shared_ptr<DeviceContext> FindDC(HDC hdc);

} // namespace platform::gdi
