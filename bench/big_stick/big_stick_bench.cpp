// The file list on big sticks, each piece of work side by side with the platform's own reads that
// it cannot do without, in one run of Google Benchmark with the repetitions interleaved:
//
//   big_stick_bench DISKROOT wide [BENCHMARK FLAGS]    DISKROOT: make_disks.py's OUT/wide
//     OpenWide        \USBDisk\Wide (20,000 songs) opened from the root: scan, sort, fail marks,
//                     the rows painted (OpenFolder and Refresh, as a tap on its row does)
//     OpenFull        the same of \USBDisk\Full, the same names and a Fail.lst of 65,536 records
//     SearchWide      the floor of both: the audio scan's 13 FindFirstFileW/FindNextFileW searches
//                     of \USBDisk\Wide ("*.*" and one per extension), every match taken
//     TapWide         a tap on a file row of \USBDisk\Wide until the player has the path: the
//                     playlist of 20,000 records (10.4 MB) written, the play-file message answered
//     WriteWide       its floor: one WriteFile of 10.4 MB to \Windows\PlayList.lst (open, cut,
//                     write, close)
//
//   big_stick_bench DISKROOT walk [BENCHMARK FLAGS]    DISKROOT: make_disks.py's OUT/wide-empty
//     Walk            the next-folder walk from the root, listed after a hand-off there, to the
//                     last of its 5,000 folders, the only one with a playable file: PlayNextFolder
//                     called until it hands that file off, as the main window calls it
//     WalkSearches    its floor: the audio scan's 13 searches of each of the 5,000 folders, each
//                     folder once, in the walk's order
//
//   big_stick_bench DISKROOT collection [BENCHMARK FLAGS]    DISKROOT: make_disks.py's
//   OUT/collection
//     OpenCollection  the root of 500 artist folders opened from the first album (OpenFolder and
//                     Refresh, as a tap on the up row twice)
//     SearchCollection  its floor: the audio scan's 13 searches of the root, every match taken
//     CollectionWalk  the next folder played album after album, 5,000 times, from the root listed
//                     after a hand-off there: PlayNextFolder called until each hand-off, as the
//                     main window calls it when the player asks for the next folder at the end of
//                     each album's playlist
//     CollectionSearches  its floor: the 13 searches of each of the 5,501 folders once, in the
//                     walk's order
//
// The list is the file list window of the audio kind on the standalone display, on the virtual
// clock (a tap's 100 ms press passes at once); the player is a window of this process. The disk is
// used as it is (make_disks.py makes it anew); \Windows is made beside its USBDisk folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "corvina/app/busy_flag.h"
#include "corvina/filelist/file_list_window.h"
#include "corvina/media/device_settings.h"
#include "corvina/widgets/list_row.h"
#include "platform/program.h"
#include "platform/ui_test.h"
#include "virtual_windows.h"

