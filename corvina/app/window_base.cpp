/*
 * Implements WindowBase's binding of a Win32 window to its C++ object. Create registers a class
 * under the caller's name whose procedure is StaticWindowProc, and passes the object as the
 * creation parameter. On WM_CREATE that procedure stores the object in GWLP_USERDATA and sets
 * hwnd; from then on each message reaches HandleMessage and through it the virtual WindowProc.
 * WindowProc clears hwnd on WM_DESTROY, so the destructor only destroys a window that is still
 * alive. LoadRegionResource stands apart and builds a region from an "RGN" resource.
 */
#include "corvina/app/window_base.h"

// GetStockObject answers null for this index: the classes get no background brush, so the
// system never erases a window's background.
#define NO_STOCK_OBJECT 0x80000

WindowBase::WindowBase() : hwnd(NULL), hInstance(NULL), hwndParent(NULL), iconId(0) {}

WindowBase::~WindowBase() {
    if (hwnd != NULL) {
        DestroyWindow(hwnd);
    }
}

LRESULT WindowBase::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        hwnd = NULL;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT WindowBase::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowProc(window, message, wParam, lParam);
}

BOOL WindowBase::Create(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                        int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance) {
    if (className == NULL || className[0] == 0) {
        return FALSE;
    }
    // A name that does not fit would be registered cut short and then never found by
    // CreateWindowExW: refused instead.
    if (wcslen(className) >= WINDOW_CLASS_NAME_CAPACITY) {
        return FALSE;
    }
    // The length check above guarantees the copy fits: at most 63 units plus the terminator.
    WCHAR name[WINDOW_CLASS_NAME_CAPACITY];
    wcscpy(name, className);

    WNDCLASSW windowClass;
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = StaticWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = iconId != 0 ? LoadIconW(instance, MAKEINTRESOURCEW(iconId)) : NULL;
    windowClass.hCursor = LoadCursorW(NULL, IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)GetStockObject(NO_STOCK_OBJECT);
    windowClass.lpszMenuName = NULL;
    windowClass.lpszClassName = name;
    // A second Create with a class name this module still has registered fails here, since
    // RegisterClassW refuses an existing class.
    if (RegisterClassW(&windowClass) == 0) {
        return FALSE;
    }

    hInstance = instance;
    hwndParent = parent;
    hwnd = CreateWindowExW(exStyle, name, windowName, style, x, y, width, height, parent, menu,
                           instance, this);
    if (hwnd == NULL) {
        // Unregistered on failure, so that a later Create with the same name can register it
        // again.
        UnregisterClassW(name, instance);
        return FALSE;
    }
    return TRUE;
}

LRESULT CALLBACK WindowBase::StaticWindowProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    // Messages that come before WM_CREATE, such as WM_NCCREATE, find no object yet and go to
    // DefWindowProcW below.
    if (message == WM_CREATE && lParam != 0) {
        WindowBase* created = (WindowBase*)((CREATESTRUCTW*)lParam)->lpCreateParams;
        if (created != NULL) {
            created->hwnd = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, (LONG_PTR)created);
        }
    }
    WindowBase* object = (WindowBase*)GetWindowLongPtrW(window, GWLP_USERDATA);
    if (object != NULL) {
        return object->HandleMessage(window, message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HRGN WindowBase::LoadRegionResource(HINSTANCE instance, UINT resourceId) {
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(resourceId), TEXT("RGN"));
    if (resource == NULL) {
        return NULL;
    }
    HGLOBAL data = LoadResource(instance, resource);
    if (data == NULL) {
        return NULL;
    }
    DWORD size = SizeofResource(instance, resource);
    if (size == 0) {
        return NULL;
    }
    // The region data is read in place from the locked resource; size covers its header and
    // rectangles.
    return ExtCreateRegion(NULL, size, (const RGNDATA*)LockResource(data));
}
