// TimedLabel: one line of text, right-aligned and vertically centred in a rectangle of its parent
// window, shown for a given time and then cleared by the parent window's timer timerId. The owner
// writes text, then calls Show; the caller of Draw prepares font, colour and transparent mode.
#pragma once

#include <windows.h>

class TimedLabel {
public:
    TimedLabel();
    // Stops the timer and empties the label. It does not repaint at once: a paint sent from here
    // would reach an owner that is itself being destroyed.
    virtual ~TimedLabel();

    BOOL Create(int labelTimerId, const RECT* labelRect, HWND parentWindow);
    // Shows text now and clears it after the given time; a second Show restarts the time. Without
    // a window (before Create) nothing is shown and no timer starts.
    void Show(UINT milliseconds);
    // Stops the timer, empties the label and repaints its rectangle at once.
    void Clear();
    void OnTimer(UINT_PTR id);
    // Draws the text, first restoring the part of the background bitmap that lies under the
    // rectangle when one is given. An empty label draws nothing, not even the background. FALSE
    // without a device context.
    BOOL Draw(HDC hdc, HBITMAP background);

    WCHAR text[MAX_PATH]; // written by the owner: at most 259 units and the terminator
    RECT rect;
    HWND parent;
    int timerId;

private:
    TimedLabel(const TimedLabel&) = delete;
    TimedLabel& operator=(const TimedLabel&) = delete;
};
