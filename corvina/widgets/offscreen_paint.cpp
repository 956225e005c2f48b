/*
 * Double-buffers painting. Begin creates a memory device context and a bitmap the size of the
 * area, the caller draws into it, and End copies the result to the target in one step and frees
 * both. Only one composition is open at a time, and the destructor ends one left open.
 */
#include "corvina/widgets/offscreen_paint.h"

OffscreenPaint::OffscreenPaint()
    : targetDc(NULL), memoryDc(NULL), bitmap(NULL), previousBitmap(NULL) {
    previousOrigin.x = 0;
    previousOrigin.y = 0;
    SetRect(&paintArea, 0, 0, 0, 0);
}

OffscreenPaint::~OffscreenPaint() {
    End();
}

HDC OffscreenPaint::Begin(HDC target, const RECT* area) {
    if (memoryDc != NULL || target == NULL || area == NULL) {
        return NULL;
    }
    int width = area->right - area->left;
    int height = area->bottom - area->top;
    if (width <= 0 || height <= 0) {
        return NULL;
    }
    memoryDc = CreateCompatibleDC(target);
    bitmap = CreateCompatibleBitmap(target, width, height);
    // Either creation can fail alone; whichever succeeded is released, so a failed Begin leaves
    // nothing open.
    if (memoryDc == NULL || bitmap == NULL) {
        if (bitmap != NULL) {
            DeleteObject(bitmap);
        }
        if (memoryDc != NULL) {
            DeleteDC(memoryDc);
        }
        memoryDc = NULL;
        bitmap = NULL;
        return NULL;
    }
    targetDc = target;
    paintArea = *area;
    previousBitmap = SelectObject(memoryDc, bitmap);
    // Example: for an area at left 10, top 20, a point drawn at (10, 20) lands on the bitmap's
    // pixel (0, 0).
    SetViewportOrgEx(memoryDc, -area->left, -area->top, &previousOrigin);
    return memoryDc;
}

void OffscreenPaint::End() {
    if (memoryDc == NULL) {
        return;
    }
    // The origin is restored first so that source point (0, 0) of the BitBlt is the bitmap's
    // corner again.
    SetViewportOrgEx(memoryDc, previousOrigin.x, previousOrigin.y, NULL);
    BitBlt(targetDc, paintArea.left, paintArea.top, paintArea.right - paintArea.left,
           paintArea.bottom - paintArea.top, memoryDc, 0, 0, SRCCOPY);
    SelectObject(memoryDc, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(memoryDc);
    memoryDc = NULL;
    bitmap = NULL;
    targetDc = NULL;
}
