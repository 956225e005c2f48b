// The server's screen: a full composition of a head unit's windows (a full-screen window with an
// opening, a player behind it, a topmost badge), a composition after one row of the front window
// changed, and a plain copy of one 800 x 480 frame, side by side in one run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/window_stack.h"

namespace {

using platform::Rect;
using platform::Region;
using platform::StackedWindow;
using platform::WindowStack;

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr uint64_t kFront = 0x200000100;

StackedWindow Layer(uint64_t hwnd, Rect rect, platform::Pixel fill, bool topmost = false) {
    StackedWindow r;
    r.hwnd = hwnd;
    r.owner = uint32_t(hwnd >> 32);
    r.rect = rect;
    r.visible = true;
    r.topmost = topmost;
    r.surface = std::make_shared<platform::Surface>(rect.Width(), rect.Height(), fill);
    return r;
}

WindowStack HeadUnitScreen() {
    WindowStack table(kWidth, kHeight);
    table.Create(Layer(0x300000100, {489, 81, 727, 277}, 0xFFFF00));
    StackedWindow front = Layer(kFront, {0, 0, kWidth, kHeight}, 0x203040);
    front.shape = Region(Rect{0, 0, kWidth, kHeight}).Subtract(Region(Rect{489, 81, 727, 277}));
    table.Create(front);
    table.Create(Layer(0x400000100, {20, 20, 80, 60}, 0x00FF80, true));
    table.Compose();
    return table;
}

void FullFrameCopy(benchmark::State& state) {
    std::vector<platform::Pixel> from(size_t(kWidth) * kHeight, 0x203040);
    std::vector<platform::Pixel> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(platform::Pixel));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FullFrameCopy);

void FullComposition(benchmark::State& state) {
    WindowStack table = HeadUnitScreen();
    for (auto _ : state) {
        table.DamageAll();
        benchmark::DoNotOptimize(table.Compose());
    }
}
BENCHMARK(FullComposition);

void OneRowComposition(benchmark::State& state) {
    WindowStack table = HeadUnitScreen();
    int row = 0;
    for (auto _ : state) {
        table.SurfaceDamaged(kFront, Region(Rect{0, row, kWidth, row + 1}));
        benchmark::DoNotOptimize(table.Compose());
        row = (row + 1) % kHeight;
    }
}
BENCHMARK(OneRowComposition);

} // namespace

BENCHMARK_MAIN();
