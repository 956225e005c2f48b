// The FreeType and fontconfig functions the text engine calls, loaded when the first font is
// needed. A program that never draws text (the tag extractor, which only looks for a window) thus
// loads neither library nor what they bring along (PNG, zlib, brotli, expat), and keeps its memory
// small; programs that draw text load them once, on their first font.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <fontconfig/fontconfig.h>

namespace platform::text {

struct FontApi {
    decltype(&::FT_Init_FreeType) FT_Init_FreeType = nullptr;
    decltype(&::FT_New_Face) FT_New_Face = nullptr;
    decltype(&::FT_Done_Face) FT_Done_Face = nullptr;
    decltype(&::FT_Set_Char_Size) FT_Set_Char_Size = nullptr;
    decltype(&::FT_Get_Sfnt_Table) FT_Get_Sfnt_Table = nullptr;
    decltype(&::FT_Get_Char_Index) FT_Get_Char_Index = nullptr;
    decltype(&::FT_Load_Glyph) FT_Load_Glyph = nullptr;
    decltype(&::FT_Render_Glyph) FT_Render_Glyph = nullptr;
    decltype(&::FT_GlyphSlot_Oblique) FT_GlyphSlot_Oblique = nullptr;
    decltype(&::FT_GlyphSlot_Embolden) FT_GlyphSlot_Embolden = nullptr;

    decltype(&::FcInit) FcInit = nullptr;
    decltype(&::FcFini) FcFini = nullptr;
    decltype(&::FcPatternCreate) FcPatternCreate = nullptr;
    decltype(&::FcPatternDestroy) FcPatternDestroy = nullptr;
    decltype(&::FcPatternAddString) FcPatternAddString = nullptr;
    decltype(&::FcPatternAddInteger) FcPatternAddInteger = nullptr;
    decltype(&::FcPatternAddBool) FcPatternAddBool = nullptr;
    decltype(&::FcPatternGetString) FcPatternGetString = nullptr;
    decltype(&::FcPatternGetInteger) FcPatternGetInteger = nullptr;
    decltype(&::FcConfigSubstitute) FcConfigSubstitute = nullptr;
    decltype(&::FcDefaultSubstitute) FcDefaultSubstitute = nullptr;
    decltype(&::FcFontMatch) FcFontMatch = nullptr;

    // The loaded functions, or null (after one line on the standard error stream) when either
    // library or one of its functions is missing; text then measures and draws nothing.
    static const FontApi* Get();
};

} // namespace platform::text
