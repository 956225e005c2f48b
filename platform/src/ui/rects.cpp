// Rectangle helpers of the window manager.
#include <algorithm>

#include <windows.h>

// The right and bottom edges are outside, so (10,5) is not in {0,0,10,10}.
BOOL PtInRect(const RECT* rect, POINT point) {
    if (rect == nullptr) {
        return FALSE;
    }
    return point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
                   point.y < rect->bottom
               ? TRUE
               : FALSE;
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (rect == nullptr) {
        return FALSE;
    }
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL IntersectRect(LPRECT result, const RECT* a, const RECT* b) {
    if (result == nullptr || a == nullptr || b == nullptr) {
        return FALSE;
    }
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    // Rectangles that only touch count as not meeting: {0,0,5,5} and {5,0,9,5} give left 5 equal
    // to right 5. The result is then all zero and the call returns FALSE.
    if (r.left >= r.right || r.top >= r.bottom) {
        *result = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *result = r;
    return TRUE;
}
