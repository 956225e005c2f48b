// The C++ source that compiles a container into a program and adds it to the program's module
// while the program starts.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace rescomp {

std::string CppSourceFor(std::span<const uint8_t> container, const std::string& origin);

} // namespace rescomp
