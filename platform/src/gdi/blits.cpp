// BitBlt, TransparentImage and FillRect.
#include <cstring>

#include "device_context.h"

using namespace platform;
using namespace platform::gdi;

namespace {

// A source of pixels: a DC (its target and coordinate offset) or a bitmap.
struct Source {
    // Null when the handle is neither a DC nor a bitmap; callers test it before anything else.
    const Surface* surface = nullptr;
    int offsetX = 0;
    int offsetY = 0;
    // Holds the DC or bitmap for as long as the Source lives, so that `surface` keeps pointing at
    // live pixels.
    std::shared_ptr<GdiObject> keep;
};

// A DC's source coordinates shift by its viewport plus origin, the same offset as its own drawing;
// a bitmap is read at its own pixel coordinates.
Source SourceOf(HANDLE handle) {
    auto object = FindObject(handle);
    if (auto dc = std::dynamic_pointer_cast<DeviceContext>(object)) {
        return Source{dc->Target(), dc->viewportX + dc->originX, dc->viewportY + dc->originY, dc};
    }
    if (auto bitmap = std::dynamic_pointer_cast<BitmapObject>(object)) {
        return Source{&bitmap->Pixels(), 0, 0, bitmap};
    }
    return {};
}

// Copies `area` (destination device coordinates) from the source, whose pixel for destination
// (x, y) is at (x + shiftX, y + shiftY); with a key, source pixels of the key colour are skipped.
void CopyArea(Surface& dest, const Region& area, const Surface& source, int shiftX, int shiftY,
              std::optional<Pixel> key) {
    const Surface* from = &source;
    Surface copy;
    if (&dest == &source) {
        copy = source; // overlapping copies within one surface read the pixels as they were
        from = &copy;
    }
    for (const Rect& r : area.Rects()) {
        const size_t width = size_t(r.Width());
        const int sourceLeft = r.left + shiftX; // the area lies within the source
        for (int y = r.top; y < r.bottom; ++y) {
            Pixel* out = &dest.Row(y)[size_t(r.left)];
            const Pixel* in = &from->Row(y + shiftY)[size_t(sourceLeft)];
            if (!key) {
                std::memcpy(out, in, width * sizeof(Pixel));
                continue;
            }
            for (size_t i = 0; i < width; ++i) {
                // The top byte is masked off before comparing, so a source pixel differing from
                // the key only there still counts as the key, and the destination pixel under it
                // stays as it was.
                if ((in[i] & 0x00FFFFFFu) != *key) {
                    out[i] = in[i];
                }
            }
        }
    }
}

// The destination area of a copy: the rectangle, cut by the DC's clip and by where the source has
// pixels.
Region CopyRegion(DeviceContext& dc, const Rect& dest, const Rect& sourceInDest) {
    // Example: clip (0,0,100,100), dest (90,10,120,40) and source reaching (-5,0,95,50) give
    // (90,10,95,40), so the columns without source pixels are dropped.
    return dc.Clip().Intersect(dest.Intersect(sourceInDest));
}

} // namespace

BOOL BitBlt(HDC destHdc, int x, int y, int width, int height, HDC sourceHdc, int xSource,
            int ySource, DWORD rop) {
    auto dc = FindDC(destHdc);
    Surface* target = dc ? dc->Target() : nullptr;
    if (target == nullptr || width < 0 || height < 0) {
        return FALSE;
    }
    // A zero width or height gives an empty rectangle, so nothing is drawn and the call still
    // succeeds.
    const Rect dest{dc->DeviceX(x), dc->DeviceY(y), dc->DeviceX(x) + width,
                    dc->DeviceY(y) + height};
    // These two raster operations never read the source, so sourceHdc is not looked up at all.
    if (rop == BLACKNESS || rop == WHITENESS) {
        const Pixel fill = rop == BLACKNESS ? 0 : MakePixel(255, 255, 255);
        const Region area = dc->Clip().Intersect(dest);
        for (const Rect& r : area.Rects()) {
            for (int row = r.top; row < r.bottom; ++row) {
                auto line = target->Row(row);
                std::fill(line.begin() + r.left, line.begin() + r.right, fill);
            }
        }
        dc->Damage(area.Bounds());
        return TRUE;
    }
    if (rop != SRCCOPY) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    const Source source = SourceOf(sourceHdc);
    // Only a DC is accepted as the source here; a bitmap handle fails without setting an error.
    if (source.surface == nullptr || !std::dynamic_pointer_cast<DeviceContext>(source.keep)) {
        return FALSE;
    }
    // Example: xSource 10, source offset 5 and dest.left 40 give shiftX -25, so destination column
    // 40 reads source column 15, and a 100-wide source covers destination columns 25 to 125.
    const int shiftX = xSource + source.offsetX - dest.left;
    const int shiftY = ySource + source.offsetY - dest.top;
    const Rect sourceInDest =
        Rect{0, 0, source.surface->Width(), source.surface->Height()}.Offset(-shiftX, -shiftY);
    const Region area = CopyRegion(*dc, dest, sourceInDest);
    CopyArea(*target, area, *source.surface, shiftX, shiftY, std::nullopt);
    dc->Damage(area.Bounds());
    return TRUE;
}

