// The line of text that the timed and blinking labels draw: right-aligned and vertically centred
// in the label's rectangle, over the part of a background bitmap that lies under it.
#pragma once

#include <windows.h>

// Draws text in rect, first restoring the part of background under rect when one is given. The
// owner writes text directly, so its last unit is forced to be the terminator. An empty text draws
// nothing, not even the background. FALSE without a device context.
BOOL DrawLabelLine(HDC hdc, WCHAR (&text)[MAX_PATH], const RECT& rect, HBITMAP background);
