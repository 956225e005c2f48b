// A table of objects by handle value. Values are handed out in steps of 4 from a first value and
// never reused within a run, so a stale handle can never reach another object. The kernel's
// handles and GDI's objects each have a table, in ranges of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace platform {

template <class Object> class HandleTable {
public:
    explicit HandleTable(uintptr_t first) : next_(first) {}
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    uintptr_t Add(std::shared_ptr<Object> object) {
        std::lock_guard lock(mutex_);
        const uintptr_t value = next_;
        next_ += 4;
        objects_.emplace(value, std::move(object));
        return value;
    }

    // The object, or null when the value names none.
    std::shared_ptr<Object> Find(uintptr_t value) {
        std::lock_guard lock(mutex_);
        auto it = objects_.find(value);
        return it == objects_.end() ? nullptr : it->second;
    }

    // Takes the object out of the table; it lives on while its holders keep it (the caller
    // included, so that it is never destroyed under the table's lock).
    std::shared_ptr<Object> Remove(uintptr_t value) {
        std::lock_guard lock(mutex_);
        auto it = objects_.find(value);
        if (it == objects_.end()) {
            return nullptr;
        }
        auto object = std::move(it->second);
        objects_.erase(it);
        return object;
    }

private:
    std::mutex mutex_;
    std::unordered_map<uintptr_t, std::shared_ptr<Object>> objects_;
    uintptr_t next_;
};

} // namespace platform
