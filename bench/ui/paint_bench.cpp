// One full 800 x 480 off-screen paint of the file list (background, seven 329 x 48 rows with
// 24-unit text, one BitBlt to the window) against copying one frame with memcpy, in one run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <windows.h>

#include "corvina/widgets/blit_bitmap.h"
#include "corvina/widgets/offscreen_paint.h"
#include "corvina/widgets/ui_font.h"
#include "platform/ui_test.h"

namespace {

// The scene's geometry: a window the size of the whole frame and seven row bitmaps placed in one
// column.
constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr int kRows = 7;
constexpr int kRowWidth = 329;
constexpr int kRowHeight = 48;

// Names of mixed length, so that short names draw whole and any name wider than its 290-unit text
// field is cut with an ellipsis.
const char16_t* const kNames[kRows] = {
    u"01 - Overture in the Rain.mp3",
    u"02 - Long Drive Home (Extended Mix).mp3",
    u"03 - Harbour Lights.mp3",
    u"04 - A Title Far Too Long To Fit In Its Row.mp3",
    u"05 - Interlude.mp3",
    u"06 - Northbound.mp3",
    u"07 - Last Call.mp3",
};

// Returns a bitmap of one color, owned by the caller; the old object is selected back before the
// DC goes, so the bitmap is left selected into no DC.
HBITMAP Filled(int width, int height, COLORREF color) {
    HDC dc = CreateCompatibleDC(NULL);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

struct Scene {
    HWND window = NULL;
    HBITMAP background = NULL;
    HBITMAP row = NULL;

    Scene() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &DefWindowProcW;
        wc.lpszClassName = u"BENCHWND";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, u"BENCHWND", u"", WS_VISIBLE, 0, 0, kWidth, kHeight, NULL, NULL,
                                 NULL, NULL);
        // Marks the whole client area valid at once, so the new window holds no pending paint of
        // its own.
        ValidateRect(window, NULL);
        background = Filled(kWidth, kHeight, RGB(20, 24, 40));
        row = Filled(kRowWidth, kRowHeight, RGB(40, 48, 80));
    }
    ~Scene() {
        DeleteObject(row);
        DeleteObject(background);
        DestroyWindow(window);
    }

    void Paint() {
        HDC target = GetDC(window);
        RECT area{0, 0, kWidth, kHeight};
        OffscreenPaint paint;
        HDC memory = paint.Begin(target, &area);
        // The font is made here and deleted below on every paint, so each measured paint includes
        // that cost.
        HFONT font = CreateUiFont(NULL, UI_FONT_HEIGHT, FALSE, 0, ANSI_CHARSET);
        HGDIOBJ oldFont = SelectObject(memory, font);
        SetBkMode(memory, TRANSPARENT);
        SetTextColor(memory, RGB(255, 255, 255));
        BlitWholeBitmap(memory, 0, 0, background);
        for (int i = 0; i < kRows; ++i) {
            // Rows are 48 high with a 4-unit gap: row 0 starts at 60, row 6 at 372 and ends at
            // 420, inside the 480 frame; the text field starts 30 units into the 329-wide row.
            const int top = 60 + i * (kRowHeight + 4);
            BlitWholeBitmap(memory, 420, top, row);
            RECT text{420 + 30, top, 420 + 30 + 290, top + kRowHeight};
            DrawTextW(memory, kNames[i], -1, &text,
                      DT_WORD_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
        }
        // The old font goes back before DeleteObject, as a font still selected into a DC must not
        // be deleted.
        SelectObject(memory, oldFont);
        DeleteObject(font);
        paint.End();
        ReleaseDC(window, target);
    }
};

// Baseline: one 800 x 480 frame of 4-byte pixels, 1,536,000 bytes per iteration; DoNotOptimize and
// ClobberMemory keep the copy from being dropped.
void FrameMemcpy(benchmark::State& state) {
    std::vector<uint32_t> from(size_t(kWidth) * kHeight, 0x102030u);
    std::vector<uint32_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

void OffscreenListPaint(benchmark::State& state) {
    Scene scene;
    scene.Paint(); // glyphs cached, as after the first paint of a running program
    for (auto _ : state) {
        scene.Paint();
    }
}

// For information: composing the whole damaged screen from the window's surface afterwards.
void ComposeScreen(benchmark::State& state) {
    // No warm-up paint here, unlike OffscreenListPaint, so the first iteration also renders the
    // glyphs.
    Scene scene;
    for (auto _ : state) {
        InvalidateRect(scene.window, NULL, FALSE);
        ValidateRect(scene.window, NULL);
        scene.Paint();
        benchmark::DoNotOptimize(platform::ui::ReadScreen().At(0, 0));
    }
}

} // namespace

BENCHMARK(FrameMemcpy);
BENCHMARK(OffscreenListPaint);
BENCHMARK(ComposeScreen);
BENCHMARK_MAIN();
