// GDI objects (bitmaps, fonts, regions, brushes, icons, device contexts) and their handle table.
// Handle values are never reused, so a stale handle can never reach another object.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include <windows.h>

#include "platform/region.h"
#include "platform/resources.h"
#include "platform/surface.h"
#include "platform/text.h"

namespace platform::gdi {

inline Pixel ToPixel(COLORREF color) {
    return MakePixel(GetRValue(color), GetGValue(color), GetBValue(color));
}
inline COLORREF ToColorRef(Pixel pixel) {
    return RGB(RedOf(pixel), GreenOf(pixel), BlueOf(pixel));
}

inline constexpr DWORD kIconKind = 0x7F; // icons are no GDI object kind of the platform

class GdiObject {
public:
    virtual ~GdiObject() = default;
    virtual DWORD Kind() const = 0;
    bool stock = false; // stock objects are never deleted
};

// A bitmap's pixels. One loaded from a resource keeps the resource's checked bytes and decodes
// them when the pixels are first needed, or in its thread's next pause if that comes first: a
// program that loads its skin and then waits (Corvina waits for the USB disk) decodes during the
// wait, and writing the decoded pixels into fresh memory is most of a load's cost.
class BitmapObject : public GdiObject {
public:
    explicit BitmapObject(Surface s);
    BitmapObject(const resources::BmpLayout& layout, std::span<const uint8_t> bytes,
                 std::shared_ptr<const void> bytesHolder);
    DWORD Kind() const override { return OBJ_BITMAP; }

    Surface& Pixels();
    int Width() const { return width_; }
    int Height() const { return height_; }

    int selections = 0; // device contexts it is selected into (a bitmap is in at most one)

private:
    int width_;
    int height_;
    std::once_flag decoded_;
    std::unique_ptr<resources::BmpLayout> layout_; // until decoded
    std::span<const uint8_t> bytes_;
    std::shared_ptr<const void> bytesHolder_;
    Surface surface_;
};

class FontObject : public GdiObject {
public:
    explicit FontObject(const LOGFONTW& l) : log(l) {}
    DWORD Kind() const override { return OBJ_FONT; }
    // The font itself, opened on first use.
    std::shared_ptr<const text::Font> Get();
    const LOGFONTW log;

private:
    std::once_flag opened_;
    std::shared_ptr<const text::Font> font_;
};

class RegionObject : public GdiObject {
public:
    explicit RegionObject(Region r) : region(std::move(r)) {}
    DWORD Kind() const override { return OBJ_REGION; }
    Region region;
};

class BrushObject : public GdiObject {
public:
    BrushObject(COLORREF c, bool h) : color(c), hollow(h) {}
    DWORD Kind() const override { return OBJ_BRUSH; }
    const COLORREF color;
    const bool hollow;
};

class IconObject : public GdiObject {
public:
    DWORD Kind() const override { return kIconKind; }
};

HGDIOBJ AddObject(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle);
template <class T> std::shared_ptr<T> Find(HGDIOBJ handle) {
    return std::dynamic_pointer_cast<T>(FindObject(handle));
}
// Takes a handle out of the table; the object lives on while someone still holds it.
bool RemoveObject(HGDIOBJ handle);

// The shape of a region handle, when it is one.
std::optional<Region> RegionOf(HRGN region);

// NULLREGION, SIMPLEREGION or COMPLEXREGION.
int RegionKind(const Region& region);

// The stock objects every new device context starts with.
HGDIOBJ StockBitmap();

} // namespace platform::gdi
