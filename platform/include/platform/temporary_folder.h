// A fresh folder in the host's temporary folder ($TMPDIR, else /tmp), removed with all it holds
// when the object goes, whichever way its owner leaves. For the simulator, the tools, the tests,
// the fuzz targets and the benchmarks; programs never see host folders.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// Removes a folder with all it holds; links inside are removed, never followed. Files and folders
// made read-only inside must not stop the clean-up.
inline void RemoveTree(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (!it->is_symlink(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(path, ignored);
}

class TemporaryFolder {
public:
    // A folder named PREFIX-XXXXXX (mode 0700, as mkdtemp makes it); nothing when none can be made.
    static std::optional<TemporaryFolder> Make(std::string_view prefix) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/" +
                              std::string(prefix) + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            return std::nullopt;
        }
        return TemporaryFolder(std::move(pattern));
    }

    TemporaryFolder(TemporaryFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    TemporaryFolder& operator=(TemporaryFolder&& other) noexcept {
        if (this != &other) {
            Remove();
            path_ = std::exchange(other.path_, {});
        }
        return *this;
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() { Remove(); }

    const std::string& Path() const { return path_; }

private:
    explicit TemporaryFolder(std::string path) : path_(std::move(path)) {}

    void Remove() {
        if (path_.empty()) {
            return;
        }
        RemoveTree(path_);
        path_.clear();
    }

    std::string path_;
};

} // namespace platform
