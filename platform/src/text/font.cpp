/*
 * Opens fonts through a process-wide cache and measures and draws text with a font's face. The
 * cache key is the folded face name, the height, the weight snapped to 400 or 700, and italic. On
 * a miss, FontLibrary matches a file, with the system face as the fallback when it will not open.
 * The cache holds shared pointers; once it reaches kKeptFonts, fonts that only the cache holds are
 * dropped before a new one is added. Measuring and drawing turn text into glyphs with
 * FontFace::Glyphs and step a pen by each glyph's advance. Drawing blends glyph coverage into the
 * surface inside each rectangle of the clip.
 */
#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

#include "font_face.h"
#include "font_library.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace platform::text {

namespace {

// Fonts stay open after their last user lets go: a window that creates its font for every paint
// finds the glyphs already rendered. Past this many, fonts nobody holds are closed.
constexpr size_t kKeptFonts = 64;

using FontKey = std::tuple<std::u16string, int, int, bool>;

// The face is folded with FoldString, so names that fold alike share one key.
FontKey KeyOf(const FontRequest& request) {
    return {FoldString(request.face), request.height, request.weight, request.italic};
}

class FontCache {
public:
    std::shared_ptr<const Font> Open(const FontRequest& asked) {
        // Weights snap to normal or bold (0, LOGFONT's "don't care", is normal), so requests that
        // draw alike share one font.
        FontRequest request = asked;
        // Example: weight 0 or 400 becomes 400; any weight of kBoldFrom or more becomes 700.
        request.weight = request.weight >= kBoldFrom ? 700 : 400;
        const FontKey key = KeyOf(request);
        std::lock_guard lock(mutex_);
        if (auto it = fonts_.find(key); it != fonts_.end()) {
            return it->second;
        }
        if (fonts_.size() >= kKeptFonts) {
            // A use_count of 1 means only the map holds the font. Fonts still in use stay, so the
            // map can grow past kKeptFonts.
            std::erase_if(fonts_, [](const auto& entry) { return entry.second.use_count() == 1; });
        }
        // The face is opened while the lock is held, so other Open calls wait for it.
        auto font = std::make_shared<const Font>(OpenFace(request));
        fonts_.emplace(key, font);
        return font;
    }

private:
    static std::shared_ptr<FontFace> OpenFace(const FontRequest& request) {
        const FaceMatch match = FontLibrary::Instance().Match(request);
        if (auto face = FontFace::Open(match, request.height)) {
            return face;
        }
        // The matched file would not open: the system face still must.
        FontRequest system = request;
        system.face = kSystemFace;
        // When this also fails, the Font gets a null face: its widths and metrics are 0 and it
        // draws nothing.
        return FontFace::Open(FontLibrary::Instance().Match(system), request.height);
    }

    std::mutex mutex_;
    std::map<FontKey, std::shared_ptr<const Font>> fonts_;
};

FontCache& Cache() {
    // The library first, so that it outlives the cached fonts.
    FontLibrary::Instance();
    static FontCache cache;
    return cache;
}

} // namespace

std::shared_ptr<const Font> Font::Open(const FontRequest& request) {
    return Cache().Open(request);
}

void WarmUp() {
    Font::Open(FontRequest{std::u16string(kSystemFace)});
}

Font::Font(std::shared_ptr<FontFace> face) : face_(std::move(face)) {}
Font::~Font() = default;

// A null face reports the system face name.
std::u16string Font::FaceName() const {
    return face_ ? face_->Family() : std::u16string(kSystemFace);
}
int Font::Ascent() const {
    return face_ ? face_->Ascent() : 0;
}
int Font::Descent() const {
    return face_ ? face_->Descent() : 0;
}

int Font::TextWidth(std::u16string_view text) const {
    if (!face_) {
        return 0;
    }
    std::vector<const Glyph*> glyphs;
    face_->Glyphs(text, glyphs);
    int width = 0;
    for (const Glyph* g : glyphs) {
        width += g->advance;
    }
    return width;
}

// cumulative[i] is the width through unit i. Example: "a" (advance 5) followed by a surrogate pair
// (advance 8) gives 5, 13, 13.
void Font::PartialWidths(std::u16string_view text, std::vector<int>& cumulative) const {
    cumulative.assign(text.size(), 0);
    if (!face_) {
        return;
    }
    std::vector<const Glyph*> glyphs;
    face_->Glyphs(text, glyphs);
    int width = 0;
    size_t unit = 0;
    for (const Glyph* g : glyphs) {
        width += g->advance;
        // A surrogate pair is one glyph: both of its units end after it.
        const bool pair = StartsSurrogatePair(text, unit);
        cumulative[unit++] = width;
        if (pair) {
            cumulative[unit++] = width;
        }
    }
}

namespace {

uint8_t Blend(uint8_t under, uint8_t over, unsigned coverage) {
    // A rounded weighted mean. Example: coverage 128 of 255 over 0 gives (255 * 128 + 127) / 255 =
    // 128.
    return uint8_t((over * coverage + under * (255 - coverage) + 127) / 255);
}

void BlendGlyph(Surface& surface, const Glyph& glyph, int originX, int originY, const Rect& part,
                Pixel color) {
    const uint8_t r = RedOf(color);
    const uint8_t g = GreenOf(color);
    const uint8_t b = BlueOf(color);
    for (int y = part.top; y < part.bottom; ++y) {
        // Coverage rows are glyph.width bytes long, counted from the glyph's top-left corner
        // (originX, originY).
        const uint8_t* coverage = glyph.coverage.data() + size_t(y - originY) * size_t(glyph.width);
        auto row = surface.Row(y);
        for (int x = part.left; x < part.right; ++x) {
            const unsigned a = coverage[x - originX];
            if (a == 0) {
                continue;
            }
            Pixel& p = row[size_t(x)];
            // Full coverage writes the color directly, skipping the blend.
            p = a == 255 ? color
                         : MakePixel(Blend(RedOf(p), r, a), Blend(GreenOf(p), g, a),
                                     Blend(BlueOf(p), b, a));
        }
    }
}

} // namespace

void Font::Draw(Surface& surface, const Region& clip, int x, int baseline, std::u16string_view text,
                Pixel color) const {
    if (!face_ || text.empty()) {
        return;
    }
    // Clipping to the surface first means BlendGlyph only touches rows and columns of the surface.
    const Region visible = clip.Intersect(Rect{0, 0, surface.Width(), surface.Height()});
    if (visible.Empty()) {
        return;
    }
    const Rect bounds = visible.Bounds();
    std::vector<const Glyph*> glyphs;
    face_->Glyphs(text, glyphs);
    int pen = x;
    for (const Glyph* g : glyphs) {
        // The box comes from the glyph's bitmap offsets: left of the pen by g->left, top above the
        // baseline by g->top.
        const Rect box{pen + g->left, baseline - g->top, pen + g->left + g->width,
                       baseline - g->top + g->rows};
        // The pen advances even for skipped glyphs, so later glyphs keep their positions.
        pen += g->advance;
        // The bounds test skips glyphs far from every visible rect before each rect is walked.
        if (box.Empty() || box.Intersect(bounds).Empty()) {
            continue;
        }
        for (const Rect& r : visible.Rects()) {
            const Rect part = box.Intersect(r);
            if (!part.Empty()) {
                BlendGlyph(surface, *g, box.left, box.top, part, color);
            }
        }
    }
}

} // namespace platform::text