BOOL TransparentImage(HDC destHdc, int x, int y, int width, int height, HANDLE sourceHandle,
                      int xSource, int ySource, int widthSource, int heightSource, COLORREF key) {
    auto dc = FindDC(destHdc);
    Surface* target = dc ? dc->Target() : nullptr;
    const Source source = SourceOf(sourceHandle);
    if (target == nullptr || source.surface == nullptr || width <= 0 || height <= 0 ||
        widthSource <= 0 || heightSource <= 0) {
        return FALSE;
    }
    const Pixel keyPixel = ToPixel(key);
    const Rect dest{dc->DeviceX(x), dc->DeviceY(y), dc->DeviceX(x) + width,
                    dc->DeviceY(y) + height};
    const int sx0 = xSource + source.offsetX;
    const int sy0 = ySource + source.offsetY;
    // Unscaled, this is the BitBlt copy with the key applied: source pixels of the key colour are
    // skipped.
    if (width == widthSource && height == heightSource) {
        const int shiftX = sx0 - dest.left;
        const int shiftY = sy0 - dest.top;
        const Rect sourceInDest =
            Rect{0, 0, source.surface->Width(), source.surface->Height()}.Offset(-shiftX, -shiftY);
        const Region area = CopyRegion(*dc, dest, sourceInDest);
        CopyArea(*target, area, *source.surface, shiftX, shiftY, keyPixel);
        dc->Damage(area.Bounds());
        return TRUE;
    }
    // Scaled: each destination pixel takes the nearest source pixel.
    const Surface copy = *source.surface;
    const Region area = dc->Clip().Intersect(dest);
    for (const Rect& r : area.Rects()) {
        for (int row = r.top; row < r.bottom; ++row) {
            // Nearest pixel by truncating division: height 20 and heightSource 10 map row offset 7
            // to 7*10/20 = 3. The product is taken in 64 bits so that it cannot overflow.
            const int sy = sy0 + int(int64_t(row - dest.top) * heightSource / height);
            for (int col = r.left; col < r.right; ++col) {
                const int sx = sx0 + int(int64_t(col - dest.left) * widthSource / width);
                // Source positions outside the surface leave the destination pixel unchanged.
                if (!copy.Contains(sx, sy)) {
                    continue;
                }
                // Unlike the unscaled path, the pixel written has its top byte cleared.
                const Pixel p = copy.At(sx, sy) & 0x00FFFFFFu;
                if (p != keyPixel) {
                    target->At(col, row) = p;
                }
            }
        }
    }
    dc->Damage(area.Bounds());
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brushHandle) {
    auto dc = FindDC(hdc);
    auto brush = Find<BrushObject>(brushHandle);
    Surface* target = dc ? dc->Target() : nullptr;
    if (target == nullptr || rect == nullptr || !brush) {
        return 0;
    }
    // A hollow brush paints nothing, but the call still reports success.
    if (brush->hollow) {
        return 1;
    }
    // Each corner is mapped on its own; right and bottom stay exclusive, so a rectangle with right
    // ≤ left fills nothing.
    const Rect dest{dc->DeviceX(rect->left), dc->DeviceY(rect->top), dc->DeviceX(rect->right),
                    dc->DeviceY(rect->bottom)};
    const Region area = dc->Clip().Intersect(dest);
    const Pixel fill = ToPixel(brush->color);
    for (const Rect& r : area.Rects()) {
        for (int row = r.top; row < r.bottom; ++row) {
            auto line = target->Row(row);
            std::fill(line.begin() + r.left, line.begin() + r.right, fill);
        }
    }
    dc->Damage(area.Bounds());
    return 1;
}
