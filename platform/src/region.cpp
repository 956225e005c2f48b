#include "platform/region.h"

#include <algorithm>
#include <climits>
#include <span>
#include <utility>

namespace platform {

Rect Rect::Intersect(const Rect& o) const {
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
           std::min(bottom, o.bottom)};
    return r.Empty() ? Rect{} : r;
}

Region::Region(const Rect& rect) {
    if (!rect.Empty()) {
        rects_.push_back(rect);
    }
}

namespace {

// One band of a region: rectangles [first, last) of its list, all from top to bottom.
struct Band {
    int top = 0;
    int bottom = 0;
    size_t first = 0;
    size_t last = 0;
};

// Runs of rectangles with the same top.
std::vector<Band> BandsOf(const std::vector<Rect>& rects) {
    std::vector<Band> bands;
    for (size_t i = 0; i < rects.size(); ++i) {
        if (bands.empty() || rects[i].top != bands.back().top) {
            bands.push_back({rects[i].top, rects[i].bottom, i, i});
        }
        bands.back().last = i + 1;
    }
    return bands;
}

bool SameSpans(const std::vector<Rect>& rects, const Band& a, const Band& b) {
    if (a.last - a.first != b.last - b.first) {
        return false;
    }
    for (size_t k = 0; k < a.last - a.first; ++k) {
        if (rects[a.first + k].left != rects[b.first + k].left ||
            rects[a.first + k].right != rects[b.first + k].right) {
            return false;
        }
    }
    return true;
}

// Rectangles that already are a region's bands: in bands from top to bottom that do not
// overlap, each band's rectangles sharing top and bottom, sorted by left and not touching, and no
// band touching an equal one above it. What a well-behaved peer sends is such a list, taken as it
// is.
bool IsBanded(const std::vector<Rect>& rects) {
    const std::vector<Band> bands = BandsOf(rects);
    for (size_t n = 0; n < bands.size(); ++n) {
        const Band& band = bands[n];
        for (size_t k = band.first; k < band.last; ++k) {
            const Rect& r = rects[k];
            if (r.Empty() || r.bottom != band.bottom ||
                (k > band.first && r.left <= rects[k - 1].right)) {
                return false;
            }
        }
        if (n == 0) {
            continue;
        }
        const Band& above = bands[n - 1];
        if (band.top < above.bottom ||
            (band.top == above.bottom && SameSpans(rects, above, band))) {
            return false;
        }
    }
    return true;
}

} // namespace

// Sorted by top, the rectangles are joined pairwise (as X and pixman build a region): each union
// costs what its two halves hold, so the whole costs O(n log n) for n rectangles, instead of a
// union per rectangle with the growing result.
Region Region::FromRects(const std::vector<Rect>& rects) {
    if (IsBanded(rects)) {
        Region out;
        out.rects_ = rects;
        return out;
    }
    std::vector<Region> parts;
    parts.reserve(rects.size());
    for (const Rect& r : rects) {
        if (!r.Empty()) {
            parts.emplace_back(r);
        }
    }
    std::sort(parts.begin(), parts.end(), [](const Region& a, const Region& b) {
        const Rect& ra = a.rects_.front();
        const Rect& rb = b.rects_.front();
        return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
    });
    if (parts.empty()) {
        return {};
    }
    while (parts.size() > 1) {
        size_t kept = 0;
        for (size_t i = 0; i + 1 < parts.size(); i += 2) {
            parts[kept++] = parts[i].Union(parts[i + 1]);
        }
        if (parts.size() % 2 == 1) {
            parts[kept++] = std::move(parts.back());
        }
        parts.resize(kept);
    }
    return std::move(parts.front());
}

bool Region::Contains(int x, int y) const {
    for (const auto& r : rects_) {
        if (r.Contains(x, y)) {
            return true;
        }
    }
    return false;
}

