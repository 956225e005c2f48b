// PlayNextFolder: the depth-first walk to the next folder that holds a playable file, one step per
// call, and its end on a disk where no folder does.
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "corvina/media/media_paths.h"
#include "file_list_fixture.h"

namespace filelist_test {
namespace {

class NextFolderTest : public FileListTest {
protected:
    // Calls PlayNextFolder as the main window does, until a hand-off or the end of the walk;
    // the last result, and the number of calls in *calls.
    int Walk(int* calls) {
        int result = PLAY_NEXT_MOVED;
        *calls = 0;
        while (result == PLAY_NEXT_MOVED && *calls < 1000) {
            result = list->PlayNextFolder();
            ++*calls;
        }
        return result;
    }
    void FailAll(const std::string& folder, const std::vector<std::string>& names) const {
        std::vector<uint8_t> bytes;
        for (const std::string& name : names) {
            const auto record = testing_support::PathRecordBytes(Wide(folder + "\\" + name));
            bytes.insert(bytes.end(), record.begin(), record.end());
        }
        root.WriteFile(folder + "\\Fail.lst", bytes);
    }
};

TEST_F(NextFolderTest, FromAFolderWithoutSubfoldersTheWalkGoesUpThenToTheNextSibling) {
    Disk({"\\USBDisk\\A\\a.mp3", "\\USBDisk\\B\\b1.mp3", "\\USBDisk\\B\\b2.mp3"});
    Open();
    TapRow(0);
    TapRow(0); // plays A\a.mp3
    audioPlayer->Forget();

    EXPECT_EQ(list->PlayNextFolder(), PLAY_NEXT_MOVED);
    EXPECT_EQ(std::u16string(list->current->folder), u"\\USBDisk");
    EXPECT_EQ(Highlighted(), 0) << "the folder left";
    EXPECT_TRUE(audioPlayer->Received().empty());

    EXPECT_EQ(list->PlayNextFolder(), PLAY_NEXT_HANDED_OFF);
    EXPECT_EQ(std::u16string(list->current->folder), u"\\USBDisk\\B");
    ASSERT_EQ(audioPlayer->Received().size(), 1u);
    EXPECT_EQ(audioPlayer->Received()[0].path, u"\\USBDisk\\B\\b1.mp3");
    EXPECT_EQ(audioPlayer->Received()[0].mode, HANDOFF_ENTER);
    EXPECT_EQ(audioPlayer->Received()[0].playlist,
              (std::vector<std::u16string>{u"\\USBDisk\\B\\b1.mp3", u"\\USBDisk\\B\\b2.mp3"}));
    EXPECT_EQ(RowName(0), u"b1.mp3");
    EXPECT_EQ(std::u16string(list->current->currentFile), u"\\USBDisk\\B\\b1.mp3");
}

TEST_F(NextFolderTest, TheWalkPlaysTheFoldersDepthFirstInDisplayOrderAndStartsOver) {
    // B holds no file itself, so the walk passes it on the way to B\B1.
    Disk({"\\USBDisk\\r.mp3", "\\USBDisk\\A\\a.mp3", "\\USBDisk\\A\\A1\\a1.mp3",
          "\\USBDisk\\A\\A2\\", "\\USBDisk\\B\\B1\\b1.mp3", "\\USBDisk\\c\\c.mp3"});
    Open();
    TapRow(0);
    TapRow(2); // plays A\a.mp3 (A1 and A2 come first)
    audioPlayer->Forget();

    std::vector<std::u16string> played;
    for (int i = 0; i < 6; ++i) {
        int calls = 0;
        ASSERT_EQ(Walk(&calls), PLAY_NEXT_HANDED_OFF);
        played.push_back(audioPlayer->Received().back().path);
    }
    EXPECT_EQ(played,
              (std::vector<std::u16string>{u"\\USBDisk\\A\\A1\\a1.mp3", u"\\USBDisk\\B\\B1\\b1.mp3",
                                           u"\\USBDisk\\c\\c.mp3", u"\\USBDisk\\r.mp3",
                                           u"\\USBDisk\\A\\a.mp3", u"\\USBDisk\\A\\A1\\a1.mp3"}));
}

TEST_F(NextFolderTest, TheWalkEndsWhereItBeganWhenNothingIsPlayable) {
    struct Case {
        const char* name;
        std::vector<std::string> disk;
        std::vector<std::pair<std::string, std::vector<std::string>>> failed;
        int kind;
        const char16_t* found; // nothing: the walk ends without a hand-off
    } cases[] = {
        {"every file failed",
         {"\\USBDisk\\x.mp3", "\\USBDisk\\Many\\m.mp3", "\\USBDisk\\Other\\Deep\\d.wav",
          "\\USBDisk\\Other\\o.mp3"},
         {{"\\USBDisk", {"x.mp3"}},
          {"\\USBDisk\\Many", {"m.mp3"}},
          {"\\USBDisk\\Other\\Deep", {"d.wav"}},
          {"\\USBDisk\\Other", {"o.mp3"}}},
         KIND_INDEX_AUDIO,
         nullptr},
        {"no file of the kind",
         {"\\USBDisk\\x.mp3", "\\USBDisk\\Many\\m.jpg", "\\USBDisk\\Other\\Sub\\o.wav"},
         {},
         KIND_INDEX_VIDEO,
         nullptr},
        {"an empty disk", {}, {}, KIND_INDEX_AUDIO, nullptr},
        {"the only playable file three levels down",
         {"\\USBDisk\\A\\", "\\USBDisk\\Many\\m.jpg", "\\USBDisk\\Other\\X\\Y\\deep.mp3",
          "\\USBDisk\\Other\\X\\W\\", "\\USBDisk\\Z\\"},
         {},
         KIND_INDEX_AUDIO,
         u"\\USBDisk\\Other\\X\\Y\\deep.mp3"},
        {"a folder named like a song is listed twice, and passed once",
         {"\\USBDisk\\Live.mp3\\", "\\USBDisk\\Many\\m.jpg", "\\USBDisk\\Lz\\z.mp3"},
         {},
         KIND_INDEX_AUDIO,
         u"\\USBDisk\\Lz\\z.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Disk(c.disk);
        for (const auto& [folder, names] : c.failed) {
            FailAll(folder, names);
        }
        // The walk begins on the second page of a folder of 13 subfolders, with the 9th
        // selected, after a hand-off from there.
        for (int i = 0; i < 13; ++i) {
            root.MakeDir("\\USBDisk\\Many\\f" + std::to_string(10 + i));
        }
        Open(c.kind);
        MediaFolder* model = list->current;
        ASSERT_TRUE(model->OpenFolder(u"\\USBDisk\\Many", FALSE));
        model->selected = 8;
        model->top = 6;
        list->Refresh();
        wcscpy(list->lastFolder, u"\\USBDisk\\Many");
        audioPlayer->Forget();
        videoPlayer->Forget();

        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "first walk" : "a later walk");
            int calls = 0;
            const int result = Walk(&calls);
            if (c.found != nullptr) {
                EXPECT_EQ(result, PLAY_NEXT_HANDED_OFF);
                ASSERT_FALSE(audioPlayer->Received().empty());
                EXPECT_EQ(audioPlayer->Received().back().path, c.found);
                break;
            }
            EXPECT_EQ(result, PLAY_NEXT_NOTHING_TO_PLAY);
            EXPECT_LT(calls, 100);
            EXPECT_TRUE(audioPlayer->Received().empty());
            EXPECT_TRUE(videoPlayer->Received().empty());
            EXPECT_FALSE(Playlist().has_value());
            // The list as it was when the walk began.
            EXPECT_EQ(std::u16string(model->folder), u"\\USBDisk\\Many");
            EXPECT_EQ(model->selected, 8);
            EXPECT_EQ(model->top, 6);
            EXPECT_EQ(std::u16string(list->lastFolder), u"\\USBDisk\\Many");
            EXPECT_EQ(RowName(0), u"f16");
            EXPECT_EQ(Highlighted(), 2);
        }
        std::error_code ignored;
        std::filesystem::remove_all(root.HostOf("\\USBDisk"), ignored);
        std::filesystem::remove(root.HostOf("\\Windows\\PlayList.lst"), ignored);
        root.MakeDir("\\USBDisk");
    }
}

// Opens of each folder below a host folder by this process, as inotify reports them: each search
// of a folder opens it, so a scan of the audio kind opens its folder 13 times (and once more
// when the platform reads its listing anew), and a second scan at least 13 times more.
class FolderOpens {
public:
    explicit FolderOpens(const std::string& host) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        Watch(host);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(host)) {
            if (entry.is_directory()) {
                Watch(entry.path().string());
            }
        }
    }
    ~FolderOpens() { close(fd_); }
    FolderOpens(const FolderOpens&) = delete;
    FolderOpens& operator=(const FolderOpens&) = delete;

    bool Watching() const { return fd_ >= 0 && !folders_.empty(); }

    // The opens of each folder (host path) since the last call.
    std::map<std::string, int> Take() {
        std::map<std::string, int> opens;
        alignas(inotify_event) char buffer[65536];
        for (;;) {
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) {
                return opens;
            }
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_OPEN) != 0 && event->len == 0) {
                    ++opens[folders_[event->wd]];
                }
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    void Watch(const std::string& folder) {
        const int wd = inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ONLYDIR);
        if (wd >= 0) {
            folders_[wd] = folder;
        }
    }
    int fd_;
    std::map<int, std::string> folders_;
};

