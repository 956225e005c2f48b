// Rendered glyphs of one font, by code point. Entries are never removed while the font lives, so a
// glyph found once can be used without holding the font's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform::text {

// An antialiased glyph: coverage 0..255, rows top to bottom; (left, top) is the offset of the
// top-left corner from the pen position on the baseline (top counts upwards).
struct Glyph {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage;
};

class GlyphCache {
public:
    const Glyph* Find(char32_t codePoint) const {
        auto it = glyphs_.find(codePoint);
        return it == glyphs_.end() ? nullptr : it->second.get();
    }
    const Glyph* Add(char32_t codePoint, Glyph glyph) {
        auto& slot = glyphs_[codePoint];
        slot = std::make_unique<Glyph>(std::move(glyph));
        return slot.get();
    }
    size_t Size() const { return glyphs_.size(); }

private:
    std::unordered_map<char32_t, std::unique_ptr<Glyph>> glyphs_;
};

} // namespace platform::text
