/*
 * Hands out message numbers by folded name from kFirst upward; a repeated name gets its first
 * number, and new names get 0 once kLast is taken.
 */
#include "headunit/server/registered_messages.h"

#include "platform/unicode.h"

namespace headunit {

uint32_t RegisteredMessages::Register(std::u16string_view name) {
    if (name.empty()) {
        return 0;
    }
    std::u16string key = platform::FoldString(name);
    if (auto it = numbers_.find(key); it != numbers_.end()) {
        return it->second;
    }
    if (next_ > kLast) {
        return 0;
    }
    numbers_.emplace(std::move(key), next_);
    return next_++;
}

} // namespace headunit
