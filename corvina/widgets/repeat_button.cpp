/*
 * Turns a held press into repeated commands. PenDown starts the parent's timer under the button's
 * own id. Each tick while pressed posts a repeat and records it in repeatFired. PenUp stops the
 * timer and posts a tap only if no repeat came.
 */
#include "corvina/widgets/repeat_button.h"

RepeatButton::RepeatButton() : repeatFired(FALSE), repeatPeriod(REPEAT_DEFAULT_PERIOD) {}

BOOL RepeatButton::ReleaseBitmaps() {
    Control::ReleaseBitmaps();
    KillTimer(parent, static_cast<UINT_PTR>(id));
    return TRUE;
}

BOOL RepeatButton::PenDown(int x, int y) {
    POINT point = {x, y};
    if (state == Disabled || !PtInRect(&rect, point)) {
        return FALSE;
    }
    // Cleared for each press, so a repeat from an earlier press cannot suppress this press's tap.
    repeatFired = FALSE;
    SetTimer(parent, static_cast<UINT_PTR>(id), repeatPeriod, NULL);
    TakeCapture();
    SetState(Pressed, TRUE);
    Sleep(CONTROL_PRESS_PAUSE);
    return TRUE;
}

BOOL RepeatButton::PenUp(int, int) {
    if (state != Pressed) {
        return FALSE;
    }
    KillTimer(parent, static_cast<UINT_PTR>(id));
    SetState(Normal, TRUE);
    if (repeatFired) {
        repeatFired = FALSE;
    } else {
        Notify(0, COMMAND_TAP);
    }
    return TRUE;
}

void RepeatButton::OnTimer(UINT_PTR timerId) {
    if (timerId != static_cast<UINT_PTR>(id)) {
        return;
    }
    if (state != Pressed) {
        KillTimer(parent, timerId);
        repeatFired = FALSE;
        return;
    }
    repeatFired = TRUE;
    Notify(COMMAND_REPEAT, COMMAND_TAP);
}
