/*
 * Writes the embedded demo media into a new folder. The folder itself is created here, each file's
 * parent folders are made as needed, and the first failed write ends the whole call with false.
 */
#include "headunit/server/demo_disk.h"

#include <filesystem>
#include <fstream>

namespace headunit {

namespace fs = std::filesystem;

bool MakeDemoDisk(const std::string& folder) {
    const fs::path root(folder);
    std::error_code error;
    // create_directory returns false for a folder that already exists, so an existing folder fails
    // as well as an error does.
    if (!fs::create_directory(root, error) || error) {
        return false;
    }
    for (const EmbeddedFile& file : DemoMedia()) {
        const fs::path path = root / fs::path(file.name);
        fs::create_directories(path.parent_path(), error);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.bytes.data()),
                  std::streamsize(file.bytes.size()));
        // A failed open or write leaves the stream failed. Files written before the failure stay
        // on disk.
        if (!out) {
            return false;
        }
    }
    return true;
}

} // namespace headunit
