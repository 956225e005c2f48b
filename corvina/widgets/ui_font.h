// The user-interface font: the system font's face (or a given one) at a height and weight.
#pragma once

#include <windows.h>

// The one font of the system: CreateUiFont(NULL, UI_FONT_HEIGHT, FALSE, 0, ANSI_CHARSET).
#define UI_FONT_HEIGHT 24

// A font from the system font's LOGFONTW: height as given (2 more when bold), weight 700 when
// bold else 400, italic and character set as given. A face name longer than the LOGFONTW's 31
// units is cut, as the platform's CreateFontIndirectW would. The caller deletes the font.
HFONT CreateUiFont(LPCWSTR faceName, int height, BOOL bold, BYTE italic, BYTE charSet);
