// Decodes arbitrary bytes as a bitmap resource: refused or decoded, never read past the input.
#include <cstdint>
#include <cstdlib>

#include "platform/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto surface = platform::resources::DecodeBmp({data, size});
    if (surface) {
        // Every pixel of a decoded bitmap exists.
        uint32_t sum = 0;
        for (platform::Pixel p : surface->Pixels()) {
            sum += p;
        }
        if (surface->Pixels().size() != size_t(surface->Width()) * size_t(surface->Height())) {
            abort();
        }
        (void)sum;
    }
    return 0;
}
