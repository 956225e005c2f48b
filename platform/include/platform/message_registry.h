// Registered window message numbers: one per name (without regard to case), from MAXINTATOM to
// 0xFFFF. The standalone display keeps one for its process, the display server one for every
// process of the head unit.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include <windows.h>

#include "platform/unicode.h"

namespace platform {

class MessageRegistry {
public:
    static constexpr uint32_t kFirst = MAXINTATOM;
    static constexpr uint32_t kLast = 0xFFFF;

    // The name's number, handed out at its first registration; 0 for an empty name or when every
    // number is taken.
    uint32_t Register(std::u16string_view name) {
        if (name.empty()) {
            return 0;
        }
        std::u16string key = FoldString(name);
        if (auto it = numbers_.find(key); it != numbers_.end()) {
            return it->second;
        }
        if (next_ > kLast) {
            return 0;
        }
        numbers_.emplace(std::move(key), next_);
        return next_++;
    }

    // The name's number when it is registered; 0 otherwise.
    uint32_t Find(std::u16string_view name) const {
        auto it = numbers_.find(FoldString(name));
        return it == numbers_.end() ? 0 : it->second;
    }

private:
    std::map<std::u16string, uint32_t> numbers_; // by folded name
    uint32_t next_ = kFirst;
};

} // namespace platform
