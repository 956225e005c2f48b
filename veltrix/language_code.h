// ISO 639-2/T language codes packed into 16 bits: three 5-bit letters, each minus 0x60.
#pragma once

#include <windows.h>

// Writes the three letters and a terminating zero into out (4 bytes).
void UnpackLanguage(WORD code, char* out);
