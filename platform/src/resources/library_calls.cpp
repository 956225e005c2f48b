// LoadLibraryW and FreeLibrary for resource libraries: files of the container format, looked up
// in the device file system.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "device_fs.h"
#include "module_table.h"
#include "platform/program.h"
#include "platform/unique_fd.h"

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

// The file as it was when it was opened, read into memory of its own: a library file that
// changes or shrinks later does not change the loaded module. A special file swapped in after
// the look is refused without waiting for it.
std::optional<platform::PageMemory> ReadWhole(const std::string& host, off_t size) {
    platform::UniqueFd file(open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info;
    if (!file.Valid() || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    platform::PageMemory bytes(static_cast<size_t>(size));
    auto* at = static_cast<char*>(bytes.Data());
    size_t done = 0;
    while (done < bytes.Size()) {
        const ssize_t got = read(file.Get(), at + done, bytes.Size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return std::nullopt; // an error, or the file shrank since its size was taken
        }
        done += size_t(got);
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
