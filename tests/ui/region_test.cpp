// Regions against a model of their pixels: building from any rectangles and the three
// combinations give exactly the pixels they should, in the canonical banded form, however the
// rectangles overlap, touch or come ordered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/region.h"

namespace {

using platform::Rect;
using platform::Region;

using Pixels = std::set<std::pair<int, int>>;

// Rectangles are half-open, so empty ones add nothing. Pixels covered by several rectangles are
// kept once.
Pixels PixelsOf(const std::vector<Rect>& rects) {
    Pixels pixels;
    for (const Rect& r : rects) {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                pixels.insert({x, y});
            }
        }
    }
    return pixels;
}

// Bands in order, rectangles of a band sharing top and bottom and not touching, and no band
// touching an equal one above it: two regions of the same pixels have the same list.
bool IsCanonical(const std::vector<Rect>& rects) {
    for (size_t i = 1; i < rects.size(); ++i) {
        const Rect& a = rects[i - 1];
        const Rect& b = rects[i];
        // In one band a rectangle must share the previous one's bottom and start strictly right of
        // its right edge. For example, {0,0,5,10} then {5,0,10,10} fails because 5 <= 5. A new
        // band must start at or below the previous bottom.
        if (a.top == b.top ? (a.bottom != b.bottom || b.left <= a.right) : b.top < a.bottom) {
            return false;
        }
    }
    // Any empty rectangle in the list also fails the check.
    return std::none_of(rects.begin(), rects.end(), [](const Rect& r) { return r.Empty(); });
}

std::vector<Rect> RandomRects(std::mt19937& random, int count, int extent) {
    // Coordinates fall in [0, extent]. When two draws are equal, the rectangle has zero width or
    // height and is empty.
    std::uniform_int_distribution<int> coordinate(0, extent);
    std::vector<Rect> rects;
    for (int i = 0; i < count; ++i) {
        const int x1 = coordinate(random);
        const int x2 = coordinate(random);
        const int y1 = coordinate(random);
        const int y2 = coordinate(random);
        // Some empty ones too: they add nothing.
        rects.push_back({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
    }
    return rects;
}

TEST(Region, BuiltFromAnyRectanglesItHoldsTheirPixelsInCanonicalForm) {
    // The fixed seed makes every round repeat exactly when a failure is reported.
    std::mt19937 random(20240611);
    for (int round = 0; round < 200; ++round) {
        // Each round builds from 1 to 40 rectangles on a 24 x 24 grid.
        const std::vector<Rect> rects = RandomRects(random, 1 + round % 40, 24);
        const Region region = Region::FromRects(rects);
        ASSERT_EQ(PixelsOf(region.Rects()), PixelsOf(rects)) << "round " << round;
        ASSERT_TRUE(IsCanonical(region.Rects())) << "round " << round;

        std::vector<Rect> shuffled = rects;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        EXPECT_EQ(Region::FromRects(shuffled), region) << "the order does not matter";
        // Building from a canonical list must give back the same region, not a different split of
        // the same pixels.
        EXPECT_EQ(Region::FromRects(region.Rects()), region) << "a region's own list is kept";
    }
}

TEST(Region, UnionIntersectionAndDifferenceGiveExactlyTheirPixels) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        const Region a = Region::FromRects(RandomRects(random, 1 + round % 12, 20));
        const Region b = Region::FromRects(RandomRects(random, 1 + round % 9, 20));
        const Pixels pa = PixelsOf(a.Rects());
        const Pixels pb = PixelsOf(b.Rects());
        Pixels either;
        Pixels both;
        Pixels onlyA;
        // std::set keeps the pixels sorted, as set_union, set_intersection and set_difference
        // require.
        std::set_union(pa.begin(), pa.end(), pb.begin(), pb.end(),
                       std::inserter(either, either.end()));
        std::set_intersection(pa.begin(), pa.end(), pb.begin(), pb.end(),
                              std::inserter(both, both.end()));
        std::set_difference(pa.begin(), pa.end(), pb.begin(), pb.end(),
                            std::inserter(onlyA, onlyA.end()));
        // expected refers to the locals above, which outlive the cases array within each round.
        const struct {
            const char* name;
            Region result;
            const Pixels& expected;
        } cases[] = {{"union", a.Union(b), either},
                     {"intersection", a.Intersect(b), both},
                     {"difference", a.Subtract(b), onlyA}};
        for (const auto& c : cases) {
            ASSERT_EQ(PixelsOf(c.result.Rects()), c.expected) << c.name << ", round " << round;
            ASSERT_TRUE(IsCanonical(c.result.Rects())) << c.name << ", round " << round;
        }
    }
}

TEST(Region, AListThatIsNotBandedIsBuiltNotTaken) {
    const struct {
        const char* name;
        std::vector<Rect> rects;
    } cases[] = {
        {"overlapping", {{0, 0, 10, 10}, {5, 0, 15, 10}}},
        {"touching in a band", {{0, 0, 5, 10}, {5, 0, 10, 10}}},
        {"out of order", {{0, 10, 5, 20}, {0, 0, 5, 10}}},
        {"equal bands that touch", {{0, 0, 5, 10}, {0, 10, 5, 20}}},
        {"a band of mixed heights", {{0, 0, 5, 10}, {8, 0, 9, 12}}},
        {"an empty rectangle", {{0, 0, 5, 10}, {7, 0, 7, 10}}},
    };
    for (const auto& c : cases) {
        const Region region = Region::FromRects(c.rects);
        EXPECT_TRUE(IsCanonical(region.Rects())) << c.name;
        // Each list in the cases breaks one rule of the canonical form, yet the built region must
        // be canonical and cover the same pixels.
        EXPECT_EQ(PixelsOf(region.Rects()), PixelsOf(c.rects)) << c.name;
    }
}

} // namespace
