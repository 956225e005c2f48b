// The text of one list row (a 24-unit file name cut with an ellipsis into the 290 x 28 name field)
// with the glyph cache warm, and with a font opened and its glyphs rendered anew, against copying
// the field's pixels, in one run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "platform/surface.h"
#include "platform/text.h"

namespace {

using platform::Rect;
using platform::Region;
using platform::Surface;
using platform::text::Font;
using platform::text::LayoutLine;

constexpr Rect kField{34, 10, 324, 38};
const std::u16string kName = u"04 - A Title Far Too Long To Fit In Its Row.mp3";

void DrawName(const Font& font, Surface& row) {
    const auto layout = LayoutLine(
        font, kName, kField, {platform::text::HAlign::Left, platform::text::VAlign::Center, true});
    font.Draw(row, Region(kField), layout.x, layout.baseline, layout.text, 0xFFEDDE);
}

// Baseline: copy the field's pixels from one row bitmap to another, line by line.
void FieldCopy(benchmark::State& state) {
    Surface from(329, 48, 0x203040);
    Surface to(329, 48, 0);
    for (auto _ : state) {
        for (int y = kField.top; y < kField.bottom; ++y) {
            std::memcpy(to.Row(y).data() + kField.left, from.Row(y).data() + kField.left,
                        size_t(kField.Width()) * sizeof(platform::Pixel));
        }
        benchmark::DoNotOptimize(to.Row(kField.top).data());
    }
}
BENCHMARK(FieldCopy);

void NameWarmCache(benchmark::State& state) {
    auto font = Font::Open({u"", 24, 400, false});
    Surface row(329, 48, 0x203040);
    DrawName(*font, row); // the glyphs are rendered once, as by a running program's first paint
    for (auto _ : state) {
        DrawName(*font, row);
        benchmark::DoNotOptimize(row.Row(kField.top).data());
    }
}
BENCHMARK(NameWarmCache);

// Every iteration asks for a face nobody asked for before (it falls back to the system face), so
// the font is matched, opened and its glyphs rendered anew: what every paint would cost without
// the font and glyph caches.
void NameColdCache(benchmark::State& state) {
    Surface row(329, 48, 0x203040);
    int round = 0;
    for (auto _ : state) {
        const std::u16string face = u"Uncached Face " +
                                    std::u16string(1, char16_t(u'A' + round % 26)) +
                                    std::u16string(1, char16_t(u'A' + (round / 26) % 26)) +
                                    std::u16string(1, char16_t(u'A' + (round / 676) % 26));
        ++round;
        auto font = Font::Open({face, 24, 400, false});
        DrawName(*font, row);
        benchmark::DoNotOptimize(row.Row(kField.top).data());
    }
}
BENCHMARK(NameColdCache);

} // namespace

BENCHMARK_MAIN();
