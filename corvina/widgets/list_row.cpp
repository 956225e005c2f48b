/*
 * Draws a file-list row and handles its long press. Paint composes the state's background, icon
 * and name off screen and copies the result in one pass; PenDown arms a press timer with the row's
 * id, and OnTimer either forwards another id to the name's label or turns an expiry during a press
 * into COMMAND_LONG_PRESS. The static device settings decide whether a Selected row's name
 * scrolls.
 */
#include "corvina/widgets/list_row.h"

#include "corvina/widgets/blit_bitmap.h"
#include "corvina/widgets/offscreen_paint.h"
#include "corvina/widgets/ui_font.h"

// Shared by every row; NULL until UseDeviceSettings is called.
const DeviceSettings* ListRow::deviceSettings = NULL;

void ListRow::UseDeviceSettings(const DeviceSettings* settings) {
    deviceSettings = settings;
}

ListRow::ListRow() : font(CreateUiFont(NULL, UI_FONT_HEIGHT, FALSE, 0, ANSI_CHARSET)) {
    textColors[Normal] = LIST_ROW_TEXT_NORMAL;
    textColors[Pressed] = LIST_ROW_TEXT_PRESSED;
    textColors[Selected] = LIST_ROW_TEXT_SELECTED;
    textColors[Disabled] = LIST_ROW_TEXT_DISABLED;
    for (int i = 0; i < CONTROL_STATE_COUNT; ++i) {
        icons[i] = NULL;
    }
}

ListRow::~ListRow() {
    if (font != NULL) {
        DeleteObject(font);
        font = NULL;
    }
}

BOOL ListRow::Create(int controlId, const RECT* controlRect, HWND parentWindow,
                     const HBITMAP* stateBitmaps) {
    if (!Control::Create(controlId, controlRect, parentWindow, stateBitmaps)) {
        return FALSE;
    }
    CreateLabel();
    return TRUE;
}

BOOL ListRow::CreateFromResources(int controlId, const RECT* controlRect, HWND parentWindow,
                                  HINSTANCE instance, UINT normalId, UINT pressedId,
                                  UINT selectedId, UINT disabledId) {
    if (!Control::CreateFromResources(controlId, controlRect, parentWindow, instance, normalId,
                                      pressedId, selectedId, disabledId)) {
        return FALSE;
    }
    CreateLabel();
    return TRUE;
}

void ListRow::CreateLabel() {
    RECT name;
    // The name's rectangle is offset from the row's corner: a row at (0, 40) gets (34, 50)-(324,
    // 78), and id 5 gives the label timer 105.
    SetRect(&name, rect.left + LIST_ROW_NAME_RECT.left, rect.top + LIST_ROW_NAME_RECT.top,
            rect.left + LIST_ROW_NAME_RECT.right, rect.top + LIST_ROW_NAME_RECT.bottom);
    label.Create(id + LIST_ROW_LABEL_TIMER_OFFSET, &name, parent);
}

BOOL ListRow::ReleaseBitmaps() {
    if (font != NULL) {
        DeleteObject(font);
        font = NULL;
    }
    for (int i = 0; i < CONTROL_STATE_COUNT; ++i) {
        icons[i] = NULL;
    }
    return TRUE;
}

BOOL ListRow::ScrollsName() const {
    // Without settings the value counts as 0, so a Selected row scrolls its name.
    const int setting2 = deviceSettings != NULL ? deviceSettings->setting2 : 0;
    return state == Selected && setting2 == 0;
}

BOOL ListRow::Paint(HDC hdc) {
    HDC target = hdc != NULL ? hdc : GetDC(parent);
    if (target == NULL) {
        return TRUE;
    }
    OffscreenPaint composition;
    HDC memory = composition.Begin(target, &rect);
    if (memory != NULL) {
        SetBkMode(memory, TRANSPARENT);
        // Both bitmaps fall back to the Normal entry when the state has none; a NULL or invalid
        // one draws nothing.
        BlitWholeBitmap(memory, rect.left, rect.top,
                        bitmaps[state] != NULL ? bitmaps[state] : bitmaps[Normal]);
        BlitWholeBitmap(memory, rect.left + LIST_ROW_ICON_ORIGIN.x,
                        rect.top + LIST_ROW_ICON_ORIGIN.y,
                        icons[state] != NULL ? icons[state] : icons[Normal]);
        // The font is selected only when it exists, and the earlier font is put back afterwards so
        // the memory context is not left holding the row's font.
        HGDIOBJ previousFont = font != NULL ? SelectObject(memory, font) : NULL;
        SetTextColor(memory, textColors[state]);
        label.Draw(memory, ScrollsName());
        if (previousFont != NULL) {
            SelectObject(memory, previousFont);
        }
        composition.End();
    }
    if (hdc == NULL) {
        ReleaseDC(parent, target);
    }
    return TRUE;
}

// The long-press timer starts before the press pause, as the repeat buttons' does, so that the
// 1700 ms count from the moment the pen went down. It is the press's timer: the press's end stops
// it, at the pen-up or when the owner changes the row's state under the pen (a refresh).
BOOL ListRow::PenDown(int x, int y) {
    POINT point = {x, y};
    if (state == Disabled || !PtInRect(&rect, point)) {
        return FALSE;
    }
    SetPressTimer(static_cast<UINT_PTR>(id), LIST_ROW_LONG_PRESS);
    return Control::PenDown(x, y);
}

void ListRow::SetIcons(const HBITMAP* stateIcons, BOOL redraw) {
    for (int i = 0; i < CONTROL_STATE_COUNT; ++i) {
        icons[i] = stateIcons != NULL ? stateIcons[i] : NULL;
    }
    if (redraw) {
        Paint(NULL);
    }
}

void ListRow::OnTimer(UINT_PTR timerId) {
    if (timerId != static_cast<UINT_PTR>(id)) {
        label.OnTimer(timerId);
        return;
    }
    // The long-press timer fires once here: it is killed on its first tick whatever the state.
    KillTimer(parent, timerId);
    if (state != Pressed) {
        return;
    }
    // SetState ends the press, releasing the capture it took and the recorded press timer, so the
    // later pen-up finds no Pressed state and posts no tap; only the long press is reported.
    SetState(Normal, TRUE);
    Notify(0, COMMAND_LONG_PRESS);
}
