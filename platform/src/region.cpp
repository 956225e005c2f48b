#include "platform/region.h"

#include <algorithm>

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

Region Region::FromRects(const std::vector<Rect>& rects) {
    Region out;
    for (const auto& r : rects) {
        out = out.Union(Region(r));
    }
    return out;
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

using Spans = std::vector<std::pair<int, int>>; // sorted, disjoint [left, right) intervals

// The intervals of a region's rectangles that cover the row band [top, bottom) (which lies wholly
// inside or outside every rectangle, as the band edges are taken from all rectangles).
Spans SpansAt(const std::vector<Rect>& rects, int top) {
    Spans spans;
    for (const auto& r : rects) {
        if (r.top <= top && top < r.bottom) {
            spans.emplace_back(r.left, r.right);
        }
    }
    std::sort(spans.begin(), spans.end());
    Spans merged;
    for (const auto& s : spans) {
        if (!merged.empty() && s.first <= merged.back().second) {
            merged.back().second = std::max(merged.back().second, s.second);
        } else {
            merged.push_back(s);
        }
    }
    return merged;
}

// mode 0 union, 1 intersect, 2 subtract; walks all interval edges.
Spans CombineSpans(const Spans& a, const Spans& b, int mode) {
    std::vector<int> edges;
    for (const auto& s : a) {
        edges.push_back(s.first), edges.push_back(s.second);
    }
    for (const auto& s : b) {
        edges.push_back(s.first), edges.push_back(s.second);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    auto covered = [](const Spans& spans, int x) {
        for (const auto& s : spans) {
            if (s.first <= x && x < s.second) {
                return true;
            }
        }
        return false;
    };
    Spans out;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        const int x = edges[i];
        const bool ca = covered(a, x);
        const bool cb = covered(b, x);
        const bool keep = mode == 0 ? (ca || cb) : mode == 1 ? (ca && cb) : (ca && !cb);
        if (!keep) {
            continue;
        }
        if (!out.empty() && out.back().second == x) {
            out.back().second = edges[i + 1];
        } else {
            out.emplace_back(x, edges[i + 1]);
        }
    }
    return out;
}

} // namespace

Region Region::Combine(const Region& a, const Region& b, Op op) {
    std::vector<int> bands;
    for (const auto* region : {&a, &b}) {
        for (const auto& r : region->rects_) {
            bands.push_back(r.top), bands.push_back(r.bottom);
        }
    }
    std::sort(bands.begin(), bands.end());
    bands.erase(std::unique(bands.begin(), bands.end()), bands.end());
    const int mode = op == Op::Union ? 0 : op == Op::Intersect ? 1 : 2;

    Region out;
    Spans previous;
    size_t previousStart = 0; // index in out.rects_ of the previous band's rectangles
    for (size_t i = 0; i + 1 < bands.size(); ++i) {
        const int top = bands[i];
        const int bottom = bands[i + 1];
        Spans spans = CombineSpans(SpansAt(a.rects_, top), SpansAt(b.rects_, top), mode);
        if (spans.empty()) {
            previous.clear();
            previousStart = out.rects_.size();
            continue;
        }
        // A band equal to the one just above it (and touching it) extends that band downwards,
        // which keeps the representation canonical.
        const bool touches = !out.rects_.empty() && previousStart < out.rects_.size() &&
                             out.rects_[previousStart].bottom == top;
        if (touches && spans == previous) {
            for (size_t k = previousStart; k < out.rects_.size(); ++k) {
                out.rects_[k].bottom = bottom;
            }
            continue;
        }
        previousStart = out.rects_.size();
        for (const auto& s : spans) {
            out.rects_.push_back({s.first, top, s.second, bottom});
        }
        previous = std::move(spans);
    }
    return out;
}

} // namespace platform
