// The one place that decides which message a thread handles next.
#pragma once

#include <windows.h>

namespace platform::ui {

// Sends from other threads are answered first; then the next posted message, WM_QUIT, pen input,
// WM_PAINT for a seen window with something to paint, a due timer. With wait, blocks until one
// comes (a timed wait until the next timer, which the virtual clock passes at once on its driver
// thread).
bool NextMessage(MSG& out, HWND filter, UINT first, UINT last, bool remove, bool wait);

} // namespace platform::ui
