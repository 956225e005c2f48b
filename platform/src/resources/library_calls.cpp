// LoadLibraryW and FreeLibrary for resource libraries: files of the container format, looked up
// in the device file system.
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "device_fs.h"
#include "module_table.h"
#include "platform/program.h"

namespace platform::resources {

namespace {

// Far more than any skin; a larger file is not a resource library of ours.
constexpr off_t kLargestLibrary = 64 * 1024 * 1024;

std::u16string LibraryDevicePath(std::u16string_view fileName) {
    if (fileName.find_first_of(u"\\/") != std::u16string_view::npos) {
        return std::u16string(fileName);
    }
    // A bare name lives in the running program's folder.
    const std::u16string program = ProgramDevicePath();
    const size_t slash = program.find_last_of(u"\\/");
    std::u16string folder = slash == std::u16string::npos ? u"\\" : program.substr(0, slash + 1);
    return folder + std::u16string(fileName);
}

std::optional<std::vector<uint8_t>> ReadWhole(const std::string& host, off_t size) {
    std::ifstream in(host, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

} // namespace platform::resources

HMODULE LoadLibraryW(LPCWSTR fileName) {
    using namespace platform::resources;
    if (fileName == nullptr || fileName[0] == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::u16string_view name(fileName);
    if (name.size() >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    const auto resolved =
        platform::fs::Resolve(LibraryDevicePath(name), platform::fs::Lookup::Existing);
    if (!resolved || !resolved->exists || !S_ISREG(resolved->info.st_mode)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    auto& table = ModuleTable::Instance();
    if (HMODULE loaded = table.Reuse(resolved->host)) {
        return loaded;
    }
    if (resolved->info.st_size > kLargestLibrary) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    auto bytes = ReadWhole(resolved->host, resolved->info.st_size);
    if (!bytes) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // The module's entries point into the bytes it keeps: parse them where they will stay.
    auto module = std::make_unique<ResourceModule>(std::move(*bytes));
    if (!module->AddOwnContainer()) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    return table.Add(resolved->host, std::move(module));
}

BOOL FreeLibrary(HMODULE module) {
    if (module == nullptr || module == platform::ProgramInstance() ||
        !platform::resources::ModuleTable::Instance().Release(module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
