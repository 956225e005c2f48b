// The off-screen composition every paint routine follows: the area is drawn into a memory device
// context whose origin makes window coordinates land in it, then copied to the target with one
// BitBlt, the only visible step.
#pragma once

#include <windows.h>

class OffscreenPaint {
public:
    OffscreenPaint();
    // Ends a composition that is still open.
    ~OffscreenPaint();
    OffscreenPaint(const OffscreenPaint&) = delete;
    OffscreenPaint& operator=(const OffscreenPaint&) = delete;

    // Opens a memory device context for the area (window coordinates) of the target and returns
    // it, drawn on in window coordinates; NULL when the area is empty or a composition is open.
    HDC Begin(HDC target, const RECT* area);
    // Restores the origin, copies the area to the target at its place, and releases the memory
    // device context and its bitmap. A target from GetDC stays the caller's to release.
    void End();

private:
    HDC targetDc;
    HDC memoryDc;
    HBITMAP bitmap;
    HGDIOBJ previousBitmap;
    POINT previousOrigin;
    RECT paintArea;
};
