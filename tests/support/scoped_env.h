// One environment variable set (or unset) while the object lives; its previous value, or its
// absence, comes back afterwards.
#pragma once

#include <optional>
#include <string>

namespace testing_support {

class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value);
    // Unsets the variable while the object lives.
    explicit ScopedEnv(std::string name);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

} // namespace testing_support
