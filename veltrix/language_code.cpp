#include "veltrix/language_code.h"

void UnpackLanguage(WORD code, char* out) {
    out[0] = (char)(((code >> 10) & 0x1F) | 0x60);
    out[1] = (char)(((code >> 5) & 0x1F) | 0x60);
    out[2] = (char)((code & 0x1F) | 0x60);
    out[3] = 0;
}
