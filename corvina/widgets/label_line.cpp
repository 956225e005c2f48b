/*
 * Draws one label line onto a device context, restoring the background under it first.
 */
#include "corvina/widgets/label_line.h"

#include "corvina/widgets/blit_bitmap.h"

BOOL DrawLabelLine(HDC hdc, WCHAR (&text)[MAX_PATH], const RECT& rect, HBITMAP background) {
    if (hdc == NULL) {
        return FALSE;
    }
    text[MAX_PATH - 1] = 0;
    if (text[0] == 0) {
        return TRUE;
    }
    if (background != NULL) {
        // The source point equals the destination, so the background bitmap is laid out in the
        // parent's client coordinates.
        BlitBitmap(hdc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   background, rect.left, rect.top, FALSE, 0);
    }
    RECT area = rect;
    DrawTextW(hdc, text, -1, &area, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    return TRUE;
}
