#include "corvina/widgets/blinking_label.h"

#include "corvina/widgets/label_line.h"

BlinkingLabel::BlinkingLabel() : parent(NULL), timerId(-1), visible(FALSE) {
    text[0] = 0;
    SetRect(&rect, 0, 0, 0, 0);
}

BlinkingLabel::~BlinkingLabel() {
    Stop();
}

BOOL BlinkingLabel::Create(int labelTimerId, const RECT* labelRect, HWND parentWindow) {
    timerId = labelTimerId;
    if (labelRect != NULL) {
        rect = *labelRect;
    }
    parent = parentWindow;
    return TRUE;
}

// A label with no window to blink in starts nothing: SetTimer with no window would make a thread
// timer that wakes the thread every period for the rest of the run.
void BlinkingLabel::Start() {
    if (parent == NULL) {
        return;
    }
    KillTimer(parent, static_cast<UINT_PTR>(timerId));
    visible = TRUE;
    InvalidateRect(parent, &rect, FALSE);
    UpdateWindow(parent);
    SetTimer(parent, static_cast<UINT_PTR>(timerId), BLINK_PERIOD, NULL);
}

void BlinkingLabel::Stop() {
    KillTimer(parent, static_cast<UINT_PTR>(timerId));
    visible = FALSE;
    InvalidateRect(parent, &rect, FALSE);
}

void BlinkingLabel::OnTimer(UINT_PTR id) {
    if (id != static_cast<UINT_PTR>(timerId) || !IsWindowVisible(parent)) {
        return;
    }
    visible = !visible;
    InvalidateRect(parent, &rect, FALSE);
}

BOOL BlinkingLabel::Draw(HDC hdc, HBITMAP background) {
    if (!visible) {
        return FALSE;
    }
    return DrawLabelLine(hdc, text, rect, background);
}
