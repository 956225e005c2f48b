/*
 * Gives a test a private temporary folder standing for the device's root, keeps variable_, made
 * from platform::kDeviceRootVariable and that folder's path, for the object's lifetime, and maps
 * device paths with backslashes onto host paths inside the folder for writing, reading and
 * checking files. Utf16Le and PathRecordBytes build little-endian UTF-16 byte strings for files
 * that hold paths.
 */
#include "temp_device_root.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/device_root.h"
#include "temp_folder.h"

namespace testing_support {

namespace stdfs = std::filesystem;

TempDeviceRoot::TempDeviceRoot()
    : folder_(MakeTempFolder("headunit-test")),
      variable_(platform::kDeviceRootVariable, folder_.Path()) {}

std::string TempDeviceRoot::HostOf(std::string_view devicePath) const {
    std::string path = folder_.Path();
    for (char c : devicePath) {
        path += (c == '\\') ? '/' : c;
    }
    return path;
}

void TempDeviceRoot::MakeDir(std::string_view devicePath) const {
    stdfs::create_directories(HostOf(devicePath));
}

void TempDeviceRoot::WriteFile(std::string_view devicePath, std::string_view bytes) const {
    const stdfs::path path = HostOf(devicePath);
    // Missing parent folders are made first; a failed open or write throws std::runtime_error
    // naming the host path.
    stdfs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

void TempDeviceRoot::WriteFile(std::string_view devicePath,
                               const std::vector<uint8_t>& bytes) const {
    WriteFile(devicePath,
              std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::vector<uint8_t>> TempDeviceRoot::ReadFile(std::string_view devicePath) const {
    std::ifstream in(HostOf(devicePath), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // nullopt only when the file cannot be opened; an empty file gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool TempDeviceRoot::Exists(std::string_view devicePath) const {
    return stdfs::exists(HostOf(devicePath));
}

bool TempDeviceRoot::IsDir(std::string_view devicePath) const {
    return stdfs::is_directory(HostOf(devicePath));
}

std::vector<uint8_t> Utf16Le(std::u16string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() * 2);
    for (char16_t c : text) {
        // Low byte first: u'é' (0x00E9) gives E9 then 00.
        out.push_back(uint8_t(c & 0xFF));
        out.push_back(uint8_t(c >> 8));
    }
    return out;
}

std::vector<uint8_t> PathRecordBytes(std::u16string_view path) {
    std::vector<uint8_t> out = Utf16Le(path);
    // Pads with zeros, or cuts, to 520 bytes, which is 260 two-byte units; a longer path loses its
    // end.
    out.resize(520, 0);
    return out;
}

} // namespace testing_support
