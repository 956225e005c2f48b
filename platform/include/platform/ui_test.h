// Test support for windows, messages and the screen (tests and tools only, never program code).
#pragma once

#include <string>
#include <vector>

#include <windows.h>

#include "platform/clock.h"
#include "platform/surface.h"

namespace platform::ui {

// What PumpFor saw.
struct PumpResult {
    int dispatched = 0; // messages handled, WM_QUIT not counted
    bool quit = false;  // WM_QUIT arrived (the pump stopped there)
    int exitCode = 0;
};

// Runs the calling thread's message loop for a span of virtual time: every message and timer due
// in it, in order, moving the virtual clock from one due timer to the next and finally to the
// end of the span. The calling thread must drive the virtual clock (clock::UseVirtual). A span of
// 0 handles what is due now.
PumpResult PumpFor(clock::Millis span);

// Pen down / up at screen coordinates: queued to the window under the point, or the capture.
// The window's thread sees it on its next pump.
void PenDown(int x, int y);
void PenUp(int x, int y);
// Pen down then up at once (both queued).
void Tap(int x, int y);

// The composed 800 x 480 screen. Read it from the thread that draws, or while that thread waits.
Surface ReadScreen();

// The top-level windows of this process, topmost first.
std::vector<HWND> TopLevelZOrder();

// Destroys every window of the calling thread, forgets its messages and timers, unregisters every
// class and clears the screen, so that a test starts from nothing.
void ResetWindows();

} // namespace platform::ui
