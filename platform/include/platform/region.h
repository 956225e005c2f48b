// A region: a set of pixels described by non-overlapping rectangles, kept in bands (sorted by top,
// then left). Window shapes, clipping and update areas are regions.
#pragma once

#include <vector>

namespace platform {

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool Empty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    Rect Intersect(const Rect& o) const;
    bool operator==(const Rect&) const = default;
};

class Region {
public:
    Region() = default;
    explicit Region(const Rect& rect);
    // Any rectangles, overlapping or not; the region is their union.
    static Region FromRects(const std::vector<Rect>& rects);

    bool Empty() const { return rects_.empty(); }
    bool Contains(int x, int y) const;
    // The smallest rectangle that holds the region; empty for an empty region.
    Rect Bounds() const;
    const std::vector<Rect>& Rects() const { return rects_; }

    Region Union(const Region& other) const;
    Region Intersect(const Region& other) const;
    Region Subtract(const Region& other) const;
    Region Intersect(const Rect& rect) const { return Intersect(Region(rect)); }
    Region Offset(int dx, int dy) const;

    bool operator==(const Region& other) const { return rects_ == other.rects_; }

private:
    enum class Op { Union, Intersect, Subtract };
    static Region Combine(const Region& a, const Region& b, Op op);

    std::vector<Rect> rects_; // banded, canonical: equal regions have equal rectangle lists
};

} // namespace platform
