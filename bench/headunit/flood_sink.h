// The receiving side of the flood benchmark: a window of class "FLOODSINK" that handles messages
// as a program normally does, through its own message loop, and counts the flood.
#pragma once

#include <windows.h>

namespace flood {

// The message the flooder posts; its wParam is a running number.
inline constexpr UINT kFlood = WM_USER + 1;
// Sent to the sink: answers how many floods it has handled so far (sends come before posted
// messages, so the answer is the count at that moment).
inline constexpr UINT kCount = WM_USER + 2;
inline constexpr const WCHAR* kSinkClass = TEXT("FLOODSINK");

// Makes the sink window on the calling thread; null when it cannot.
HWND CreateSink();
// The calling thread's message loop until WM_QUIT.
void RunLoop();

} // namespace flood
