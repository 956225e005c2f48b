#include "corvina/widgets/control.h"

#include "corvina/widgets/blit_bitmap.h"

Control::Control() : id(0), parent(NULL), state(Normal), pressCapture(FALSE), pressTimer(0) {
    SetRect(&rect, 0, 0, 0, 0);
    for (int i = 0; i < CONTROL_STATE_COUNT; ++i) {
        bitmaps[i] = NULL;
        ownsBitmap[i] = FALSE;
    }
}

Control::~Control() {
    DeleteOwnBitmaps();
}

// A second create would otherwise lose the bitmaps the first one loaded: they are released first.
// Borrowed bitmaps are only forgotten.
BOOL Control::Create(int controlId, const RECT* controlRect, HWND parentWindow,
                     const HBITMAP* stateBitmaps) {
    DeleteOwnBitmaps();
    id = controlId;
    if (controlRect != NULL) {
        rect = *controlRect;
    }
    parent = parentWindow;
    for (int i = 0; i < CONTROL_STATE_COUNT; ++i) {
        bitmaps[i] = stateBitmaps != NULL ? stateBitmaps[i] : NULL;
        ownsBitmap[i] = FALSE;
    }
    return TRUE;
}

BOOL Control::CreateFromResources(int controlId, const RECT* controlRect, HWND parentWindow,
                                  HINSTANCE instance, UINT normalId, UINT pressedId,
                                  UINT selectedId, UINT disabledId) {
    DeleteOwnBitmaps();
    id = controlId;
    if (controlRect != NULL) {
        rect = *controlRect;
    }
    parent = parentWindow;
    const UINT ids[CONTROL_STATE_COUNT] = {normalId, pressedId, selectedId, disabledId};
    for (int i = 0; i < CONTROL_STATE_COUNT; ++i) {
        // Normal and Pressed are always asked for; the other two only when named.
        const BOOL wanted = i == Normal || i == Pressed || ids[i] != 0;
        bitmaps[i] = wanted ? LoadBitmapW(instance, MAKEINTRESOURCEW(ids[i] & 0xFFFF)) : NULL;
        ownsBitmap[i] = bitmaps[i] != NULL;
    }
    return TRUE;
}

BOOL Control::ReleaseBitmaps() {
    DeleteOwnBitmaps();
    return TRUE;
}

void Control::DeleteOwnBitmaps() {
    for (int i = 0; i < CONTROL_STATE_COUNT; ++i) {
        if (ownsBitmap[i] && bitmaps[i] != NULL) {
            DeleteObject(bitmaps[i]);
        }
        bitmaps[i] = NULL;
        ownsBitmap[i] = FALSE;
    }
}

BOOL Control::Paint(HDC hdc) {
    HBITMAP image = bitmaps[state] != NULL ? bitmaps[state] : bitmaps[Normal];
    if (image == NULL) {
        return TRUE;
    }
    HDC target = hdc != NULL ? hdc : GetDC(parent);
    if (target == NULL) {
        return TRUE;
    }
    BlitBitmap(target, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, image,
               0, 0, TRUE, SKIN_COLOR_KEY);
    if (hdc == NULL) {
        ReleaseDC(parent, target);
    }
    return TRUE;
}

BOOL Control::PenDown(int x, int y) {
    POINT point = {x, y};
    if (state == Disabled || !PtInRect(&rect, point)) {
        return FALSE;
    }
    TakeCapture();
    SetState(Pressed, TRUE);
    Sleep(CONTROL_PRESS_PAUSE);
    return TRUE;
}

// The pen position is not looked at: a press that started on the control ends in a tap wherever
// the pen is lifted.
BOOL Control::PenUp(int, int) {
    if (state != Pressed) {
        return FALSE;
    }
    SetState(Normal, TRUE);
    Notify(0, COMMAND_TAP);
    return TRUE;
}

BOOL Control::Click(BOOL silent) {
    if (state == Disabled) {
        return FALSE;
    }
    SetState(Pressed, TRUE);
    Sleep(CONTROL_PRESS_PAUSE);
    SetState(Normal, TRUE);
    if (!silent) {
        Notify(0, COMMAND_CLICK);
    }
    return TRUE;
}

BOOL Control::SetState(int newState, BOOL redraw) {
    if (newState < Normal || newState > Disabled) {
        return FALSE;
    }
    if (newState == state) {
        return TRUE;
    }
    // Leaving a press ends the capture the press took, however it ends: a pen-up, a click, the
    // owner disabling the control. Otherwise the pen-up that follows would find no press to
    // complete, and the parent would keep every later pen event, even those over a window seen
    // through its region. Only the control's own pen press released so: a click shown on another
    // control (a key) must leave the pen's press its capture, or the pen-up would go to the window
    // behind and the press would never end.
    if (state == Pressed && pressCapture) {
        pressCapture = FALSE;
        if (GetCapture() == parent) {
            ReleaseCapture();
        }
    }
    // The same holds for a press's timer: a press ended by the owner (a refresh while the pen is
    // held) would otherwise leave it firing for a press that is gone.
    if (state == Pressed && pressTimer != 0) {
        KillTimer(parent, pressTimer);
        pressTimer = 0;
    }
    state = static_cast<ControlState>(newState);
    if (redraw) {
        Paint(NULL);
    }
    return TRUE;
}

void Control::TakeCapture() {
    SetCapture(parent);
    pressCapture = TRUE;
}

void Control::SetPressTimer(UINT_PTR timerId, UINT period) {
    SetTimer(parent, timerId, period, NULL);
    pressTimer = timerId;
}

void Control::Notify(WORD highWord, LPARAM how) const {
    PostMessageW(parent, WM_COMMAND, MAKEWPARAM(id & 0xFFFF, highWord), how);
}
