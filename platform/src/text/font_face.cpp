#include "font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "code_points.h"
#include "font_library.h"

namespace platform::text {

namespace {

// Faces exist only once the library has loaded the font functions.
const FontApi& Api() {
    return *FontLibrary::Instance().Api();
}

// LOGFONT height 0 asks for a default size; larger requests are clamped so that a stray height
// cannot make FreeType render glyphs of megabytes.
constexpr int kDefaultCellHeight = 16;
constexpr int kLargestHeight = 1000;

// Light hinting keeps the face's shapes and snaps only vertically: text stays antialiased and its
// advances are whole pixels, so widths add up exactly.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;

} // namespace

struct FontFace::State {
    FT_Face face = nullptr;
    bool embolden = false;
    bool slant = false;
    GlyphCache cache;
};

FontFace::FontFace(std::unique_ptr<State> state) : state_(std::move(state)) {}

FontFace::~FontFace() {
    if (state_ && state_->face != nullptr) {
        std::lock_guard lock(FontLibrary::Instance().Lock());
        Api().FT_Done_Face(state_->face);
    }
}

std::shared_ptr<FontFace> FontFace::Open(const FaceMatch& match, int height) {
    auto& library = FontLibrary::Instance();
    auto state = std::make_unique<State>();
    {
        std::lock_guard lock(library.Lock());
        if (library.Handle() == nullptr || Api().FT_New_Face(library.Handle(), match.file.c_str(),
                                                             match.index, &state->face) != 0) {
            return nullptr;
        }
    }
    FT_Face face = state->face;
    state->embolden = match.emboldenGlyphs;
    state->slant = match.slantGlyphs;

    // Windows measures a cell by the face's Windows ascent and descent; faces without them use
    // the horizontal header.
    const double unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048.0;
    double ascender = face->ascender;
    double descender = -double(face->descender);
    if (auto* os2 = static_cast<TT_OS2*>(Api().FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
        ascender = os2->usWinAscent;
        descender = os2->usWinDescent;
    }
    if (ascender + descender <= 0) {
        ascender = unitsPerEm * 0.8;
        descender = unitsPerEm * 0.2;
    }

    if (height == 0) {
        height = kDefaultCellHeight;
    }
    height = std::clamp(height, -kLargestHeight, kLargestHeight);
    double em = 0;
    int ascent = 0;
    int descent = 0;
    if (height > 0) {
        // The cell is exactly the asked height.
        em = height * unitsPerEm / (ascender + descender);
        ascent = int(std::lround(height * ascender / (ascender + descender)));
        descent = height - ascent;
    } else {
        em = -height;
        ascent = int(std::lround(em * ascender / unitsPerEm));
        descent = int(std::lround(em * descender / unitsPerEm));
    }
    Api().FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(em * 64)), 72, 72);

    auto result = std::make_shared<FontFace>(std::move(state));
    result->family_ = match.family;
    result->ascent_ = ascent;
    result->descent_ = descent;
    return result;
}

const Glyph* FontFace::GlyphOf(char32_t codePoint) const {
    if (const Glyph* cached = state_->cache.Find(codePoint)) {
        return cached;
    }
    Glyph glyph;
    FT_Face face = state_->face;
    // Index 0 is the face's own "missing glyph" box.
    const FT_UInt index = Api().FT_Get_Char_Index(face, codePoint);
    if (Api().FT_Load_Glyph(face, index, kLoadFlags) == 0) {
        FT_GlyphSlot slot = face->glyph;
        if (state_->slant) {
            Api().FT_GlyphSlot_Oblique(slot);
        }
        if (state_->embolden) {
            Api().FT_GlyphSlot_Embolden(slot);
        }
        if (Api().FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) == 0 &&
            slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            const FT_Bitmap& bitmap = slot->bitmap;
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = int(bitmap.width);
            glyph.rows = int(bitmap.rows);
            glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.rows));
            const int pitch = std::abs(bitmap.pitch);
            for (int y = 0; y < glyph.rows; ++y) {
                // A negative pitch stores the rows bottom-up.
                const int sourceRow = bitmap.pitch >= 0 ? y : glyph.rows - 1 - y;
                std::memcpy(glyph.coverage.data() + size_t(y) * size_t(glyph.width),
                            bitmap.buffer + size_t(sourceRow) * size_t(pitch), size_t(glyph.width));
            }
        }
        glyph.advance = int((slot->advance.x + 32) >> 6);
    }
    return state_->cache.Add(codePoint, std::move(glyph));
}

void FontFace::Glyphs(std::u16string_view text, std::vector<const Glyph*>& out) const {
    out.clear();
    out.reserve(text.size());
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < text.size();) {
        const CodePoint c = DecodeAt(text, i);
        out.push_back(GlyphOf(c.value));
        i += c.units;
    }
}

} // namespace platform::text