constexpr int kAudioSearches = 13; // "*" and the audio kind's 12 extensions

// Where a step of the walk left the list.
struct Step {
    std::u16string folder;
    std::u16string lastFolder;
    int selected;
    int top;
    std::u16string handedOff; // empty: none
    bool operator==(const Step&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Step& step) {
    return out << Narrow(step.folder) << " last=" << Narrow(step.lastFolder)
               << " selected=" << step.selected << " top=" << step.top
               << " handed off=" << Narrow(step.handedOff);
}

// One step of the walk as it was first written, on a model of its own without kept listings: each
// folder it lists is read, the parent at every step up. The hand-off is named, not made.
Step StepOfTheRescanningWalk(MediaFolder& model, std::u16string& lastFolder) {
    const std::u16string key = PathEquals(lastFolder.c_str(), model.folder) ? u"" : lastFolder;
    std::u16string next;
    if (key.empty()) {
        WCHAR first[MAX_PATH];
        model.NextSubfolderAfter(u"", first);
        next = first;
    } else if (int index = model.IndexOf(0, key.c_str()); index >= 0) {
        // A folder listed twice is passed once, as the list passes it.
        while (model.EntryAt(index + 1) != nullptr && !model.EntryAt(index + 1)->isFile &&
               PathEquals(model.EntryAt(index + 1)->path, key.c_str())) {
            ++index;
        }
        if (const MediaEntry* after = model.EntryAt(index + 1);
            after != nullptr && !after->isFile) {
            next = after->path;
        }
    }
    const auto here = [&](std::u16string handedOff) {
        return Step{model.folder, lastFolder, model.selected, model.top, std::move(handedOff)};
    };
    if (!next.empty() && IsExistingFolder(next.c_str())) {
        lastFolder = next;
        model.OpenFolder(next.c_str(), FALSE);
    } else {
        lastFolder = model.folder;
        if (!model.AtRoot()) {
            model.GoUp();
            return here(u"");
        }
    }
    const int first = model.FirstPlayableIndex();
    if (first < 0) {
        return here(u"");
    }
    lastFolder = model.folder;
    return here(model.EntryAt(first)->path);
}

// The walk keeps the listings of the folders it will list again: every step leaves the list as the
// rescanning walk does, and one walk reads each folder at most once (the rescanning walk reads the
// parent again at every step up).
TEST_F(NextFolderTest, EachStepListsWhatTheRescanningWalkListsAndAWalkReadsEachFolderOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> disk;
        std::vector<std::pair<std::string, std::vector<std::string>>> failed;
        const char* startFolder;
        const char* lastFolder;
        int walks;
        bool nothingToPlay;
    } cases[] = {
        {"the last of eight folders holds the only song",
         {"\\USBDisk\\F0\\", "\\USBDisk\\F1\\c.jpg", "\\USBDisk\\F2\\", "\\USBDisk\\F3\\",
          "\\USBDisk\\F4\\", "\\USBDisk\\F5\\", "\\USBDisk\\F6\\", "\\USBDisk\\F7\\s.mp3"},
         {},
         "\\USBDisk",
         "\\USBDisk",
         2,
         false},
        {"a tree four levels deep, walked again and again from below",
         {"\\USBDisk\\r.mp3", "\\USBDisk\\A\\a.mp3", "\\USBDisk\\A\\A1\\a1.mp3",
          "\\USBDisk\\A\\A2\\", "\\USBDisk\\B\\B1\\b1.mp3", "\\USBDisk\\B\\B1\\B11\\x.jpg",
          "\\USBDisk\\B\\B1\\B12\\B121\\deep.mp3", "\\USBDisk\\c\\c.mp3"},
         {},
         "\\USBDisk\\A\\A1",
         "\\USBDisk\\A\\A1",
         8,
         false},
        {"nothing playable, begun two levels down",
         {"\\USBDisk\\x.mp3", "\\USBDisk\\Many\\m.mp3", "\\USBDisk\\Many\\f1\\",
          "\\USBDisk\\Many\\f2\\g\\", "\\USBDisk\\Many\\f3\\", "\\USBDisk\\Other\\Deep\\d.wav",
          "\\USBDisk\\Z\\"},
         {{"\\USBDisk", {"x.mp3"}},
          {"\\USBDisk\\Many", {"m.mp3"}},
          {"\\USBDisk\\Other\\Deep", {"d.wav"}}},
         "\\USBDisk\\Many\\f2",
         "\\USBDisk\\Many\\f2",
         2,
         true},
        {"a folder named like a song, listed twice",
         {"\\USBDisk\\Live.mp3\\", "\\USBDisk\\Live.mp3\\l.jpg", "\\USBDisk\\Lz\\z.mp3",
          "\\USBDisk\\a.mp3"},
         {},
         "\\USBDisk",
         "\\USBDisk",
         3,
         false},
    };
    int rescanMostOpens = 0; // of one folder in one rescanning walk
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Disk(c.disk);
        for (const auto& [folder, names] : c.failed) {
            FailAll(folder, names);
        }
        Open();
        MediaFolder rescanModel(FOLDER_USB_DISK, KIND_INDEX_AUDIO, 6);
        for (MediaFolder* model : {list->current, &rescanModel}) {
            ASSERT_TRUE(model->OpenFolder(Wide(c.startFolder).c_str(), FALSE));
        }
        wcscpy(list->lastFolder, Wide(c.lastFolder).c_str());
        std::u16string rescanLastFolder = Wide(c.lastFolder);
        list->Refresh();
        const Step start{list->current->folder, list->lastFolder, list->current->selected,
                         list->current->top, u""};
        FolderOpens opens(root.HostOf("\\USBDisk"));
        ASSERT_TRUE(opens.Watching());
        opens.Take();

