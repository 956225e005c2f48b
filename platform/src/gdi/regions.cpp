// Regions: from rectangles and RGNDATA, combined, tested and measured.
#include <cstring>
#include <vector>

#include "gdi_objects.h"
#include "platform/byte_order.h"

using namespace platform;
using namespace platform::gdi;

namespace {

// The caller's size must at least cover this header; the header's own size field may say it is
// longer.
constexpr size_t kHeaderSize = sizeof(RGNDATAHEADER); // 32 bytes
// Each rectangle is four 32-bit values: left, top, right and bottom.
constexpr size_t kRectSize = 16;

HRGN MakeRegion(Region region) {
    return static_cast<HRGN>(AddObject(std::make_shared<RegionObject>(std::move(region))));
}

} // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    // Corners given in either order make the same region: (10, 5, 0, 0) becomes (0, 0, 10, 5).
    if (left > right) {
        std::swap(left, right);
    }
    if (top > bottom) {
        std::swap(top, bottom);
    }
    return MakeRegion(Region(Rect{left, top, right, bottom}));
}

// The data is read as little-endian bytes, whatever its alignment; every count is checked
// against the size given before it is used.
HRGN ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data) {
    // Transforms are not applied, so any transform is refused.
    if (transform != nullptr || data == nullptr || size < kHeaderSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data), size);
    // The header's own size, type and count sit at offsets 0, 4 and 8.
    const uint32_t headerSize = ReadU32(bytes, 0);
    const uint32_t type = ReadU32(bytes, 4);
    const uint32_t count = ReadU32(bytes, 8);
    // Comparing count with the remaining room divided by 16 cannot overflow, as count * 16 could.
    // With size 64 and a 32-byte header, at most two rectangles fit.
    if (headerSize < kHeaderSize || headerSize > size || type != RDH_RECTANGLES ||
        count > (size - headerSize) / kRectSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<Rect> rects;
    rects.reserve(count);
    // Rectangles start where the header says it ends, not at a fixed offset.
    size_t at = headerSize;
    for (uint32_t i = 0; i < count; ++i, at += kRectSize) {
        const Rect r{ReadI32(bytes, at), ReadI32(bytes, at + 4), ReadI32(bytes, at + 8),
                     ReadI32(bytes, at + 12)};
        // Empty rectangles are dropped before the region is built.
        if (!r.Empty()) {
            rects.push_back(r);
        }
    }
    return MakeRegion(Region::FromRects(rects));
}

int CombineRgn(HRGN dest, HRGN source1, HRGN source2, int mode) {
    auto target = Find<RegionObject>(dest);
    auto a = Find<RegionObject>(source1);
    if (!target || !a) {
        return ERROR;
    }
    // A copy needs no second source, so source2 is not looked at and may be null.
    if (mode == RGN_COPY) {
        target->region = a->region;
        return RegionKind(target->region);
    }
    auto b = Find<RegionObject>(source2);
    if (!b) {
        return ERROR;
    }
    switch (mode) {
    case RGN_AND:
        // The right side is computed in full before it is assigned, so dest may be one of the
        // sources.
        target->region = a->region.Intersect(b->region);
        break;
    case RGN_OR:
        target->region = a->region.Union(b->region);
        break;
    case RGN_DIFF:
        target->region = a->region.Subtract(b->region);
        break;
    case RGN_XOR:
        // XOR is built from the part of each region that lies outside the other.
        target->region = a->region.Subtract(b->region).Union(b->region.Subtract(a->region));
        break;
    default:
        return ERROR;
    }
    return RegionKind(target->region);
}

BOOL PtInRegion(HRGN region, int x, int y) {
    auto object = Find<RegionObject>(region);
    // Unknown handles test as FALSE.
    return object && object->region.Contains(x, y) ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, LPRECT box) {
    auto object = Find<RegionObject>(region);
    if (!object || box == nullptr) {
        return ERROR;
    }
    const Rect b = object->region.Bounds();
    *box = RECT{b.left, b.top, b.right, b.bottom};
    return RegionKind(object->region);
}

int OffsetRgn(HRGN region, int dx, int dy) {
    auto object = Find<RegionObject>(region);
    if (!object) {
        return ERROR;
    }
    // Offset returns a moved copy, which replaces the stored region.
    object->region = object->region.Offset(dx, dy);
    return RegionKind(object->region);
}
