/*
 * Declares the whole-file byte helpers, whose failures show as nullopt or false.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace skin {

std::optional<std::vector<std::uint8_t>> read_file_bytes(const std::string& path);
bool write_file_bytes(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace skin