Rect Region::Bounds() const {
    if (rects_.empty()) {
        return {};
    }
    Rect b = rects_.front();
    for (const auto& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

Region Region::Union(const Region& other) const {
    return Combine(*this, other, Op::Union);
}
Region Region::Intersect(const Region& other) const {
    return Combine(*this, other, Op::Intersect);
}
Region Region::Subtract(const Region& other) const {
    return Combine(*this, other, Op::Subtract);
}

Region Region::Offset(int dx, int dy) const {
    Region out;
    out.rects_.reserve(rects_.size());
    for (const auto& r : rects_) {
        out.rects_.push_back(r.Offset(dx, dy));
    }
    return out;
}

namespace {

using Span = std::pair<int, int>; // [left, right)

// The spans of two sorted, disjoint span lists combined, in one walk over their edges.
template <class Keep>
void CombineSpans(std::span<const Rect> a, std::span<const Rect> b, Keep keep,
                  std::vector<Span>& out) {
    out.clear();
    size_t i = 0;
    size_t j = 0;
    bool inA = false;
    bool inB = false;
    int start = 0;
    while (i < a.size() || j < b.size()) {
        const int xa = i < a.size() ? (inA ? a[i].right : a[i].left) : INT_MAX;
        const int xb = j < b.size() ? (inB ? b[j].right : b[j].left) : INT_MAX;
        const int x = std::min(xa, xb);
        const bool before = keep(inA, inB);
        if (xa == x) {
            i += inA ? 1 : 0;
            inA = !inA;
        }
        if (xb == x) {
            j += inB ? 1 : 0;
            inB = !inB;
        }
        const bool after = keep(inA, inB);
        if (!before && after) {
            start = x;
        } else if (before && !after) {
            if (!out.empty() && out.back().second == start) {
                out.back().second = x; // touching spans are one
            } else {
                out.emplace_back(start, x);
            }
        }
    }
}

// Appends bands in order, joining a band to the one just above it when they touch and have the
// same spans, which keeps the representation canonical.
class BandWriter {
public:
    explicit BandWriter(std::vector<Rect>& out) : out_(out) {}

    void Add(int top, int bottom, const std::vector<Span>& spans) {
        if (spans.empty() || bottom <= top) {
            return;
        }
        const size_t count = out_.size() - lastStart_;
        if (!out_.empty() && out_[lastStart_].bottom == top && count == spans.size() &&
            SameSpans(spans)) {
            for (size_t k = lastStart_; k < out_.size(); ++k) {
                out_[k].bottom = bottom;
            }
            return;
        }
        lastStart_ = out_.size();
        for (const Span& s : spans) {
            out_.push_back({s.first, top, s.second, bottom});
        }
    }

private:
    bool SameSpans(const std::vector<Span>& spans) const {
        for (size_t k = 0; k < spans.size(); ++k) {
            const Rect& r = out_[lastStart_ + k];
            if (r.left != spans[k].first || r.right != spans[k].second) {
                return false;
            }
        }
        return true;
    }

    std::vector<Rect>& out_;
    size_t lastStart_ = 0;
};

} // namespace

// One sweep down both regions' bands: each stretch of rows between two band edges combines the
// spans of the band of each region that covers it, so the cost follows what the two regions
// hold.
Region Region::Combine(const Region& a, const Region& b, Op op) {
    const std::vector<Band> bandsA = BandsOf(a.rects_);
    const std::vector<Band> bandsB = BandsOf(b.rects_);
    const auto keep = [op](bool inA, bool inB) {
        return op == Op::Union ? (inA || inB) : op == Op::Intersect ? (inA && inB) : (inA && !inB);
    };
    Region out;
    BandWriter writer(out.rects_);
    std::vector<Span> spans;
    size_t i = 0;
    size_t j = 0;
    int y = INT_MIN;
    while (i < bandsA.size() || j < bandsB.size()) {
        if (i < bandsA.size() && bandsA[i].bottom <= y) {
            ++i;
            continue;
        }
        if (j < bandsB.size() && bandsB[j].bottom <= y) {
            ++j;
            continue;
        }
        const bool inA = i < bandsA.size() && bandsA[i].top <= y;
        const bool inB = j < bandsB.size() && bandsB[j].top <= y;
        int next = INT_MAX;
        if (i < bandsA.size()) {
            next = std::min(next, inA ? bandsA[i].bottom : bandsA[i].top);
        }
        if (j < bandsB.size()) {
            next = std::min(next, inB ? bandsB[j].bottom : bandsB[j].top);
        }
        if (inA || inB) {
            const std::span<const Rect> spansA =
                inA ? std::span(a.rects_).subspan(bandsA[i].first, bandsA[i].last - bandsA[i].first)
                    : std::span<const Rect>();
            const std::span<const Rect> spansB =
                inB ? std::span(b.rects_).subspan(bandsB[j].first, bandsB[j].last - bandsB[j].first)
                    : std::span<const Rect>();
            CombineSpans(spansA, spansB, keep, spans);
            writer.Add(y, next, spans);
        }
        y = next;
    }
    return out;
}

} // namespace platform
