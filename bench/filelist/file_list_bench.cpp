// The file list window's two costs that a person feels, each against a baseline in the same run:
//
//   TapToHandOff      a tap on a file row in a folder of 1,000 songs until the playlist is written
//                     and the player's WM_COPYDATA is answered (the player a window of this
//                     process; the 100 ms press pause passes at once on the virtual clock)
//   WritePlaylistOnce the baseline: the same 520,000 bytes written to the playlist file with one
//                     WriteFile (open, write, close)
//   Refresh           one Refresh of the list: the seven rows and the page buttons brought in line
//                     with the model and painted
//   FullPaint         the baseline: one full off-screen paint of the window (WM_PAINT)
//
// The device root is a fresh temporary folder; the window system is the standalone one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "corvina/app/busy_flag.h"
#include "corvina/filelist/file_list_window.h"
#include "corvina/media/device_settings.h"
#include "corvina/widgets/list_row.h"
#include "platform/clock.h"
#include "platform/program.h"
#include "platform/ui_test.h"
#include "temp_device_root.h"
#include "virtual_windows.h"

namespace {

namespace stdfs = std::filesystem;

constexpr int kSongs = 1000;
constexpr int kListX = 148;
constexpr int kListY = 72;

// The main window as far as the list needs it: it keeps BusyFlag.
LRESULT CALLBACK MainProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_FILELIST_BUSY) {
        BusyFlag = wParam == 1 ? TRUE : FALSE;
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

int handedOff = 0;

// The player takes the path as a player does: it copies the record before it answers.
LRESULT CALLBACK PlayerProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        BYTE record[PATH_RECORD_BYTES];
        memcpy(record, data->lpData, data->cbData < sizeof record ? data->cbData : sizeof record);
        benchmark::DoNotOptimize(record);
        ++handedOff;
        return TRUE;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class Scene {
public:
    Scene() {
        const std::string& host = root_.Host();
        stdfs::create_directories(host + "/Windows");
        stdfs::create_directories(host + "/USBDisk/Album");
        for (int i = 0; i < kSongs; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "/USBDisk/Album/%04d - Track.mp3", i);
            std::FILE* file = std::fopen((host + name).c_str(), "wb");
            std::fputs("frames", file);
            std::fclose(file);
        }

        settings_.setting2 = 1; // no name scrolls: every tap and refresh does the same work
        ListRow::UseDeviceSettings(&settings_);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &MainProcedure;
        windowClass.lpszClassName = CLASS_CORVINA;
        RegisterClassW(&windowClass);
        main_ = CreateWindowExW(0, CLASS_CORVINA, CLASS_CORVINA, WS_VISIBLE, 0, 0, 800, 480,
                                nullptr, nullptr, nullptr, nullptr);
        windowClass.lpfnWndProc = &PlayerProcedure;
        windowClass.lpszClassName = CLASS_AUDIO_PLAYER;
        RegisterClassW(&windowClass);
        player_ = CreateWindowExW(0, CLASS_AUDIO_PLAYER, CLASS_AUDIO_PLAYER, WS_POPUP, 442, 81, 284,
                                  195, nullptr, nullptr, nullptr, nullptr);

        list_ = std::make_unique<FileListWindow>(FOLDER_USB_DISK, KIND_INDEX_AUDIO);
        list_->Create(WS_EX_NOANIMATION, u"FILELISTWND", u"FILELISTWND", WS_CHILD, kListX, kListY,
                      586, 378, main_, nullptr, platform::ProgramInstance());
        ShowWindow(list_->hwnd, SW_SHOWNORMAL);
        list_->current->OpenFolder(u"\\USBDisk\\Album", FALSE);
        list_->current->top = 498; // a page in the middle of the folder
        list_->current->selected = 500;
        list_->Refresh();
        platform::ui::PumpFor(0);
    }

    ~Scene() {
        list_.reset();
        ListRow::UseDeviceSettings(nullptr);
    }

    // A tap on the third file row, handled to its end.
    void TapRow() {
        const int x = kListX + 176;
        const int y = kListY + 87 + 51 * 2;
        platform::ui::PenDown(x, y);
        platform::ui::PumpFor(0);
        platform::ui::PenUp(x, y);
        platform::ui::PumpFor(0);
    }

    void WriteOnce(const std::vector<BYTE>& bytes) {
        HANDLE file = CreateFileW(FILE_PLAYLIST, GENERIC_WRITE, 0, NULL, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, NULL);
        SetFilePointer(file, 0, NULL, FILE_BEGIN);
        SetEndOfFile(file);
        DWORD written = 0;
        WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, NULL);
        CloseHandle(file);
    }

    void Refresh() { list_->Refresh(); }

    void Paint() {
        InvalidateRect(list_->hwnd, NULL, FALSE);
        UpdateWindow(list_->hwnd);
    }

    const std::string& Host() const { return root_.Host(); }

private:
    // Set up before the windows and put back after them.
    testing_support::TempDeviceRoot root_;
    testing_support::VirtualWindows windows_;
    DeviceSettings settings_;
    HWND main_ = nullptr;
    HWND player_ = nullptr;
    std::unique_ptr<FileListWindow> list_;
};

Scene* scene = nullptr;

void TapToHandOff(benchmark::State& state) {
    const int before = handedOff;
    for (auto _ : state) {
        scene->TapRow();
    }
    if (handedOff - before != int(state.iterations())) {
        state.SkipWithError("a tap did not hand the file off");
    }
    std::error_code error;
    const auto size = stdfs::file_size(scene->Host() + "/Windows/PlayList.lst", error);
    if (error || size != uintmax_t(kSongs) * PATH_RECORD_BYTES) {
        state.SkipWithError("the playlist does not hold every song");
    }
}

void WritePlaylistOnce(benchmark::State& state) {
    std::vector<BYTE> bytes(size_t(kSongs) * PATH_RECORD_BYTES, 0x41);
    for (auto _ : state) {
        scene->WriteOnce(bytes);
    }
}

void Refresh(benchmark::State& state) {
    for (auto _ : state) {
        scene->Refresh();
    }
}

void FullPaint(benchmark::State& state) {
    for (auto _ : state) {
        scene->Paint();
    }
}

BENCHMARK(TapToHandOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(WritePlaylistOnce)->Unit(benchmark::kMicrosecond);
BENCHMARK(Refresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(FullPaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Scene theScene;
    scene = &theScene;
    // Glyphs are cached by a first paint, as in a running program.
    theScene.Paint();
    theScene.TapRow();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    scene = nullptr;
    return 0;
}
