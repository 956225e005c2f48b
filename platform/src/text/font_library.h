// The process's FreeType library and fontconfig: the only places that know about font files.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>
#include <optional>

#include "font_api.h"
#include "font_face.h"
#include "platform/text.h"

namespace platform::text {

// Weights snap to regular or bold and italics are always slanted from the upright glyphs, so that
// the faces a machine may have beyond fonts-dejavu-core (light, condensed and oblique files) never
// change how text looks or measures.
inline constexpr int kBoldFrom = 600;

class FontLibrary {
public:
    static FontLibrary& Instance();

    // The best file for the request; the system face when fontconfig does not know the asked face.
    FaceMatch Match(const FontRequest& request);

    // FT_New_Face and FT_Done_Face change the library: they run under this lock.
    std::mutex& Lock() { return mutex_; }
    FT_Library Handle() const { return library_; }
    // The font libraries' functions; null when they could not be loaded (then Handle() is null).
    const FontApi* Api() const { return api_; }

private:
    FontLibrary();
    ~FontLibrary();
    std::optional<FaceMatch> MatchFamily(const std::u16string& family, const FontRequest& request,
                                         bool requireFamily);

    const FontApi* api_ = nullptr;
    FT_Library library_ = nullptr;
    std::mutex mutex_;
};

} // namespace platform::text
