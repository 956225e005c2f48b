/*
 * Whole-file binary helpers: the read returns nullopt when the file cannot be opened or the stream
 * fails, and the write truncates first and reports whether every byte went out.
 */
#include "file_bytes.h"

#include <fstream>
#include <iterator>

namespace skin {

std::optional<std::vector<std::uint8_t>> read_file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching end of file is normal here; only bad() counts as a failure.
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

bool write_file_bytes(const std::string& path, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace skin
