/*
 * Reads a generated skin back from disk: each library folder in turn, then the corvina icon,
 * stopping at the first error, which is left in LoadedSkin::error. Within a library only files
 * named <integer>.bmp are decoded, and they are appended sorted by id, so bitmaps end up ordered
 * by library, then by id.
 */
#include "loaded_skin.h"

#include "bmp_reader.h"
#include "file_bytes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace skin {

namespace {
// Far more than a skin holds; a folder with more is not one of ours.
constexpr std::size_t most_files = 1000;

std::string load_library(const std::filesystem::path& root, const std::string& library, std::vector<LoadedBitmap>& out)
{
    const auto folder = root / library;
    std::error_code error;
    // The error_code form reports an unreadable folder as a message instead of throwing.
    std::filesystem::directory_iterator it(folder, error);
    if (error) {
        return "cannot list " + folder.string() + ": " + error.message();
    }
    std::vector<LoadedBitmap> found;
    std::size_t seen = 0;
    for (const auto& entry : it) {
        // Every entry counts towards the limit, not only the bitmaps.
        if (++seen > most_files) {
            return "too many files in " + folder.string();
        }
        const auto path = entry.path();
        if (path.extension() != ".bmp") {
            continue;
        }
        const std::string stem = path.stem().string();
        int id = 0;
        // The whole stem must parse as an int, so names like 147a.bmp are skipped rather than
        // failing.
        const auto [end, status] = std::from_chars(stem.data(), stem.data() + stem.size(), id);
        if (status != std::errc{} || end != stem.data() + stem.size()) {
            continue;
        }
        const auto bytes = read_file_bytes(path.string());
        if (!bytes) {
            return "cannot read " + path.string();
        }
        auto decoded = decode_bmp(*bytes);
        if (!decoded.ok()) {
            return library + "/" + path.filename().string() + ": " + decoded.error;
        }
        found.push_back({library, id, std::move(decoded.image)});
    }
    // Sorting within each library before appending keeps the library order given by load_skin.
    std::sort(found.begin(), found.end(), [](const LoadedBitmap& a, const LoadedBitmap& b) { return a.id < b.id; });
    for (auto& bitmap : found) {
        out.push_back(std::move(bitmap));
    }
    return {};
}
}  // namespace

// Linear search that returns the first match, or nullptr when none matches.
const LoadedBitmap* LoadedSkin::find(std::string_view library, int id) const
{
    for (const LoadedBitmap& bitmap : bitmaps) {
        if (bitmap.library == library && bitmap.id == id) {
            return &bitmap;
        }
    }
    return nullptr;
}

LoadedSkin load_skin(const std::string& output_dir)
{
    LoadedSkin skin;
    const std::filesystem::path root(output_dir);
    for (const char* library : {"corvina", "halvane"}) {
        // Each call overwrites error, so the loop stops at the first library that fails.
        skin.error = load_library(root, library, skin.bitmaps);
        if (!skin.error.empty()) {
            return skin;
        }
    }
    const auto icon_path = root / "corvina" / "101.ico";
    const auto bytes = read_file_bytes(icon_path.string());
    if (!bytes) {
        skin.error = "cannot read " + icon_path.string();
        return skin;
    }
    auto icon = decode_ico(*bytes);
    if (!icon.ok()) {
        skin.error = "corvina/101.ico: " + icon.error;
        return skin;
    }
    skin.icon = std::move(icon.entries);
    return skin;
}

}  // namespace skin
