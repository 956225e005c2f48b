// Copies of skin bitmaps onto a device context: a rectangle of a bitmap (opaque or colour-keyed)
// and a whole bitmap at its own size. Each call uses its own memory device context.
#pragma once

#include <windows.h>

// The skin's colour key: magenta pixels of a control bitmap are not drawn.
#define SKIN_COLOR_KEY RGB(255, 0, 255)

// Copies width x height pixels from (xSrc, ySrc) of the bitmap to (xDest, yDest); with
// transparent set, source pixels of colorKey leave the target as it was. The bitmap must be
// valid.
void BlitBitmap(HDC hdc, int xDest, int yDest, int width, int height, HBITMAP bitmap, int xSrc,
                int ySrc, BOOL transparent, COLORREF colorKey);

// An opaque copy of the whole bitmap to (x, y); a null or invalid bitmap draws nothing.
void BlitWholeBitmap(HDC hdc, int x, int y, HBITMAP bitmap);
