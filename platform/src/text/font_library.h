// The process's FreeType library and fontconfig: the only places that know about font files.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>
#include <optional>

#include "font_face.h"
#include "platform/text.h"

namespace platform::text {

class FontLibrary {
public:
    static FontLibrary& Instance();

    // The best file for the request; the system face when fontconfig does not know the asked face.
    FaceMatch Match(const FontRequest& request);

    // FT_New_Face and FT_Done_Face change the library: they run under this lock.
    std::mutex& Lock() { return mutex_; }
    FT_Library Handle() const { return library_; }

private:
    FontLibrary();
    ~FontLibrary();
    std::optional<FaceMatch> MatchFamily(const std::u16string& family, const FontRequest& request,
                                         bool requireFamily);

    FT_Library library_ = nullptr;
    std::mutex mutex_;
};

} // namespace platform::text
