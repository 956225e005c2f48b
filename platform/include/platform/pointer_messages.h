// Messages whose parameters the window system takes as addresses in the receiver's memory. An
// address means nothing in another process, and a number from another process must never become
// one: across processes WM_COPYDATA crosses only by send, its bytes copied and its structure
// rebuilt by the receiver, and the others do not cross at all. The sending program's layer
// refuses them, and the display server and the receiving program check again, since a hostile
// client need not use this layer.
#pragma once

#include <cstdint>

#include <windows.h>

namespace platform {

inline constexpr bool CarriesPointer(uint32_t message) {
    switch (message) {
    case WM_CREATE:   // CREATESTRUCTW*
    case WM_NCCREATE: // CREATESTRUCTW*
    case WM_SETTEXT:  // the text
    case WM_GETTEXT:  // the buffer to fill
    case WM_COPYDATA: // COPYDATASTRUCT*
    case WM_TIMER:    // the timer procedure
        return true;
    default:
        return false;
    }
}

} // namespace platform