        int folders = 1;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(root.HostOf("\\USBDisk"))) {
            folders += entry.is_directory() ? 1 : 0;
        }
        for (int walk = 0; walk < c.walks; ++walk) {
            SCOPED_TRACE("walk " + std::to_string(walk));
            audioPlayer->Forget();
            std::map<std::string, int> walkOpens;
            std::map<std::string, int> rescanOpens;
            int result = PLAY_NEXT_MOVED;
            Step rescan;
            for (int calls = 0; result == PLAY_NEXT_MOVED && calls < 200; ++calls) {
                result = list->PlayNextFolder();
                for (const auto& [folder, count] : opens.Take()) {
                    walkOpens[folder] += count;
                }
                rescan = StepOfTheRescanningWalk(rescanModel, rescanLastFolder);
                for (const auto& [folder, count] : opens.Take()) {
                    rescanMostOpens = std::max(rescanMostOpens, rescanOpens[folder] += count);
                }
                if (result == PLAY_NEXT_NOTHING_TO_PLAY) {
                    break; // the list shows the start again; the rescanning walk is back there
                }
                const std::u16string handedOff =
                    audioPlayer->Received().empty() ? u"" : audioPlayer->Received().back().path;
                ASSERT_EQ((Step{list->current->folder, list->lastFolder, list->current->selected,
                                list->current->top, handedOff}),
                          rescan);
            }
            if (c.nothingToPlay) {
                EXPECT_EQ(result, PLAY_NEXT_NOTHING_TO_PLAY);
                EXPECT_EQ(rescan.folder, start.folder);
                EXPECT_EQ(rescan.lastFolder, start.lastFolder);
                EXPECT_EQ((Step{list->current->folder, list->lastFolder, list->current->selected,
                                list->current->top, u""}),
                          start);
            } else {
                EXPECT_EQ(result, PLAY_NEXT_HANDED_OFF);
            }
            // Only where the walk stops is painted: the screen is then what a paint of the whole
            // window shows, as after a walk that painted every step.
            const platform::Surface shown = platform::ui::ReadScreen();
            InvalidateRect(list->hwnd, NULL, FALSE);
            UpdateWindow(list->hwnd);
            EXPECT_TRUE(std::ranges::equal(shown.Pixels(), platform::ui::ReadScreen().Pixels()))
                << "the screen where the walk stopped is not the window's paint";
            int walkReads = 0;
            for (const auto& [folder, count] : walkOpens) {
                EXPECT_LT(count, 2 * kAudioSearches) << folder << " read more than once";
                walkReads += count;
            }
            EXPECT_LT(walkReads, folders * 2 * kAudioSearches);
        }
        std::error_code ignored;
        std::filesystem::remove_all(root.HostOf("\\USBDisk"), ignored);
        std::filesystem::remove(root.HostOf("\\Windows\\PlayList.lst"), ignored);
        root.MakeDir("\\USBDisk");
    }
    // The count sees a second read: the rescanning walk reads a folder again within one walk.
    EXPECT_GE(rescanMostOpens, 2 * kAudioSearches);
}

} // namespace
} // namespace filelist_test
