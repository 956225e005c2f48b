/*
 * Reduces an RgbImage to at most 256 palette colours. quantize counts every colour and reserves
 * slots first for the key and for those exact colours that actually occur. It then keeps all the
 * remaining colours if they fit, or otherwise replaces them with median-cut box means. A pixel
 * whose colour is in the palette takes that index directly; any other pixel goes to the nearest
 * non-key entry, optionally after ordered dithering, with results cached per colour.
 */
#include "palette_quantizer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace skin {
namespace {

struct ColourCount {
    Rgb colour;
    std::uint32_t count = 0;
};

// Boxes cover disjoint, contiguous ranges of the entries, so sorting one box's range leaves the
// other boxes intact.
struct Box {
    std::size_t begin = 0;
    std::size_t end = 0;
    double error = 0.0;  // weighted squared distance to the box's mean
    int axis = 0;        // the channel with the widest weighted spread
};

int channel(Rgb c, int axis)
{
    return axis == 0 ? c.r : axis == 1 ? c.g : c.b;
}

// Uses the weighted variance identity per channel, Σw·v² − (Σw·v)²/Σw. error sums the three
// channels and axis keeps the largest. For example, counts 1 and 1 at red 0 and 10 give 100 −
// 100/2 = 50.
void measure(std::span<const ColourCount> entries, Box& box)
{
    std::array<double, 3> sum{};
    std::array<double, 3> sum_sq{};
    double total = 0.0;
    for (std::size_t i = box.begin; i < box.end; ++i) {
        const double w = entries[i].count;
        total += w;
        for (int axis = 0; axis < 3; ++axis) {
            const double v = channel(entries[i].colour, axis);
            sum[axis] += w * v;
            sum_sq[axis] += w * v * v;
        }
    }
    box.error = 0.0;
    double widest = -1.0;
    for (int axis = 0; axis < 3; ++axis) {
        const double spread = sum_sq[axis] - sum[axis] * sum[axis] / total;
        box.error += spread;
        if (spread > widest) {
            widest = spread;
            box.axis = axis;
        }
    }
}

Rgb mean_colour(std::span<const ColourCount> entries, const Box& box)
{
    std::array<double, 3> sum{};
    double total = 0.0;
    for (std::size_t i = box.begin; i < box.end; ++i) {
        const double w = entries[i].count;
        total += w;
        for (int axis = 0; axis < 3; ++axis) {
            sum[axis] += w * channel(entries[i].colour, axis);
        }
    }
    // Rounds the weighted mean half up and clamps it to 0-255.
    auto round = [&](double v) { return static_cast<std::uint8_t>(std::clamp(v / total + 0.5, 0.0, 255.0)); };
    return {round(sum[0]), round(sum[1]), round(sum[2])};
}

// Splits the box with the largest error at the weighted median of its widest channel.
std::vector<Rgb> median_cut(std::vector<ColourCount>& entries, std::size_t wanted)
{
    std::vector<Box> boxes;
    Box all{0, entries.size()};
    measure(entries, all);
    boxes.push_back(all);

    // Each pass replaces one box with two, so the count grows by one until it reaches wanted or
    // nothing can be split.
    while (boxes.size() < wanted) {
        // Single-entry boxes rank below every splittable box, so max_element picks the splittable
        // box with the largest error.
        auto worst = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
            const bool a_splits = a.end - a.begin > 1;
            const bool b_splits = b.end - b.begin > 1;
            if (a_splits != b_splits) {
                return !a_splits;
            }
            return a.error < b.error;
        });
        // When even the best box cannot be split, fewer colours than wanted come back.
        if (worst->end - worst->begin < 2 || worst->error <= 0.0) {
            break;
        }
        Box box = *worst;
        const int axis = box.axis;
        std::sort(entries.begin() + static_cast<std::ptrdiff_t>(box.begin),
                  entries.begin() + static_cast<std::ptrdiff_t>(box.end),
                  [axis](const ColourCount& a, const ColourCount& b) {
                      const int va = channel(a.colour, axis);
                      const int vb = channel(b.colour, axis);
                      // Ties on the channel are broken by packed colour, so the order, and with it
                      // the split, is reproducible.
                      return va != vb ? va < vb : a.colour.packed() < b.colour.packed();
                  });
        std::uint64_t total = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            total += entries[i].count;
        }
        std::uint64_t running = 0;
        // split starts at begin + 1 and the loop stops before the last entry, so each half keeps
        // at least one entry. For example, counts 1, 1, 6 never reach half of 8, so the loop ends
        // with split 2, giving {1, 1} and {6}.
        std::size_t split = box.begin + 1;
        for (std::size_t i = box.begin; i < box.end - 1; ++i) {
            running += entries[i].count;
            split = i + 1;
            if (running * 2 >= total) {
                break;
            }
        }
        Box low{box.begin, split};
        Box high{split, box.end};
        measure(entries, low);
        measure(entries, high);
        *worst = low;
        // The low half replaces the split box in place, and the high half is appended.
        boxes.push_back(high);
    }

    std::vector<Rgb> colours;
    colours.reserve(boxes.size());
    for (const Box& box : boxes) {
        colours.push_back(mean_colour(entries, box));
    }
    return colours;
}

