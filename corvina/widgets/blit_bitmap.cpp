/*
 * Each copy selects the bitmap into a fresh memory context compatible with the target, blits or
 * colour-keys from it, then restores the old selection and deletes the context.
 */
#include "corvina/widgets/blit_bitmap.h"

void BlitBitmap(HDC hdc, int xDest, int yDest, int width, int height, HBITMAP bitmap, int xSrc,
                int ySrc, BOOL transparent, COLORREF colorKey) {
    HDC memoryDc = CreateCompatibleDC(hdc);
    HGDIOBJ previous = SelectObject(memoryDc, bitmap);
    if (transparent) {
        TransparentImage(hdc, xDest, yDest, width, height, memoryDc, xSrc, ySrc, width, height,
                         colorKey);
    } else {
        BitBlt(hdc, xDest, yDest, width, height, memoryDc, xSrc, ySrc, SRCCOPY);
    }
    SelectObject(memoryDc, previous);
    DeleteDC(memoryDc);
}

void BlitWholeBitmap(HDC hdc, int x, int y, HBITMAP bitmap) {
    BITMAP info;
    memset(&info, 0, sizeof info);
    // The memset matters: when GetObjectW fails for a null or invalid handle, info stays zeroed
    // and the size check below returns.
    GetObjectW(bitmap, sizeof info, &info);
    if (info.bmWidth <= 0 || info.bmHeight <= 0) {
        return;
    }
    BlitBitmap(hdc, x, y, info.bmWidth, info.bmHeight, bitmap, 0, 0, FALSE, 0);
}
