/*
 * Sets or unsets one environment variable for an object's lifetime, saving the old value first and
 * restoring it, or unsetting it again, in the destructor.
 */
#include "scoped_env.h"

#include <cstdlib>
#include <utility>

namespace testing_support {

namespace {

std::optional<std::string> Current(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

} // namespace

ScopedEnv::ScopedEnv(std::string name, const std::string& value)
    : name_(std::move(name)), previous_(Current(name_)) {
    setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnv::ScopedEnv(std::string name) : name_(std::move(name)), previous_(Current(name_)) {
    unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (previous_) {
        setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

} // namespace testing_support