// Squared distance weighted 2, 4 and 3 for red, green and blue, so a green difference counts most.
int distance(Rgb a, Rgb b)
{
    const int dr = a.r - b.r;
    const int dg = a.g - b.g;
    const int db = a.b - b.b;
    return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

// 4x4 Bayer thresholds; an amplitude of a few levels hides banding without visible grain.
constexpr std::array<int, 16> bayer{0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
constexpr double dither_amplitude = 5.0;

Rgb dithered(Rgb c, int x, int y)
{
    // Picks the threshold by x and y modulo 4. Offsets run from −7.5/16 × 5 ≈ −2.3 to +2.3 levels
    // and are added equally to all three channels.
    const double offset =
        (bayer[static_cast<std::size_t>(y & 3) * 4 + static_cast<std::size_t>(x & 3)] - 7.5) / 16.0 * dither_amplitude;
    auto shift = [&](std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(v + offset + 0.5, 0.0, 255.0)); };
    return {shift(c.r), shift(c.g), shift(c.b)};
}

}  // namespace

IndexedImage quantize(const RgbImage& image, const QuantizeOptions& options)
{
    IndexedImage result;
    result.width = image.width;
    result.height = image.height;
    result.indices.resize(image.pixels.size());

    std::unordered_map<std::uint32_t, std::uint32_t> histogram;
    for (const Rgb& pixel : image.pixels) {
        ++histogram[pixel.packed()];
    }

    std::vector<Rgb> palette;
    // Adds a colour only if some pixel has it and the palette does not already hold it.
    // Reservations beyond 256 are dropped.
    auto reserve = [&](Rgb colour) {
        if (!histogram.contains(colour.packed())) {
            return;
        }
        if (std::find(palette.begin(), palette.end(), colour) != palette.end()) {
            return;
        }
        if (palette.size() < 256) {
            palette.push_back(colour);
        }
    };
    if (options.key) {
        reserve(*options.key);
    }
    for (const Rgb& colour : options.exact_colours) {
        reserve(colour);
    }

    std::vector<ColourCount> rest;
    for (const auto& [packed, count] : histogram) {
        const Rgb colour = Rgb::from_hex(packed);
        if (std::find(palette.begin(), palette.end(), colour) == palette.end()) {
            rest.push_back({colour, count});
        }
    }
    // The histogram's order depends on hashing; sorting makes the palette reproducible.
    std::sort(rest.begin(), rest.end(),
              [](const ColourCount& a, const ColourCount& b) { return a.colour.packed() < b.colour.packed(); });

    // free_slots is zero when reservations fill all 256. The remaining colours then get no entries
    // of their own and all map to the nearest entry.
    const std::size_t free_slots = 256 - palette.size();
    // When everything fits, every pixel gets an exact entry, and lossless also switches dithering
    // off below.
    const bool lossless = rest.size() <= free_slots;
    if (lossless) {
        for (const ColourCount& entry : rest) {
            palette.push_back(entry.colour);
        }
    } else if (free_slots > 0) {
        for (Rgb colour : median_cut(rest, free_slots)) {
            if (options.key && colour == *options.key) {
                colour.g = 1;  // a mean of other colours must never become the key
            }
            palette.push_back(colour);
        }
    }

    std::unordered_map<std::uint32_t, std::uint8_t> exact;
    // Iterating backwards lets the lowest index win when the palette holds a colour twice, which
    // can happen when a box mean equals another entry.
    for (std::size_t i = palette.size(); i-- > 0;) {
        exact[palette[i].packed()] = static_cast<std::uint8_t>(i);
    }
    std::unordered_map<std::uint32_t, std::uint8_t> nearest_cache;
    auto nearest = [&](Rgb colour) {
        const auto cached = nearest_cache.find(colour.packed());
        if (cached != nearest_cache.end()) {
            return cached->second;
        }
        std::uint8_t best = 0;
        int best_distance = -1;
        for (std::size_t i = 0; i < palette.size(); ++i) {
            // The key entry is skipped, so only pixels that are exactly the key colour, found
            // through exact, map to it.
            if (options.key && palette[i] == *options.key) {
                continue;
            }
            const int d = distance(colour, palette[i]);
            if (best_distance < 0 || d < best_distance) {
                best_distance = d;
                best = static_cast<std::uint8_t>(i);
            }
        }
        nearest_cache.emplace(colour.packed(), best);
        return best;
    };

    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb pixel = image.at(x, y);
            const std::size_t at = static_cast<std::size_t>(y) * image.width + x;
            const auto hit = exact.find(pixel.packed());
            if (hit != exact.end()) {
                result.indices[at] = hit->second;
                continue;
            }
            // Dithering happens before the nearest search, and the cache is keyed by the dithered
            // colour.
            result.indices[at] = nearest(options.dither && !lossless ? dithered(pixel, x, y) : pixel);
        }
    }

    // Only the first palette_size entries of result.palette are written.
    std::copy(palette.begin(), palette.end(), result.palette.begin());
    result.palette_size = static_cast<int>(palette.size());
    return result;
}

}  // namespace skin
