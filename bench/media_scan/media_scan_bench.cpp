// Benchmark driver for the media folder scan, run by run.sh under hyperfine and /usr/bin/time.
//
//   media_scan_bench fixture HOSTDIR          makes HOSTDIR/USBDisk/Flat (10,000 files) and
//                                             HOSTDIR/USBDisk/Tree (100 folders of 100 files)
//   media_scan_bench scan KIND DEVICEFOLDER   one MediaFolder scan of the folder (HEADUNIT_ROOT
//   set) media_scan_bench tree KIND DEVICEFOLDER   lists the folder, then opens each subfolder in
//   turn media_scan_bench finds DEVICEFOLDER       only the video kind's 18 FindFirstFileW searches
//   of the
//                                             folder and of each folder directly below it
//   media_scan_bench reads N HOSTDIR          N plain directory reads of HOSTDIR and of each folder
//                                             directly below it (opendir/readdir, as ls -f does)
//
// KIND is audio, video or photo. Each mode prints what it saw, so a run can be checked.
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "corvina/media/media_folder.h"
#include "platform/unicode.h"

namespace {

namespace stdfs = std::filesystem;

// A mix of the video kind's extensions and others, so that every search pattern finds some files.
constexpr std::string_view kExtensions[] = {"avi", "mp4", "mkv", "ts",  "mpg", "txt",
                                            "mp3", "jpg", "wmv", "mov", "MP4", "flv"};

void MakeFiles(const stdfs::path& folder, int count) {
    stdfs::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        const auto ext = kExtensions[size_t(i) % std::size(kExtensions)];
        char name[64];
        std::snprintf(name, sizeof name, "clip%05d.%.*s", i, int(ext.size()), ext.data());
        std::ofstream(folder / name).put('x');
    }
}

int Fixture(const stdfs::path& host) {
    MakeFiles(host / "USBDisk" / "Flat", 10000);
    for (int f = 0; f < 100; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "Folder%03d", f);
        MakeFiles(host / "USBDisk" / "Tree" / name, 100);
    }
    std::printf("fixture ready\n");
    return 0;
}

int KindOf(std::string_view name) {
    if (name == "audio")
        return KIND_INDEX_AUDIO;
    if (name == "video")
        return KIND_INDEX_VIDEO;
    if (name == "photo")
        return KIND_INDEX_PHOTO;
    return KIND_INDEX_NONE;
}

int Scan(int kind, const std::u16string& folder) {
    MediaFolder model(folder.c_str(), kind, 6);
    std::printf("entries %d playable %d\n", model.entries.count, model.PlayableCount());
    return model.entries.count > 0 ? 0 : 1;
}

// Lists the folder, then each of its subfolders in display order, each once (as ls -fR reads each
// folder once).
int Tree(int kind, const std::u16string& folder) {
    MediaFolder model(folder.c_str(), kind, 6);
    long total = model.entries.count;
    std::vector<std::u16string> subfolders;
    WCHAR next[MAX_PATH];
    model.NextSubfolderAfter(u"", next);
    while (next[0] != 0 && subfolders.size() < 10000) {
        subfolders.emplace_back(next);
        model.NextSubfolderAfter(next, next);
    }
    for (const auto& sub : subfolders) {
        if (!model.OpenFolder(sub.c_str(), FALSE)) {
            return 1;
        }
        total += model.entries.count;
    }
    std::printf("folders %zu entries %ld\n", subfolders.size(), total);
    return subfolders.empty() ? 1 : 0;
}

// The searches of a video scan, without the model: what the platform's searches cost alone.
constexpr const char16_t* kVideoPatterns[] = {
    u"*.*",   u"*.avi", u"*.wmv", u"*.mpg", u"*.mpeg", u"*.mp4", u"*.ogm", u"*.divx", u"*.asf",
    u"*.mov", u"*.mkv", u"*.vob", u"*.ts",  u"*.flv",  u"*.ps",  u"*.psp", u"*.ifo",  u"*.swf"};

long SearchFolder(const std::u16string& folder, std::vector<std::u16string>* subfolders) {
    long matches = 0;
    for (const char16_t* pattern : kVideoPatterns) {
        const std::u16string path = folder + u"\\" + pattern;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(path.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            continue;
        }
        do {
            ++matches;
            if (subfolders != nullptr && pattern == kVideoPatterns[0] &&
                (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                subfolders->push_back(folder + u"\\" + found.cFileName);
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return matches;
}

int Finds(const std::u16string& folder) {
    std::vector<std::u16string> subfolders;
    long matches = SearchFolder(folder, &subfolders);
    for (const auto& sub : subfolders) {
        matches += SearchFolder(sub, nullptr);
    }
    std::printf("folders %zu matches %ld\n", subfolders.size() + 1, matches);
    return matches > 0 ? 0 : 1;
}

long ReadOnce(const std::string& folder, std::vector<std::string>* subfolders) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return 0;
    }
    long names = 0;
    while (const dirent* entry = readdir(dir)) {
        ++names;
        if (subfolders != nullptr && entry->d_type == DT_DIR && entry->d_name[0] != '.') {
            subfolders->push_back(folder + "/" + entry->d_name);
        }
    }
    closedir(dir);
    return names;
}

int Reads(int times, const std::string& host) {
    std::vector<std::string> folders{host};
    ReadOnce(host, &folders);
    long names = 0;
    for (int t = 0; t < times; ++t) {
        for (const auto& folder : folders) {
            names += ReadOnce(folder, nullptr);
        }
    }
    std::printf("folders %zu names %ld\n", folders.size(), names);
    return names > 0 ? 0 : 1;
}

int Usage() {
    std::fprintf(stderr, "usage: media_scan_bench fixture HOSTDIR | scan KIND FOLDER | "
                         "tree KIND FOLDER | finds FOLDER | reads N HOSTDIR\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "fixture") {
        return Fixture(stdfs::path(args[1]));
    }
    if (args.size() == 2 && args[0] == "finds") {
        return Finds(platform::Utf8ToUtf16(args[1]));
    }
    if (args.size() != 3) {
        return Usage();
    }
    if (args[0] == "reads") {
        const int times = std::atoi(std::string(args[1]).c_str());
        return times > 0 ? Reads(times, std::string(args[2])) : Usage();
    }
    const int kind = KindOf(args[1]);
    if (kind == KIND_INDEX_NONE) {
        return Usage();
    }
    const std::u16string folder = platform::Utf8ToUtf16(args[2]);
    if (args[0] == "scan") {
        return Scan(kind, folder);
    }
    if (args[0] == "tree") {
        return Tree(kind, folder);
    }
    return Usage();
}
