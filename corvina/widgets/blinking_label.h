// BlinkingLabel: one line of text, right-aligned and vertically centred in a rectangle of its
// parent window, shown and hidden in turn every second by the parent window's timer timerId until
// it is stopped. The owner writes text, then calls Start; the caller of Draw prepares font, colour
// and transparent mode.
#pragma once

#include <windows.h>

// The text is shown for this long, then hidden for as long.
inline constexpr UINT BLINK_PERIOD = 1000;

class BlinkingLabel {
public:
    BlinkingLabel();
    // Stops blinking and hides the text.
    virtual ~BlinkingLabel();

    BOOL Create(int labelTimerId, const RECT* labelRect, HWND parentWindow);
    // Shows text at once and toggles it every period; nothing before Create gave it a window.
    void Start();
    // Stops blinking and hides the text.
    void Stop();
    // Toggles the text on its own timer while the parent window is visible; ticks while it is
    // hidden change nothing and the timer keeps running.
    void OnTimer(UINT_PTR id);
    // Draws the text while it is shown, first restoring the part of the background bitmap under
    // the rectangle when one is given. An empty label draws nothing, not even the background.
    // FALSE while hidden or without a device context.
    BOOL Draw(HDC hdc, HBITMAP background);

    WCHAR text[MAX_PATH]; // written by the owner: at most 259 units and the terminator
    RECT rect;
    HWND parent;
    int timerId;
    BOOL visible; // the text is shown now

private:
    BlinkingLabel(const BlinkingLabel&) = delete;
    BlinkingLabel& operator=(const BlinkingLabel&) = delete;
};
