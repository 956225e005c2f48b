/*
 * Opens the FreeType and fontconfig shared libraries at run time and fills a FontApi with pointers
 * to the functions the text code calls. Get loads once, on its first call, through function-local
 * statics, so threads that arrive together wait for the same load. Later calls return the same
 * answer, either the filled table or null, and a failed load is never retried.
 */
#include "font_api.h"

#include <dlfcn.h>

#include <cstdio>

namespace platform::text {

namespace {

// The libraries' ABI names (the sonames that Debian's libfreetype6 and libfontconfig1 install).
constexpr const char* kFreeTypeLibrary = "libfreetype.so.6";
constexpr const char* kFontconfigLibrary = "libfontconfig.so.1";

// Casts the symbol to the field's exact pointer type and stores it; when dlsym finds nothing, the
// field is left null and the result is false.
template <class Function> bool Resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// True only when both libraries open and every listed function resolves.
bool Load(FontApi& api) {
    // The libraries stay loaded for the life of the process.
    void* freetype = dlopen(kFreeTypeLibrary, RTLD_NOW | RTLD_LOCAL);
    void* fontconfig = dlopen(kFontconfigLibrary, RTLD_NOW | RTLD_LOCAL);
    // dlerror reports only the most recent failure, so the message names the open that failed
    // last.
    if (freetype == nullptr || fontconfig == nullptr) {
        std::fprintf(stderr, "text: cannot load the font libraries: %s\n", dlerror());
        return false;
    }
    // The && chain stops at the first missing symbol, so dlerror below describes that lookup and
    // the fields after it stay null.
    const bool complete = Resolve(freetype, "FT_Init_FreeType", api.FT_Init_FreeType) &&
                          Resolve(freetype, "FT_New_Face", api.FT_New_Face) &&
                          Resolve(freetype, "FT_Done_Face", api.FT_Done_Face) &&
                          Resolve(freetype, "FT_Set_Char_Size", api.FT_Set_Char_Size) &&
                          Resolve(freetype, "FT_Get_Sfnt_Table", api.FT_Get_Sfnt_Table) &&
                          Resolve(freetype, "FT_Get_Char_Index", api.FT_Get_Char_Index) &&
                          Resolve(freetype, "FT_Load_Glyph", api.FT_Load_Glyph) &&
                          Resolve(freetype, "FT_Render_Glyph", api.FT_Render_Glyph) &&
                          Resolve(freetype, "FT_GlyphSlot_Oblique", api.FT_GlyphSlot_Oblique) &&
                          Resolve(freetype, "FT_GlyphSlot_Embolden", api.FT_GlyphSlot_Embolden) &&
                          Resolve(fontconfig, "FcInit", api.FcInit) &&
                          Resolve(fontconfig, "FcFini", api.FcFini) &&
                          Resolve(fontconfig, "FcPatternCreate", api.FcPatternCreate) &&
                          Resolve(fontconfig, "FcPatternDestroy", api.FcPatternDestroy) &&
                          Resolve(fontconfig, "FcPatternAddString", api.FcPatternAddString) &&
                          Resolve(fontconfig, "FcPatternAddInteger", api.FcPatternAddInteger) &&
                          Resolve(fontconfig, "FcPatternAddBool", api.FcPatternAddBool) &&
                          Resolve(fontconfig, "FcPatternGetString", api.FcPatternGetString) &&
                          Resolve(fontconfig, "FcPatternGetInteger", api.FcPatternGetInteger) &&
                          Resolve(fontconfig, "FcConfigSubstitute", api.FcConfigSubstitute) &&
                          Resolve(fontconfig, "FcDefaultSubstitute", api.FcDefaultSubstitute) &&
                          Resolve(fontconfig, "FcFontMatch", api.FcFontMatch);
    if (!complete) {
        std::fprintf(stderr, "text: the font libraries lack a function: %s\n", dlerror());
    }
    return complete;
}

} // namespace

// The initializer of loaded runs once even under concurrent first calls; after a failure every
// caller receives null.
const FontApi* FontApi::Get() {
    static FontApi api;
    static const bool loaded = Load(api);
    return loaded ? &api : nullptr;
}

} // namespace platform::text
