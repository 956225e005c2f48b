/*
 * Writes the full skin to disk. It first checks that text resolves to DejaVu Sans, then creates
 * both library folders, then quantizes and BMP-encodes each drawn bitmap into library/id.bmp, and
 * last writes the program icon. The first failure stops the run and returns its message; files
 * already written stay on disk.
 */
#include "skin_writer.h"

#include "bmp_writer.h"
#include "file_bytes.h"
#include "ico_writer.h"
#include "palette_quantizer.h"
#include "program_icon.h"
#include "skin_catalog.h"
#include "text.h"

#include <filesystem>
#include <system_error>

namespace skin {

namespace {
constexpr const char* wanted_family = "DejaVu Sans";
}  // namespace

std::string write_skin(const std::string& output_dir)
{
    // A substituted font would silently change every caption; refuse instead.
    const std::string family = resolved_font_family();
    // The comparison is exact, so any other family name, even a close variant, is refused before
    // anything is written.
    if (family != wanted_family) {
        return "font \"" + std::string(wanted_family) + "\" not found (fontconfig gave \"" + family +
               "\"); install fonts-dejavu-core";
    }

    const std::filesystem::path root(output_dir);
    for (const char* library : {"corvina", "halvane"}) {
        std::error_code error;
        // Succeeds quietly when the folder already exists; the error_code overload reports failure
        // without throwing.
        std::filesystem::create_directories(root / library, error);
        if (error) {
            return "cannot create " + (root / library).string() + ": " + error.message();
        }
    }

    for (const SkinBitmap& bitmap : draw_skin()) {
        QuantizeOptions options;
        options.exact_colours = bitmap.exact_colours;
        // Only keyed bitmaps get a colour key; the others keep whatever key QuantizeOptions holds
        // by default.
        if (bitmap.keyed) {
            options.key = key_magenta;
        }
        const auto bytes = encode_bmp(quantize(bitmap.image, options));
        const auto path = root / bitmap.library / (std::to_string(bitmap.id) + ".bmp");
        if (!write_file_bytes(path.string(), bytes)) {
            return "cannot write " + path.string();
        }
    }

    const auto icon_path = root / "corvina" / "101.ico";
    if (!write_file_bytes(icon_path.string(), encode_ico(draw_program_icon()))) {
        return "cannot write " + icon_path.string();
    }
    // An empty string signals success to the caller.
    return {};
}

}  // namespace skin
