// MarqueeText: a name in a rectangle of its parent window. Drawn still (cut with an ellipsis)
// unless the caller asks for scrolling and the name is too wide; then it leaves to the left one
// character (a surrogate pair is one) per tick and comes back in from the right. The caller
// prepares the device context (font, colour, transparent mode); the ticks are the parent window's
// timer timerId, which the parent hands to OnTimer.
#pragma once

#include <windows.h>

// One scrolling step per this many milliseconds.
inline constexpr UINT MARQUEE_STEP_PERIOD = 500;

class MarqueeText {
public:
    MarqueeText();
    // Stops the scrolling.
    virtual ~MarqueeText();

    BOOL Create(int textTimerId, const RECT* textRect, HWND parentWindow);
    // Stops the scrolling and takes the text (NULL for none); a text beyond the buffer's 259
    // units is cut. The next paint starts from the beginning.
    void SetText(LPCWSTR newText);
    // Stops the scrolling and restores the working copy from text.
    void Reset();
    // Starts the scrolling from the beginning; without a window (before Create) it stays still.
    void Start();
    // One step of the scrolling on its own timer; a tick while the parent window is hidden stops
    // it, and the next paint with scrolling starts it anew.
    void OnTimer(UINT_PTR id);
    // Draws into rect; FALSE without a device context.
    BOOL Draw(HDC hdc, BOOL scroll);
    // Width of the string in the device context's current font; 0 for none or an empty string.
    int TextWidth(HDC hdc, LPCWSTR string);

    WCHAR text[MAX_PATH]; // as the owner set it
    HWND parent;          // whose timer drives the widget and whose rectangle is invalidated
    int timerId;
    BOOL running;         // the timer runs
    int offset;           // first unit of the leaving part, never inside a surrogate pair
    int wrapLength;       // leading units shown as the entering part, whole characters
    BOOL leaving;         // the leaving part is shown and moves on each tick
    BOOL entering;        // the entering part is shown and grows on each tick
    WCHAR work[MAX_PATH]; // the copy of text that is drawn
    RECT rect;

private:
    int WidthOf(HDC hdc, LPCWSTR string, int length);

    MarqueeText(const MarqueeText&) = delete;
    MarqueeText& operator=(const MarqueeText&) = delete;
};
