// Registered window message numbers: one per name (without regard to case) for every process of
// the head unit, from 0xC000 on.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace headunit {

class RegisteredMessages {
public:
    static constexpr uint32_t kFirst = 0xC000;
    static constexpr uint32_t kLast = 0xFFFF;

    // The name's number, handed out at its first registration; 0 for an empty name or when every
    // number is taken.
    uint32_t Register(std::u16string_view name);

private:
    std::map<std::u16string, uint32_t> numbers_; // by folded name
    uint32_t next_ = kFirst;
};

} // namespace headunit
