// A device root in a fresh temporary folder for one test: HEADUNIT_ROOT points at it while the
// object lives, and the folder is removed afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/temporary_folder.h"
#include "scoped_env.h"

namespace testing_support {

class TempDeviceRoot {
public:
    TempDeviceRoot();

    // The host folder that stands for "\".
    const std::string& Host() const { return folder_.Path(); }
    // The host path of a device path such as "\USBDisk\a.mp3" (components taken as written).
    std::string HostOf(std::string_view devicePath) const;

    // Creates a folder and its parents.
    void MakeDir(std::string_view devicePath) const;
    // Writes a file (creating its folders) with the given bytes.
    void WriteFile(std::string_view devicePath, std::string_view bytes) const;
    void WriteFile(std::string_view devicePath, const std::vector<uint8_t>& bytes) const;
    // The bytes of a file, or nothing when it does not exist.
    std::optional<std::vector<uint8_t>> ReadFile(std::string_view devicePath) const;
    bool Exists(std::string_view devicePath) const;
    bool IsDir(std::string_view devicePath) const;

private:
    platform::TemporaryFolder folder_;
    ScopedEnv variable_;
};

// UTF-16LE bytes of a text, as the programs' files hold it.
std::vector<uint8_t> Utf16Le(std::u16string_view text);

// One 520-byte path record: the path in UTF-16LE, zero-filled.
std::vector<uint8_t> PathRecordBytes(std::u16string_view path);

} // namespace testing_support
