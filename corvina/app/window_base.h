// WindowBase: the base of every window of Corvina. It registers a class whose procedure is the
// shared StaticWindowProc, creates the window with the object as creation parameter, binds window
// and object, and routes every message to the object's virtual WindowProc.
#pragma once

#include <windows.h>

// Class names are kept in a buffer of this many units, terminator included.
#define WINDOW_CLASS_NAME_CAPACITY 64

class WindowBase {
public:
    WindowBase();

    // The slot order is part of the class: WindowProc, HandleMessage, then the destructor.
    // On WM_DESTROY forgets the handle; always answers with DefWindowProcW. Subclasses call it
    // for what they do not handle.
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Forwards to WindowProc; never overridden.
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Destroys a window the object still owns.
    virtual ~WindowBase();

    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    // Registers the class anew and creates the window. FALSE for a missing, empty or too long
    // class name, a class name already registered, or a window that cannot be created; the
    // object then has no window and leaves no class registered.
    BOOL Create(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                int width, int height, HWND parent, HMENU menu, HINSTANCE instance);

    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam);

    // The region of an "RGN" resource of the module, owned by the caller; null on any failure.
    static HRGN LoadRegionResource(HINSTANCE instance, UINT resourceId);

    HWND hwnd;           // null before creation and again from WM_DESTROY on
    HINSTANCE hInstance; // the module given to Create
    HWND hwndParent;     // the parent given to Create
    UINT iconId;         // the class icon's resource id; 0 for none; set before Create
};
