// Control: the base of every pen-driven element of Corvina's windows. A rectangle of its parent
// window, drawn from up to four state bitmaps, that follows the pen and reports to the parent with
// posted WM_COMMAND messages. Controls are not windows: the parent paints them and hands them its
// WM_LBUTTONDOWN, WM_LBUTTONUP and WM_TIMER messages. A plain image button is a Control itself.
#pragma once

#include <windows.h>

// The state of a control; also the index into every per-state array of bitmaps, icons and colours.
enum ControlState : int {
    Normal = 0,   // idle
    Pressed = 1,  // the pen is down on it, or a click is being shown
    Selected = 2, // marked as the current one by its group or owner
    Disabled = 3, // ignores the pen and programmatic clicks
};
inline constexpr int CONTROL_STATE_COUNT = 4;

// lParam of the WM_COMMAND a control posts: how the command came about.
inline constexpr LPARAM COMMAND_TAP = 0;        // the pen went up after a press
inline constexpr LPARAM COMMAND_CLICK = 1;      // Click without silent
inline constexpr LPARAM COMMAND_LONG_PRESS = 2; // a list row held down
// High word of wParam for the auto-repeat of a RepeatButton (lParam COMMAND_TAP).
inline constexpr WORD COMMAND_REPEAT = 1;

// How long a press or a programmatic click keeps the thread with the pressed image on screen.
inline constexpr DWORD CONTROL_PRESS_PAUSE = 100;

class Control {
public:
    Control();

    // The slot order of the virtual operations is part of the class.
    // Deletes the bitmaps the control loaded itself.
    virtual ~Control();
    // Takes the identifier, a copy of the rectangle, the parent and the four state bitmaps, which
    // stay the caller's (entries may be NULL; a NULL array gives none).
    virtual BOOL Create(int controlId, const RECT* controlRect, HWND parentWindow,
                        const HBITMAP* stateBitmaps);
    // Loads the Normal and Pressed bitmaps, and Selected and Disabled where their identifier is
    // not 0, from the module; these belong to the control.
    virtual BOOL CreateFromResources(int controlId, const RECT* controlRect, HWND parentWindow,
                                     HINSTANCE instance, UINT normalId, UINT pressedId,
                                     UINT selectedId, UINT disabledId);
    // Deletes the bitmaps the control owns and forgets all four.
    virtual BOOL ReleaseBitmaps();
    // Draws the current state's bitmap (the Normal one when the state has none), colour-keyed, at
    // rect; with no device context straight onto the parent window.
    virtual BOOL Paint(HDC hdc);
    // The pen went down at (x, y) in the parent's client coordinates; TRUE when the control took
    // the press (it then holds the capture and shows Pressed for the press pause).
    virtual BOOL PenDown(int x, int y);
    // The pen went up anywhere; TRUE when this completed a press, whose tap is then posted.
    virtual BOOL PenUp(int x, int y);
    // Shows a press without the pen and, unless silent, posts COMMAND_CLICK; FALSE when Disabled.
    virtual BOOL Click(BOOL silent);

    // Stores a state that differs from the current one and, with redraw, paints at once. FALSE for
    // a value that is not one of the four states.
    BOOL SetState(int newState, BOOL redraw);

    int id;      // low 16 bits: the command identifier; the whole value: the timer identifier
    RECT rect;   // place in the parent's client coordinates
    HWND parent; // receives the commands, the capture and the timer
    ControlState state;
    HBITMAP bitmaps[CONTROL_STATE_COUNT];

protected:
    // Posts WM_COMMAND to the parent with the command identifier in wParam's low word.
    void Notify(WORD highWord, LPARAM how) const;
    // Takes the pen capture for a press of this control; the press's end releases it (SetState).
    void TakeCapture();
    // Starts a timer of the parent that belongs to the coming press: the press's end stops it
    // (SetState), however the press ends, so that no press timer outlives its press.
    void SetPressTimer(UINT_PTR timerId, UINT period);
    // The Control part of ReleaseBitmaps, which the destructor and the create operations use
    // without reaching an override.
    void DeleteOwnBitmaps();

private:
    // Which entries of bitmaps the control loaded itself. Bitmaps handed to Create are borrowed
    // (the file list shares one set among its rows) and must never be deleted here.
    BOOL ownsBitmap[CONTROL_STATE_COUNT];
    // The current press took the capture through PenDown; only such a press releases it.
    BOOL pressCapture;
    // The parent's timer of the current press; 0 for none.
    UINT_PTR pressTimer;

    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
};
