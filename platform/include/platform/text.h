// The layer's text engine: fonts found through fontconfig, glyphs rendered by FreeType
// (antialiased) and kept in a cache, and the one-line layout that DrawTextW uses.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/region.h"
#include "platform/surface.h"

namespace platform::text {

// The system font: a plain sans face from a Debian fonts package (fonts-dejavu-core), found
// through fontconfig, so that text looks the same on every machine.
inline constexpr char16_t kSystemFace[] = u"DejaVu Sans";

// A font as a LOGFONTW asks for it. height > 0: cell height (ascent + descent) in pixels;
// height < 0: character (em) height; 0: the default size. weight: 400 normal, 700 bold.
struct FontRequest {
    std::u16string face;
    int height = 0;
    int weight = 400;
    bool italic = false;

    bool operator==(const FontRequest&) const = default;
};

class FontFace;

class Font {
public:
    // Never null: a face that fontconfig does not know falls back to the system face; equal
    // requests share one font (and its glyph cache).
    static std::shared_ptr<const Font> Open(const FontRequest& request);

    // The family actually used (the system face when the asked one is unknown).
    std::u16string FaceName() const;
    int Ascent() const;
    int Descent() const;
    int Height() const { return Ascent() + Descent(); }

    int TextWidth(std::u16string_view text) const;
    // The width after each UTF-16 unit, as GetTextExtentExPointW reports them: both units of a
    // surrogate pair report the width after the whole character.
    void PartialWidths(std::u16string_view text, std::vector<int>& cumulative) const;
    // Antialiased text with its left edge at x and its baseline at y = baseline, blended over the
    // surface's pixels, only inside clip (surface coordinates).
    void Draw(Surface& surface, const Region& clip, int x, int baseline, std::u16string_view text,
              Pixel color) const;

    explicit Font(std::shared_ptr<FontFace> face);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

private:
    std::shared_ptr<FontFace> face_;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct LineOptions {
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    // Cut a text wider than the rectangle so that it ends in "..." and fits (DT_WORD_ELLIPSIS).
    bool wordEllipsis = false;
};

// One line placed in a rectangle: the text to draw (after the ellipsis cut), its left edge and its
// baseline.
struct LineLayout {
    std::u16string text;
    int x = 0;
    int baseline = 0;
};

LineLayout LayoutLine(const Font& font, std::u16string_view text, const Rect& rect,
                      LineOptions options);

// Loads the font libraries, reads fontconfig's configuration and opens the system face, which the
// first text of a process otherwise waits for (several milliseconds).
void WarmUp();

} // namespace platform::text
