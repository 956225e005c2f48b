/*
 * Builds a font from the system font's description, so the face comes from the system font unless
 * one is given.
 */
#include "corvina/widgets/ui_font.h"

HFONT CreateUiFont(LPCWSTR faceName, int height, BOOL bold, BYTE italic, BYTE charSet) {
    LOGFONTW font;
    // Zeroed first, so the fields stay zero if GetObjectW fills nothing.
    memset(&font, 0, sizeof font);
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof font, &font);
    // Example: height 24 with bold gives lfHeight 26.
    font.lfHeight = bold ? height + 2 : height;
    font.lfWidth = 0;
    font.lfEscapement = 0;
    font.lfOrientation = 0;
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfItalic = italic;
    font.lfUnderline = 0;
    font.lfStrikeOut = 0;
    font.lfCharSet = charSet;
    font.lfOutPrecision = 0;
    font.lfClipPrecision = 0;
    font.lfQuality = 0;
    font.lfPitchAndFamily = 0;
    if (faceName != NULL) {
        wcsncpy(font.lfFaceName, faceName, LF_FACESIZE - 1);
        font.lfFaceName[LF_FACESIZE - 1] = 0;
    }
    return CreateFontIndirectW(&font);
}
