/*
 * Turns a failed platform::TemporaryFolder::Make into an exception naming the prefix, so callers
 * get a made folder or never return.
 */
#include "temp_folder.h"

#include <stdexcept>
#include <string>

namespace testing_support {

platform::TemporaryFolder MakeTempFolder(std::string_view prefix) {
    auto folder = platform::TemporaryFolder::Make(prefix);
    if (!folder) {
        throw std::runtime_error("cannot make a temporary folder " + std::string(prefix));
    }
    return std::move(*folder);
}

} // namespace testing_support
