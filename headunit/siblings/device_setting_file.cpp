/*
 * Reads and rewrites the count-and-pairs file. ReadPairs keeps only the pairs whose bytes lie
 * within what was read, and ReadDeviceSetting takes the last pair with the identifier.
 * WriteDeviceSetting changes or appends the pair and rewrites the whole file.
 */
#include "headunit/siblings/device_setting_file.h"

#include <array>
#include <utility>
#include <vector>

namespace siblings {

namespace {

using Pair = std::pair<BYTE, BYTE>;

// The pairs Corvina reads: only those that lie wholly inside a file of odd length.
std::vector<Pair> ReadPairs(LPCWSTR devicePath) {
    std::vector<Pair> pairs;
    HANDLE file = CreateFileW(devicePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return pairs;
    }
    DWORD high = 0;
    const DWORD length = GetFileSize(file, &high);
    // At most kDeviceSettingsMaxBytes are read, so a longer file of odd length is judged by its
    // first 511 bytes.
    std::array<BYTE, kDeviceSettingsMaxBytes> bytes{};
    DWORD read = 0;
    const BOOL ok = ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr);
    CloseHandle(file);
    // The even-length test uses the file's size, not the bytes read.
    if (!ok || high != 0 || length % 2 == 0 || read == 0) {
        return pairs;
    }
    const DWORD count = bytes[0];
    // Pair i needs byte 2 + 2i: a 5-byte file with count 3 yields pairs 0 and 1 and drops pair 2.
    for (DWORD i = 0; i < count && 2 + 2 * i < read; ++i) {
        pairs.emplace_back(bytes[1 + 2 * i], bytes[2 + 2 * i]);
    }
    return pairs;
}

} // namespace

std::optional<BYTE> ReadDeviceSetting(BYTE id, LPCWSTR devicePath) {
    std::optional<BYTE> value;
    for (const auto& [pairId, pairValue] : ReadPairs(devicePath)) {
        if (pairId == id) {
            value = pairValue;
        }
    }
    return value;
}

bool WriteDeviceSetting(BYTE id, BYTE value, LPCWSTR devicePath) {
    std::vector<Pair> pairs = ReadPairs(devicePath);
    bool found = false;
    for (auto& pair : pairs) {
        if (pair.first == id) {
            pair.second = value; // every copy: Corvina takes the last one
            found = true;
        }
    }
    if (!found) {
        // The count is one byte, so a 256th pair cannot be recorded.
        if (pairs.size() >= 255) {
            return false;
        }
        pairs.emplace_back(id, value);
    }
    // The file is written as 1 + 2n bytes, always odd, so ReadPairs accepts the result.
    std::vector<BYTE> bytes{BYTE(pairs.size())};
    for (const auto& [pairId, pairValue] : pairs) {
        bytes.push_back(pairId);
        bytes.push_back(pairValue);
    }
    // CREATE_ALWAYS truncates the old file, and a share mode of 0 keeps other opens out while it
    // is rewritten.
    HANDLE file = CreateFileW(devicePath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

} // namespace siblings
