// One opened font file at one size: its FreeType face, its metrics and its glyph cache.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "glyph_cache.h"
#include "platform/text.h"

namespace platform::text {

// What fontconfig chose for a request.
struct FaceMatch {
    std::string file;
    int index = 0;
    std::u16string family;
    bool emboldenGlyphs = false; // bold asked, the file has no bold
    bool slantGlyphs = false;    // italic asked, the file has no italic or oblique
};

class FontFace {
public:
    // Nothing when FreeType cannot open the file.
    static std::shared_ptr<FontFace> Open(const FaceMatch& match, int height);

    struct State;
    explicit FontFace(std::unique_ptr<State> state);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::u16string& Family() const { return family_; }
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }

    // The glyph of every character of the text, in order; one lock for the whole text.
    void Glyphs(std::u16string_view text, std::vector<const Glyph*>& out) const;

private:
    const Glyph* GlyphOf(char32_t codePoint) const; // with the lock held

    std::unique_ptr<State> state_;
    std::u16string family_;
    int ascent_ = 0;
    int descent_ = 0;
    mutable std::mutex mutex_; // FreeType faces and the cache are used by one thread at a time
};

} // namespace platform::text
