#include "corvina/widgets/timed_label.h"

#include "corvina/widgets/blit_bitmap.h"

TimedLabel::TimedLabel() : parent(NULL), timerId(-1) {
    text[0] = 0;
    SetRect(&rect, 0, 0, 0, 0);
}

TimedLabel::~TimedLabel() {
    KillTimer(parent, static_cast<UINT_PTR>(timerId));
    text[0] = 0;
    InvalidateRect(parent, &rect, FALSE);
}

BOOL TimedLabel::Create(int labelTimerId, const RECT* labelRect, HWND parentWindow) {
    timerId = labelTimerId;
    if (labelRect != NULL) {
        rect = *labelRect;
    }
    parent = parentWindow;
    return TRUE;
}

void TimedLabel::Show(UINT milliseconds) {
    InvalidateRect(parent, &rect, FALSE);
    UpdateWindow(parent);
    SetTimer(parent, static_cast<UINT_PTR>(timerId), milliseconds, NULL);
}

void TimedLabel::Clear() {
    KillTimer(parent, static_cast<UINT_PTR>(timerId));
    text[0] = 0;
    InvalidateRect(parent, &rect, FALSE);
    UpdateWindow(parent);
}

void TimedLabel::OnTimer(UINT_PTR id) {
    if (id == static_cast<UINT_PTR>(timerId)) {
        Clear();
    }
}

BOOL TimedLabel::Draw(HDC hdc, HBITMAP background) {
    if (hdc == NULL) {
        return FALSE;
    }
    // The owner writes text directly: the last unit is forced to be the terminator.
    text[MAX_PATH - 1] = 0;
    if (text[0] == 0) {
        return TRUE;
    }
    if (background != NULL) {
        BlitBitmap(hdc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   background, rect.left, rect.top, FALSE, 0);
    }
    RECT area = rect;
    DrawTextW(hdc, text, -1, &area, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    return TRUE;
}
