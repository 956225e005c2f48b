/*
 * Matches font requests to font files through fontconfig and owns the process-wide FreeType
 * library handle. Instance builds the single object on first use, which loads the font functions
 * and initializes both libraries. When loading fails, every match is empty and the handle stays
 * null. Match, under the library's mutex, first tries the asked face and requires fontconfig's
 * answer to carry that family name. It then falls back to the system face and accepts whatever
 * fontconfig offers.
 */
#include "font_library.h"

#include <optional>

#include "platform/unicode.h"

namespace platform::text {

FontLibrary& FontLibrary::Instance() {
    static FontLibrary library;
    return library;
}

// Without the functions the constructor returns early, so library_ stays null and Handle reports
// that to callers.
FontLibrary::FontLibrary() : api_(FontApi::Get()) {
    if (api_ == nullptr) {
        return;
    }
    api_->FcInit();
    api_->FT_Init_FreeType(&library_);
}

// Fonts cached in other static objects may outlive this one and still close their faces, so
// FreeType stays open until the process ends. Nothing asks fontconfig after this point: its
// configuration is released, so leak checkers see a clean exit.
FontLibrary::~FontLibrary() {
    if (api_ != nullptr) {
        api_->FcFini();
    }
}

// With requireFamily set, fontconfig's substitute is rejected unless one of its family names
// equals family by EqualsFolded.
std::optional<FaceMatch> FontLibrary::MatchFamily(const std::u16string& family,
                                                  const FontRequest& request, bool requireFamily) {
    if (api_ == nullptr) {
        return std::nullopt;
    }
    const std::string wanted = Utf16ToUtf8(family);
    FcPattern* pattern = api_->FcPatternCreate();
    if (pattern == nullptr) {
        return std::nullopt;
    }
    api_->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()));
    // Example: weight 600 or 700 asks for bold and 599 for regular; slant is always roman, so
    // italics come from slanting upright glyphs.
    const bool bold = request.weight >= kBoldFrom;
    api_->FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    api_->FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    api_->FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    api_->FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Config and then default substitution fill in the pattern's remaining properties before
    // matching. The request pattern is destroyed right after FcFontMatch; the match is a separate
    // pattern, freed at the end.
    api_->FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    api_->FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = api_->FcFontMatch(nullptr, pattern, &result);
    api_->FcPatternDestroy(pattern);
    if (match == nullptr) {
        return std::nullopt;
    }

    std::optional<FaceMatch> found;
    FcChar8* file = nullptr;
    if (api_->FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        // fontconfig always answers with some font; the asked family must be among the match's
        // names, else the face is unknown.
        bool familyMatches = false;
        std::u16string firstFamily;
        FcChar8* name = nullptr;
        // At most 16 family names are read. The first one is used unless a name equal to the asked
        // family turns up, in which case that spelling wins.
        for (int i = 0;
             i < 16 && api_->FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
            const std::u16string candidate = Utf8ToUtf16(reinterpret_cast<const char*>(name));
            if (i == 0) {
                firstFamily = candidate;
            }
            if (EqualsFolded(candidate, family)) {
                familyMatches = true;
                firstFamily = candidate;
            }
        }
        if (familyMatches || !requireFamily) {
            FaceMatch m;
            m.file = reinterpret_cast<const char*>(file);
            // A match without an index leaves m.index at 0; a missing weight likewise stays
            // regular.
            api_->FcPatternGetInteger(match, FC_INDEX, 0, &m.index);
            m.family = firstFamily;
            int weight = FC_WEIGHT_REGULAR;
            api_->FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
            // Example: bold asked and a file of regular weight (below FC_WEIGHT_DEMIBOLD) gives
            // emboldenGlyphs true. slantGlyphs follows the request whatever slant the file has.
            m.emboldenGlyphs = bold && weight < FC_WEIGHT_DEMIBOLD;
            m.slantGlyphs = request.italic;
            found = std::move(m);
        }
    }
    api_->FcPatternDestroy(match);
    return found;
}

FaceMatch FontLibrary::Match(const FontRequest& request) {
    std::lock_guard lock(mutex_);
    // An empty face name goes straight to the system face.
    if (!request.face.empty()) {
        if (auto m = MatchFamily(request.face, request, true)) {
            return *m;
        }
    }
    if (auto m = MatchFamily(kSystemFace, request, false)) {
        return *m;
    }
    // Reached when both lookups fail, for instance when no functions were loaded; the result is a
    // default FaceMatch with an empty file.
    return {};
}

} // namespace platform::text
