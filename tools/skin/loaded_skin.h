#pragma once

#include "ico_reader.h"
#include "indexed_image.h"

#include <string>
#include <vector>

namespace skin {

struct LoadedBitmap {
    std::string library;
    int id = 0;
    IndexedImage image;
};

struct LoadedSkin {
    std::vector<LoadedBitmap> bitmaps;  // by library, then by id
    std::vector<IcoImageEntry> icon;
    std::string error;  // empty when every file was read

    const LoadedBitmap* find(std::string_view library, int id) const;
};

// Reads back every <id>.bmp of OUTDIR/corvina and OUTDIR/halvane, and OUTDIR/corvina/101.ico,
// through the skin's own readers, so that a file they cannot read fails here.
LoadedSkin load_skin(const std::string& output_dir);

}  // namespace skin
