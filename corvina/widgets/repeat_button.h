// RepeatButton: a Control that, while the pen is held on it, posts a repeat command every period
// instead of a tap at release (the page buttons of the file list). Its timer is the parent
// window's timer with the button's identifier; the parent passes every WM_TIMER to OnTimer.
#pragma once

#include "corvina/widgets/control.h"

// Period of the repeat timer unless the owner sets another.
inline constexpr UINT REPEAT_DEFAULT_PERIOD = 1000;

class RepeatButton : public Control {
public:
    RepeatButton();

    // The base operation, then the repeat timer is stopped.
    BOOL ReleaseBitmaps() override;
    // As Control's, and starts the repeat timer: the first repeat comes one full period after the
    // pen went down.
    BOOL PenDown(int x, int y) override;
    // Stops the timer; posts a tap only when no repeat fired during the press.
    BOOL PenUp(int x, int y) override;

    // A tick of the repeat timer posts a repeat while the button is still pressed. Once the press
    // ended without PenUp reaching the button (or the owner changed its state) the tick stops the
    // timer and posts nothing.
    void OnTimer(UINT_PTR timerId);

    BOOL repeatFired;  // a repeat was posted during the current press
    UINT repeatPeriod; // milliseconds between repeats
};
