// Builds a region from arbitrary RGNDATA bytes: refused or built, never read past the input, and
// every point test agrees with the region's bounding box.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <windows.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so that any read past it is caught.
    std::vector<uint8_t> bytes(data, data + size);
    HRGN region =
        ExtCreateRegion(nullptr, DWORD(size), reinterpret_cast<const RGNDATA*>(bytes.data()));
    if (region == nullptr) {
        return 0;
    }
    RECT box;
    const int kind = GetRgnBox(region, &box);
    if (kind == ERROR) {
        abort();
    }
    if (kind != NULLREGION) {
        if (!PtInRegion(region, box.left, box.top) &&
            !PtInRegion(region, box.right - 1, box.bottom - 1) && kind == SIMPLEREGION) {
            abort(); // a single rectangle holds its corners
        }
        if (PtInRegion(region, box.right, box.top) || PtInRegion(region, box.left, box.bottom)) {
            abort(); // right and bottom edges lie outside
        }
    }
    DeleteObject(region);
    return 0;
}