namespace {

namespace stdfs = std::filesystem;

constexpr int kListX = 148;
constexpr int kListY = 72;
constexpr int kWideSongs = 20000;
constexpr const char16_t* kWide = u"\\USBDisk\\Wide";
constexpr const char16_t* kFull = u"\\USBDisk\\Full";

// The audio scan's search patterns: "*" for the folders, then one per extension of the kind.
constexpr const char16_t* kAudioPatterns[] = {u"*.*",   u"*.aac",  u"*.ac3", u"*.ape", u"*.flac",
                                              u"*.mp3", u"*.ogg",  u"*.wav", u"*.wma", u"*.m4a",
                                              u"*.aif", u"*.aiff", u"*.mp2"};

// Searches a folder as the audio scan does, taking every match; the matches.
long SearchLikeAScan(const std::u16string& folder, std::vector<std::u16string>* subfolders) {
    long matches = 0;
    for (const char16_t* pattern : kAudioPatterns) {
        const std::u16string path = folder + u"\\" + pattern;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(path.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            continue;
        }
        do {
            ++matches;
            benchmark::DoNotOptimize(found);
            if (subfolders != nullptr && pattern == kAudioPatterns[0] &&
                (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                subfolders->push_back(folder + u"\\" + found.cFileName);
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return matches;
}

// The main window as far as the list needs it: it keeps BusyFlag.
LRESULT CALLBACK MainProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_FILELIST_BUSY) {
        BusyFlag = wParam == 1 ? TRUE : FALSE;
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

int handedOff = 0;
std::u16string lastHandedOff;

// The player copies the record before it answers, as a player does.
LRESULT CALLBACK PlayerProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        WCHAR path[MAX_PATH] = {};
        std::memcpy(path, data->lpData,
                    data->cbData < sizeof path - sizeof(WCHAR) ? data->cbData
                                                               : sizeof path - sizeof(WCHAR));
        lastHandedOff = path;
        ++handedOff;
        return TRUE;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class Scene {
public:
    explicit Scene(const std::string& diskRoot) {
        stdfs::create_directories(diskRoot + "/Windows");
        settings_.setting2 = 1; // no name scrolls: every run does the same work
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
        CreateWindowExW(0, CLASS_AUDIO_PLAYER, CLASS_AUDIO_PLAYER, WS_POPUP, 442, 81, 284, 195,
                        nullptr, nullptr, nullptr, nullptr);
        list_ = std::make_unique<FileListWindow>(FOLDER_USB_DISK, KIND_INDEX_AUDIO);
        list_->Create(WS_EX_NOANIMATION, u"FILELISTWND", u"FILELISTWND", WS_CHILD, kListX, kListY,
                      586, 378, main_, nullptr, platform::ProgramInstance());
        ShowWindow(list_->hwnd, SW_SHOWNORMAL);
        list_->Refresh();
        platform::ui::PumpFor(0);
    }

    ~Scene() {
        list_.reset();
        ListRow::UseDeviceSettings(nullptr);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    FileListWindow& List() { return *list_; }

    // The root listed with its first entry selected and lastFolder the root, as after a hand-off
    // of one of its files.
    void ListRoot() {
        list_->current->OpenFolder(FOLDER_USB_DISK, FALSE);
        list_->current->selected = 0;
        list_->current->top = 0;
        wcscpy(list_->lastFolder, FOLDER_USB_DISK);
        list_->Refresh();
    }

    // What a tap on a folder row does to the list.
    void Open(const char16_t* folder) {
        list_->current->OpenFolder(folder, FALSE);
        list_->Refresh();
    }

    // A tap on the third file row of the page shown, handled to its end.
    static void TapRow() {
        const int x = kListX + 176;
        const int y = kListY + 87 + 51 * 2;
        platform::ui::PenDown(x, y);
        platform::ui::PumpFor(0);
        platform::ui::PenUp(x, y);
        platform::ui::PumpFor(0);
    }

private:
    testing_support::VirtualWindows windows_;
    DeviceSettings settings_;
    HWND main_ = nullptr;
    std::unique_ptr<FileListWindow> list_;
};

Scene* scene = nullptr;

void OpenFromRoot(benchmark::State& state, const char16_t* folder) {
    for (auto _ : state) {
        state.PauseTiming();
        scene->ListRoot();
        state.ResumeTiming();
        scene->Open(folder);
    }
    if (scene->List().current->entries.count != kWideSongs) {
        state.SkipWithError("the folder does not list every song");
    }
}

void OpenWide(benchmark::State& state) {
    OpenFromRoot(state, kWide);
}

void OpenFull(benchmark::State& state) {
    OpenFromRoot(state, kFull);
    int failed = 0;
    for (ItemNode* node = scene->List().current->entries.head; node != nullptr; node = node->next) {
        failed += static_cast<const MediaEntry*>(node->item)->failed;
    }
    if (failed != 1000) {
        state.SkipWithError("the folder does not mark its 1,000 failed songs");
    }
}

void SearchWide(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(SearchLikeAScan(kWide, nullptr));
    }
}

void TapWide(benchmark::State& state) {
    scene->ListRoot();
    scene->Open(kWide);
    scene->List().current->top = kWideSongs / 2 / 6 * 6; // a page in the middle of the folder
    scene->List().Refresh();
    const int before = handedOff;
    for (auto _ : state) {
        Scene::TapRow();
    }
    if (handedOff - before != int(state.iterations())) {
        state.SkipWithError("a tap did not hand the file off");
    }
}

void WriteWide(benchmark::State& state) {
    const std::vector<BYTE> bytes(size_t(kWideSongs) * PATH_RECORD_BYTES, 0x41);
    for (auto _ : state) {
        HANDLE file = CreateFileW(FILE_PLAYLIST, GENERIC_WRITE, 0, NULL, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, NULL);
        SetFilePointer(file, 0, NULL, FILE_BEGIN);
        SetEndOfFile(file);
        DWORD written = 0;
        WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, NULL);
        CloseHandle(file);
    }
}

void Walk(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        scene->ListRoot();
        handedOff = 0;
        state.ResumeTiming();
        int result = PLAY_NEXT_MOVED;
        for (int calls = 0; result == PLAY_NEXT_MOVED && calls < 100000; ++calls) {
            result = scene->List().PlayNextFolder();
        }
        if (result != PLAY_NEXT_HANDED_OFF || handedOff != 1) {
            state.SkipWithError("the walk did not hand off the last folder's file");
            break;
        }
    }
    if (lastHandedOff.find(u"\\Open Road.m4a") == std::u16string::npos) {
        state.SkipWithError("the walk handed off another file");
    }
}

void WalkSearches(benchmark::State& state) {
    std::vector<std::u16string> folders;
    SearchLikeAScan(FOLDER_USB_DISK, &folders);
    std::sort(folders.begin(), folders.end()); // the names differ in their leading digits
    for (auto _ : state) {
        long matches = 0;
        for (const std::u16string& folder : folders) {
            matches += SearchLikeAScan(folder, nullptr);
        }
        benchmark::DoNotOptimize(matches);
    }
    if (folders.size() != 5000) {
        state.SkipWithError("the root does not hold 5,000 folders");
    }
}

// The folders below folder, each after its parent, in display order (the names are sorted as
// the scan sorts them: no two differ only in case).
void FoldersInWalkOrder(const std::u16string& folder, std::vector<std::u16string>* out) {
    std::vector<std::u16string> subfolders;
    SearchLikeAScan(folder, &subfolders);
    std::sort(subfolders.begin(), subfolders.end(),
              [](const auto& a, const auto& b) { return _wcsicmp(a.c_str(), b.c_str()) < 0; });
    for (const std::u16string& subfolder : subfolders) {
        out->push_back(subfolder);
        FoldersInWalkOrder(subfolder, out);
    }
}

constexpr int kAlbums = 5000;

// The first subfolder of folder in display order.
std::u16string FirstSubfolder(const std::u16string& folder) {
    std::vector<std::u16string> subfolders;
    SearchLikeAScan(folder, &subfolders);
    std::sort(subfolders.begin(), subfolders.end(),
              [](const auto& a, const auto& b) { return _wcsicmp(a.c_str(), b.c_str()) < 0; });
    return subfolders.empty() ? std::u16string() : subfolders.front();
}

void OpenCollection(benchmark::State& state) {
    const std::u16string firstAlbum = FirstSubfolder(FirstSubfolder(FOLDER_USB_DISK));
    for (auto _ : state) {
        state.PauseTiming();
        scene->Open(firstAlbum.c_str());
        state.ResumeTiming();
        scene->Open(FOLDER_USB_DISK);
    }
    if (scene->List().current->entries.count != 500) {
        state.SkipWithError("the root does not list its 500 artists");
    }
}

void SearchCollection(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(SearchLikeAScan(FOLDER_USB_DISK, nullptr));
    }
}

void CollectionWalk(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        scene->ListRoot();
        handedOff = 0;
        state.ResumeTiming();
        long calls = 0;
        while (handedOff < kAlbums && calls < 100L * kAlbums) {
            ++calls;
            const int result = scene->List().PlayNextFolder();
            if (result == PLAY_NEXT_NOTHING_TO_PLAY) {
                break;
            }
        }
        if (handedOff != kAlbums) {
            state.SkipWithError("the walk did not play every album");
            break;
        }
    }
}

void CollectionSearches(benchmark::State& state) {
    std::vector<std::u16string> folders;
    FoldersInWalkOrder(FOLDER_USB_DISK, &folders);
    for (auto _ : state) {
        long matches = SearchLikeAScan(FOLDER_USB_DISK, nullptr);
        for (const std::u16string& folder : folders) {
            matches += SearchLikeAScan(folder, nullptr);
        }
        benchmark::DoNotOptimize(matches);
    }
    if (folders.size() != 5500) {
        state.SkipWithError("the collection does not hold 500 artists of 10 albums");
    }
}

void RegisterWide() {
    for (auto* bench : {benchmark::RegisterBenchmark("OpenWide", OpenWide),
                        benchmark::RegisterBenchmark("OpenFull", OpenFull),
                        benchmark::RegisterBenchmark("SearchWide", SearchWide),
                        benchmark::RegisterBenchmark("TapWide", TapWide),
                        benchmark::RegisterBenchmark("WriteWide", WriteWide)}) {
        bench->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
    }
}

void RegisterWalk() {
    for (auto* bench : {benchmark::RegisterBenchmark("Walk", Walk),
                        benchmark::RegisterBenchmark("WalkSearches", WalkSearches)}) {
        bench->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(1);
    }
}

void RegisterCollection() {
    for (auto* bench : {benchmark::RegisterBenchmark("OpenCollection", OpenCollection),
                        benchmark::RegisterBenchmark("SearchCollection", SearchCollection)}) {
        bench->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
    }
    for (auto* bench : {benchmark::RegisterBenchmark("CollectionWalk", CollectionWalk),
                        benchmark::RegisterBenchmark("CollectionSearches", CollectionSearches)}) {
        bench->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[2], "wide") != 0 && std::strcmp(argv[2], "walk") != 0 &&
                     std::strcmp(argv[2], "collection") != 0)) {
        std::fprintf(stderr,
                     "usage: big_stick_bench DISKROOT wide|walk|collection [BENCHMARK FLAGS]\n");
        return 2;
    }
    const std::string diskRoot = stdfs::absolute(argv[1]).string();
    setenv("HEADUNIT_ROOT", diskRoot.c_str(), 1);
    const bool wide = std::strcmp(argv[2], "wide") == 0;
    const bool collection = std::strcmp(argv[2], "collection") == 0;
    argv[2] = argv[0];
    argc -= 2;
    argv += 2;
    benchmark::Initialize(&argc, argv);
    if (wide) {
        RegisterWide();
    } else if (collection) {
        RegisterCollection();
    } else {
        RegisterWalk();
    }
    Scene theScene(diskRoot);
    scene = &theScene;
    // Glyphs are cached and the folders read once before anything is timed, as in a running
    // program.
    if (wide) {
        theScene.Open(kWide);
        Scene::TapRow();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    scene = nullptr;
    return 0;
}
