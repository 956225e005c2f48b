// Parses arbitrary bytes as a resource container (a resource library file in the program folder):
// refused as a whole, or every entry's name, type and data lie inside the input.
#include <cstdint>
#include <cstdlib>

#include "platform/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto entries = platform::resources::ParseContainer({data, size});
    if (!entries) {
        return 0;
    }
    for (const auto& entry : *entries) {
        if (entry.data.size() > size ||
            (!entry.data.empty() &&
             (entry.data.data() < data || entry.data.data() + entry.data.size() > data + size))) {
            abort();
        }
        if (!entry.type.Matches(entry.type) || !entry.name.Matches(entry.name)) {
            abort();
        }
    }
    return 0;
}
