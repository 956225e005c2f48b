/*
 * Shows text for a while. Show paints the rectangle at once and arms the parent's timer timerId,
 * whose tick reaches OnTimer and clears the label through Clear.
 */
#include "corvina/widgets/timed_label.h"

#include "corvina/widgets/label_line.h"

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

// As the blinking label's Start: no window, no timer.
void TimedLabel::Show(UINT milliseconds) {
    if (parent == NULL) {
        return;
    }
    InvalidateRect(parent, &rect, FALSE);
    UpdateWindow(parent);
    // SetTimer with an identifier already running for this window replaces that timer, which is
    // how a second Show restarts the time.
    SetTimer(parent, static_cast<UINT_PTR>(timerId), milliseconds, NULL);
}

void TimedLabel::Clear() {
    KillTimer(parent, static_cast<UINT_PTR>(timerId));
    text[0] = 0;
    InvalidateRect(parent, &rect, FALSE);
    UpdateWindow(parent);
}

void TimedLabel::OnTimer(UINT_PTR id) {
    // Clear kills the timer, so each Show clears the label once.
    if (id == static_cast<UINT_PTR>(timerId)) {
        Clear();
    }
}

BOOL TimedLabel::Draw(HDC hdc, HBITMAP background) {
    return DrawLabelLine(hdc, text, rect, background);
}
