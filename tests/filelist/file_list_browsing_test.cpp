// Browsing and hand-off: taps, long presses and the enter key on file and folder rows, the up row,
// the dwell after a list key, the restore of the last file, failure reports, a disk or entry that
// vanished under a command, the disk coming and going, and what the player and the playlist get.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "corvina/app/busy_flag.h"
#include "corvina/media/media_paths.h"
#include "platform/debug_output.h"
#include "file_list_fixture.h"

namespace filelist_test {
namespace {

using platform::clock::Millis;

class FileListBrowsingTest : public FileListTest {
protected:
    // Files name0.ext ... of one folder.
    void Files(const std::string& folder, int count, const std::string& ext) const {
        // Writes s00.ext, s01.ext and so on, each holding the four bytes "data"; the two-digit
        // number makes name order equal number order for up to 100 files, and snprintf cuts any
        // name longer than 15 characters.
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "s%02d.%s", i, ext.c_str());
            root.WriteFile(folder + "\\" + name, "data");
        }
    }
    PlayerStandIn& PlayerOf(int kind) {
        return kind == KIND_INDEX_VIDEO   ? *videoPlayer
               : kind == KIND_INDEX_PHOTO ? *photoViewer
                                          : *audioPlayer;
    }
    size_t AllReceived() const {
        return audioPlayer->Received().size() + videoPlayer->Received().size() +
               photoViewer->Received().size();
    }
    // The hand-off's messages to the main window: busy begins, busy ends.
    bool BusyBracketed() const {
        // Needs at least two busy messages, the first with wParam 1 (begin) and the last with
        // wParam 0 (end), and the shared BusyFlag back to FALSE; it does not check the count, so
        // tests that need exactly two check that apart.
        const auto busy = ParentMessages(WM_FILELIST_BUSY);
        return busy.size() >= 2 && busy.front().wParam == 1 && busy.back().wParam == 0 &&
               BusyFlag == FALSE;
    }
    void RemoveFromDisk(const std::string& devicePath) const {
        // The error_code overload keeps remove_all from throwing, so removing a path that is
        // already gone or never existed is harmless.
        std::error_code ignored;
        std::filesystem::remove_all(root.HostOf(devicePath), ignored);
    }
};

TEST_F(FileListBrowsingTest, AFileRowHandsItsFileToThePlayerOfTheKind) {
    Files("\\USBDisk\\Album", 14, "mp3");
    Files("\\USBDisk\\Clips", 3, "avi");
    Files("\\USBDisk\\Pics", 3, "jpg");
    root.WriteFile("\\USBDisk\\Album\\notes.txt", "not a song");
    // One hand-off per case: the kind and folder to open, the first row shown (top), the row acted
    // on, how it is acted on, the mode the player must get and the row left highlighted.
    struct Case {
        const char* name;
        int kind;
        const char16_t* folder;
        int top;
        int row;
        const char* how; // "tap", "long press", "enter"
        WPARAM mode;
        int highlighted; // a long press leaves no row marked until the player reports
    } cases[] = {
        {"tap on the third row of the second page", KIND_INDEX_AUDIO, u"\\USBDisk\\Album", 6, 2,
         "tap", HANDOFF_TAP, 2},
        {"long press", KIND_INDEX_AUDIO, u"\\USBDisk\\Album", 0, 4, "long press", HANDOFF_ENTER,
         -1},
        {"enter key on the highlighted row", KIND_INDEX_AUDIO, u"\\USBDisk\\Album", 0, 1, "enter",
         HANDOFF_ENTER, 1},
        {"video", KIND_INDEX_VIDEO, u"\\USBDisk\\Clips", 0, 1, "tap", HANDOFF_TAP, 1},
        {"photo", KIND_INDEX_PHOTO, u"\\USBDisk\\Pics", 0, 2, "tap", HANDOFF_TAP, 2},
    };
    // Each case refills the playlist with 40 records of 'x' first; the Album case writes 14
    // records, so any leftover filler would show in Playlist().
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An older, longer playlist is replaced, not overwritten in part.
        root.WriteFile("\\Windows\\PlayList.lst", std::string(40 * PATH_RECORD_BYTES, 'x'));
        Open(c.kind);
        MediaFolder* model = list->current;
        // Opens the folder directly on the model, without taps on folder rows, so no busy messages
        // from opening it reach the later checks.
        ASSERT_TRUE(model->OpenFolder(c.folder, FALSE));
        model->top = c.top;
        // The enter key acts on the selected entry rather than on a row, so the selection is put
        // where a tap would land: top 0 + row 1 = entry 1.
        if (std::string(c.how) == "enter") {
            model->selected = c.top + c.row;
        }
        // Redraws the rows for the new top and selection before the act, so the tapped row shows
        // the entry the index below names.
        list->Refresh();
        audioPlayer->Forget();
        videoPlayer->Forget();
        photoViewer->Forget();

        const std::string how = c.how;
        if (how == "tap") {
            TapRow(c.row);
        } else if (how == "long press") {
            LongPressRow(c.row);
        } else {
            list->HandleNavigationKey(KEY_ENTER);
            // The key's work is run out with no time added, far short of any dwell.
            Pump(0);
        }

        // Entry index of the acted-on row: in the first case top 6 + row 2 = 8, the ninth song,
        // s08.mp3.
        const int index = c.top + c.row;
        EXPECT_EQ(model->selected, index);
        EXPECT_EQ(std::u16string(model->currentFile), EntryPath(index));
        EXPECT_EQ(Highlighted(), c.highlighted);
        // Only the player of the case's kind is messaged; the next assert then checks it is that
        // one.
        ASSERT_EQ(AllReceived(), 1u);
        const auto& received = PlayerOf(c.kind).Received();
        ASSERT_EQ(received.size(), 1u);
        const PlayFile& play = received[0];
        EXPECT_EQ(play.mode, c.mode);
        EXPECT_EQ(play.code, COPYDATA_PLAY_FILE);
        // The message carries one path record of the chosen file, the same bytes as one playlist
        // record.
        EXPECT_EQ(play.bytes, testing_support::PathRecordBytes(EntryPath(index)));
        EXPECT_TRUE(play.busy) << "the busy begin comes before the player's message";

        // Written before the player was told: every file of the folder, in display order.
        std::vector<std::u16string> files;
        for (int i = 0; i < model->entries.count; ++i) {
            files.push_back(EntryPath(i));
        }
        // Both the playlist the player saw when messaged and the file on disk afterwards hold
        // every file of the folder.
        EXPECT_EQ(play.playlist, files);
        EXPECT_EQ(Playlist(), files);
        EXPECT_TRUE(BusyBracketed());
        // Exactly one begin and one end: the hand-off opens no second busy period.
        EXPECT_EQ(ParentMessages(WM_FILELIST_BUSY).size(), 2u);
        // Focus stays with the list after the hand-off.
        EXPECT_EQ(GetFocus(), list->hwnd);
        // The list remembers the folder of the last hand-off, matched in any letter case by
        // PathEquals.
        EXPECT_TRUE(PathEquals(list->lastFolder, c.folder));
    }
}

TEST_F(FileListBrowsingTest, WithoutAPlayerWindowThePlaylistIsStillWritten) {
    Files("\\USBDisk", 2, "mp3");
    Open();
    audioPlayer.reset();
    TapRow(1);
    EXPECT_EQ(Playlist(),
              (std::vector<std::u16string>{u"\\USBDisk\\s00.mp3", u"\\USBDisk\\s01.mp3"}));
    // The file is still taken as current, and the busy period below is still ended, with no player
    // to tell.
    EXPECT_EQ(std::u16string(list->current->currentFile), u"\\USBDisk\\s01.mp3");
    EXPECT_TRUE(BusyBracketed());
}

TEST_F(FileListBrowsingTest, ATapOnAFolderOpensIt) {
    Disk({"\\USBDisk\\Music\\Live\\a.mp3", "\\USBDisk\\Music\\b.mp3"});
    Open();
    TapRow(0);
    EXPECT_EQ(std::u16string(list->current->folder), u"\\USBDisk\\Music");
    // The subfolder Live is listed before the file b.mp3 although b.mp3 sorts first by name.
    EXPECT_EQ(RowName(0), u"Live");
    EXPECT_EQ(RowName(1), u"b.mp3");
    EXPECT_EQ(Highlighted(), 6) << "the up row, just below the root";
    EXPECT_EQ(Row(6)->state, Selected);
    EXPECT_TRUE(BusyBracketed());
    // Opening a folder hands nothing off and leaves the playlist file unwritten.
    EXPECT_EQ(AllReceived(), 0u);
    EXPECT_FALSE(Playlist().has_value());
}

TEST_F(FileListBrowsingTest, ALongPressOnAFolderPlaysItsFirstFile) {
    Disk({"\\USBDisk\\Subs\\A\\", "\\USBDisk\\Subs\\B\\", "\\USBDisk\\Two\\y.mp3",
          "\\USBDisk\\Two\\x.mp3"});
    Open();
    // At the root, Subs comes first and Two second.
    ASSERT_EQ(RowName(1), u"Two");

    LongPressRow(1);
    EXPECT_EQ(std::u16string(list->current->folder), u"\\USBDisk\\Two");
    EXPECT_EQ(RowName(0), u"Subs") << "no Refresh after opening the folder";
    ASSERT_EQ(audioPlayer->Received().size(), 1u);
    EXPECT_EQ(audioPlayer->Received()[0].mode, HANDOFF_ENTER);
    // x.mp3, though y.mp3 was made first: the first file in display order, which sorts by name.
    EXPECT_EQ(audioPlayer->Received()[0].path, u"\\USBDisk\\Two\\x.mp3");
    EXPECT_EQ(audioPlayer->Received()[0].playlist,
              (std::vector<std::u16string>{u"\\USBDisk\\Two\\x.mp3", u"\\USBDisk\\Two\\y.mp3"}));
    // The pending flag stays set, while the busy period has already ended.
    EXPECT_TRUE(list->autoPlayPending);
    EXPECT_FALSE(BusyFlag);

    // The pen does nothing until the main window clears the flag; the player's report shows the
    // folder with its file.
    TapRow(1);
    // The tap on y.mp3 is ignored while the flag is set.
    EXPECT_EQ(audioPlayer->Received().size(), 1u);
    list->OnPlayerReportsFile(u"\\USBDisk\\Two\\x.mp3", PLAYER_REPORT_PLAYING);
    // The report opens Two on the display with x.mp3 in the top row and highlights it.
    EXPECT_EQ(RowName(0), u"x.mp3");
    EXPECT_EQ(Highlighted(), 0);
    // The test clears the flag as the main window would.
    list->autoPlayPending = FALSE;
    TapRow(1);
    ASSERT_EQ(audioPlayer->Received().size(), 2u);
    EXPECT_EQ(audioPlayer->Received()[1].path, u"\\USBDisk\\Two\\y.mp3");

    // A folder of subfolders only is listed, and nothing is played.
    Open();
    // Subs holds only the folders A and B.
    LongPressRow(0);
    EXPECT_EQ(std::u16string(list->current->folder), u"\\USBDisk\\Subs");
    EXPECT_EQ(RowName(0), u"A");
    EXPECT_EQ(RowName(1), u"B");
    // It stays clear since it was cleared above: a folder without files sets no pending play.
    EXPECT_FALSE(list->autoPlayPending);
    // Still the two hand-offs of Two.
    EXPECT_EQ(audioPlayer->Received().size(), 2u);
}

TEST_F(FileListBrowsingTest, EnterOnTheUpRowListsTheParentWithTheFolderLeftHighlighted) {
    Disk({"\\USBDisk\\Music\\Alpha\\", "\\USBDisk\\Music\\Live\\a.mp3", "\\USBDisk\\z.mp3"});
    Open();
    // Root rows: Music at 0; then in Music, Alpha at 0 and Live at 1.
    TapRow(0); // Music
    TapRow(1); // Live
    ASSERT_EQ(std::u16string(list->current->folder), u"\\USBDisk\\Music\\Live");
    // After a folder opens, the up row (row 6) is the one highlighted.
    ASSERT_EQ(Highlighted(), 6);
    list->autoPlayPending = TRUE; // the enter key reaches the up row all the same
    // Only the enter key's messages are kept, so BusyBracketed judges that key alone.
    parentMessages.clear();

    list->HandleNavigationKey(KEY_ENTER);
    Pump(0);
    EXPECT_EQ(std::u16string(list->current->folder), u"\\USBDisk\\Music");
    // Live is entry 1 of Music, after Alpha, so the folder the list came from is the one selected.
    EXPECT_EQ(list->current->selected, 1);
    EXPECT_EQ(Highlighted(), 1);
    EXPECT_EQ(RowName(1), u"Live");
    EXPECT_TRUE(BusyBracketed());

    // While busy the enter key does nothing.
    BusyFlag = TRUE;
    list->HandleNavigationKey(KEY_ENTER);
    Pump(0);
    EXPECT_EQ(std::u16string(list->current->folder), u"\\USBDisk\\Music");
    BusyFlag = FALSE;
}

TEST_F(FileListBrowsingTest, AKeyThatRestsOnAFileHandsItOffAfterTheDwell) {
    // At the root: folder A, then files b, c; A is selected at first.
    Disk({"\\USBDisk\\A\\", "\\USBDisk\\b.mp3", "\\USBDisk\\c.mp3"});
    // One key, then how much virtual time to pump after it.
    struct Step {
        int key;
        Millis wait;
    };
    struct Handed {
        std::u16string path;
        WPARAM mode;
        Millis at; // after the first key
        // The defaulted comparison lets EXPECT_EQ compare whole vectors of hand-offs.
        bool operator==(const Handed&) const = default;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Handed> handed;
    } cases[] = {
        {"onto a file", {{KEY_NEXT, 3000}}, {{u"\\USBDisk\\b.mp3", HANDOFF_TAP, 2000}}},
        {"onto a file, then onto another",
         {{KEY_NEXT, 1000}, {KEY_NEXT, 3000}},
         {{u"\\USBDisk\\c.mp3", HANDOFF_TAP, 3000}}},
        {"onto a file, then onto a folder", {{KEY_NEXT, 1000}, {KEY_PREVIOUS, 3000}}, {}},
        {"a page key restarts it",
         {{KEY_NEXT, 1000}, {KEY_PAGE_FORWARD, 3000}},
         {{u"\\USBDisk\\b.mp3", HANDOFF_TAP, 3000}}},
        {"the enter key plays at once",
         {{KEY_NEXT, 500}, {KEY_ENTER, 3000}},
         {{u"\\USBDisk\\b.mp3", HANDOFF_ENTER, 600}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        audioPlayer->Forget();
        // Hand-off times are taken from here, the moment of the first key.
        const Millis start = platform::clock::Now();
        for (const Step& step : c.steps) {
            list->HandleNavigationKey(step.key);
            Pump(step.wait);
        }
        std::vector<Handed> handed;
        for (const PlayFile& play : audioPlayer->Received()) {
            // Each hand-off's time is made relative to the first key.
            handed.push_back({play.path, play.mode, play.at - start});
        }
        EXPECT_EQ(handed, c.handed);
    }
}

TEST_F(FileListBrowsingTest, ListKeysDoNothingWithoutAnythingToSelect) {
    // The list opens as audio, so the one photo gives it nothing to select.
    Disk({"\\USBDisk\\photo.jpg"});
    Open();
    // The list keys and enter, plus 7 and 13, which are not list keys.
    for (int key : std::vector<int>{KEY_PREVIOUS, KEY_NEXT, KEY_PAGE_FORWARD, KEY_PAGE_BACK,
                                    KEY_ENTER, 7, 13}) {
        SCOPED_TRACE(key);
        list->HandleNavigationKey(key);
        // 3000 is longer than any dwell, so a late hand-off would show.
        Pump(3000);
        EXPECT_EQ(list->current->selected, 0);
        EXPECT_EQ(AllReceived(), 0u);
        // Not even a busy message reaches the main window.
        EXPECT_TRUE(parentMessages.empty());
    }
}

TEST_F(FileListBrowsingTest, ShowKindRestoresTheLastFileOfTheKind) {
    Disk({"\\USBDisk\\Clips\\a.avi", "\\USBDisk\\Clips\\b.avi", "\\USBDisk\\top.avi",
          "\\Media\\old.avi"});
    // Each case gives LastInfo.ini's lines, the folder and selection shown for video, and the file
    // and mode handed off after the restore delay.
    struct Case {
        const char* name;
        std::vector<std::string> lastInfo; // empty: no file
        const char16_t* folderShown;
        int selected;
        const char16_t* handed; // nothing: no restore
        WPARAM mode;
    } cases[] = {
        {"last file, no MiniMode",
         {"[VIDEO]", "FileName=\\USBDisk\\Clips\\b.avi"},
         u"\\USBDisk\\Clips",
         1,
         u"\\USBDisk\\Clips\\b.avi",
         HANDOFF_RESTORE_SMALL},
        {"MiniMode 0",
         {"[AUDIO]", "FileName=\\USBDisk\\Clips\\a.avi", "[VIDEO]", "MiniMode=0",
          "FileName=\\USBDISK\\CLIPS\\B.AVI"},
         u"\\USBDisk\\Clips",
         1,
         u"\\USBDISK\\CLIPS\\B.AVI",
         HANDOFF_RESTORE_FULL},
        {"MiniMode 2",
         {"[VIDEO]", "FileName=\\USBDisk\\Clips\\a.avi", "MiniMode=2"},
         u"\\USBDisk\\Clips",
         0,
         u"\\USBDisk\\Clips\\a.avi",
         HANDOFF_RESTORE_SMALL},
        {"no last-info file", {}, u"\\USBDisk", 0, nullptr, 0},
        {"a file of another kind's section",
         {"[AUDIO]", "FileName=\\USBDisk\\Clips\\a.avi"},
         u"\\USBDisk",
         0,
         nullptr,
         0},
        {"a last file that is gone",
         {"[VIDEO]", "FileName=\\USBDisk\\Clips\\gone.avi"},
         u"\\USBDisk",
         0,
         nullptr,
         0},
        {"a last file that is a folder",
         {"[VIDEO]", "FileName=\\USBDisk\\Clips"},
         u"\\USBDisk",
         0,
         nullptr,
         0},
        {"a last file outside the disk",
         {"[VIDEO]", "FileName=\\Media\\old.avi"},
         u"\\USBDisk",
         0,
         u"\\Media\\old.avi",
         HANDOFF_RESTORE_SMALL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no LastInfo.ini unless it writes one.
        RemoveFromDisk("\\Programs\\LastInfo.ini");
        if (!c.lastInfo.empty()) {
            LastInfo(c.lastInfo);
        }
        // Opened as audio, then switched, so ShowKind's switch is what restores.
        Open(KIND_INDEX_AUDIO);
        videoPlayer->Forget();
        ASSERT_TRUE(list->ShowKind(KIND_INDEX_VIDEO));
        EXPECT_EQ(list->current, list->models[KIND_INDEX_VIDEO]);
        EXPECT_TRUE(PathEquals(list->current->folder, c.folderShown))
            << Narrow(list->current->folder);
        EXPECT_EQ(list->current->selected, c.selected);
        EXPECT_EQ(Highlighted(), c.selected);
        // Nothing one millisecond before RESTORE_DELAY, and the hand-off on its last millisecond.
        Pump(RESTORE_DELAY - 1);
        EXPECT_TRUE(videoPlayer->Received().empty());
        Pump(1);
        if (c.handed == nullptr) {
            // Five more seconds with nothing make sure no restore comes late.
            Pump(5000);
            EXPECT_EQ(AllReceived(), 0u);
            continue;
        }
        ASSERT_EQ(videoPlayer->Received().size(), 1u);
        EXPECT_EQ(videoPlayer->Received()[0].path, c.handed);
        EXPECT_EQ(videoPlayer->Received()[0].mode, c.mode);
        // The playlist is that of the folder shown.
        std::vector<std::u16string> shown;
        // Only file entries go in the playlist: for Clips a.avi and b.avi, for the root top.avi
        // alone, as Clips is a folder.
        for (int i = 0; i < list->current->entries.count; ++i) {
            if (list->current->EntryAt(i)->isFile) {
                shown.push_back(EntryPath(i));
            }
        }
        EXPECT_EQ(Playlist(), shown);
    }
}

TEST_F(FileListBrowsingTest, ARestoreIsCancelledOrFindsNothingToHandOff) {
    Disk({"\\USBDisk\\Clips\\a.avi", "\\USBDisk\\Clips\\b.avi", "\\USBDisk\\Clips\\More\\c.avi"});
    LastInfo({"[VIDEO]", "FileName=\\USBDisk\\Clips\\a.avi"});
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
    } cases[] = {
        {"a list key", [this] { list->HandleNavigationKey(KEY_NEXT); }},
        {"a tap on the up row", [this] { TapRow(6); }},
        {"a tap that opens a folder", [this] { TapRow(0); }}, // More, before the files
        {"the walk to the next folder",
         [this] {
             // Walks on while each step reports PLAY_NEXT_MOVED, at most ten steps, so it cannot
             // loop without end.
             for (int step = 0; step < 10 && list->PlayNextFolder() == PLAY_NEXT_MOVED; ++step) {
             }
         }},
        {"the disk changed",
         [this] {
             list->OnDiskRemoved();
             list->OnDiskInserted();
         }},
        {"the file deleted", [this] { RemoveFromDisk("\\USBDisk\\Clips\\a.avi"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(KIND_INDEX_VIDEO);
        ASSERT_TRUE(list->ShowKind(KIND_INDEX_VIDEO));
        Pump(1000);
        c.meanwhile();
        Pump(5000);
        // The list key's dwell and the walk hand off files of their own; the restore nothing.
        for (const PlayFile& play : videoPlayer->Received()) {
            // The list key's dwell and the walk may hand off in modes of their own; the restore
            // modes must never appear.
            EXPECT_NE(play.mode, HANDOFF_RESTORE_SMALL);
            EXPECT_NE(play.mode, HANDOFF_RESTORE_FULL);
        }
        // Clears the video player so the next case starts empty.
        videoPlayer->Forget();
    }
}

TEST_F(FileListBrowsingTest, ShowKindRefusesAnIndexThatNamesNoModel) {
    Disk({"\\USBDisk\\a.mp3"});
    Open();
    // Indexes 3, 4 and -1 are refused and the audio model stays current.
    for (int kind : {3, 4, -1}) {
        EXPECT_FALSE(list->ShowKind(kind));
        EXPECT_EQ(list->current, list->models[KIND_INDEX_AUDIO]);
    }
}

TEST_F(FileListBrowsingTest, AFailureReportSkipsToTheNextFileASecondLater) {
    Disk({"\\USBDisk\\Sub\\", "\\USBDisk\\A\\a.mp3", "\\USBDisk\\A\\b.mp3", "\\USBDisk\\A\\c.mp3"});
    Open();
    // Root rows: A before Sub, so row 0 is A, then row 0 of A is a.mp3.
    TapRow(0); // A
    TapRow(0); // a.mp3
    ASSERT_EQ(audioPlayer->Received().size(), 1u);
    audioPlayer->Forget();

    // The report greys a.mp3's row with the disabled audio icon and moves the selection to b.mp3.
    list->OnPlayerReportsFailure(u"\\USBDisk\\A\\a.mp3");
    EXPECT_EQ(Row(0)->state, Disabled);
    EXPECT_EQ(Row(0)->icons[Disabled], list->audioIcons[Disabled]);
    EXPECT_EQ(list->current->selected, 1);
    EXPECT_EQ(Highlighted(), 1);
    // Nothing one millisecond before DWELL_AFTER_FAILURE, then b.mp3 on its last millisecond.
    Pump(DWELL_AFTER_FAILURE - 1);
    EXPECT_TRUE(audioPlayer->Received().empty());
    Pump(1);
    ASSERT_EQ(audioPlayer->Received().size(), 1u);
    EXPECT_EQ(audioPlayer->Received()[0].path, u"\\USBDisk\\A\\b.mp3");
    EXPECT_EQ(audioPlayer->Received()[0].mode, HANDOFF_TAP);
    // The new playlist leaves out the failed a.mp3.
    EXPECT_EQ(audioPlayer->Received()[0].playlist,
              (std::vector<std::u16string>{u"\\USBDisk\\A\\b.mp3", u"\\USBDisk\\A\\c.mp3"}));

    // The fail lists keep it: a later scan of the folder lists it failed.
    EXPECT_EQ(Records(*root.ReadFile("\\USBDisk\\A\\Fail.lst")),
              std::vector<std::u16string>{u"\\USBDisk\\A\\a.mp3"});
    // The disk's FailList.lst names each folder's fail list, here A's alone.
    EXPECT_EQ(Records(*root.ReadFile("\\USBDisk\\FailList.lst")),
              std::vector<std::u16string>{u"\\USBDisk\\A\\Fail.lst"});
    // A fresh scan reads the fail list back, so a.mp3 is greyed again.
    list->current->OpenFolder(u"\\USBDisk\\A", TRUE);
    list->Refresh();
    EXPECT_EQ(Row(0)->state, Disabled);

    // Reports that concern nothing listed change nothing.
    for (const char16_t* path :
         {u"\\USBDisk\\Sub", u"\\USBDisk\\A\\gone.mp3", u"\\USBDisk\\x.mp3"}) {
        SCOPED_TRACE(Narrow(path));
        // x.mp3 is made real just before its report, so it is a file that exists but lies outside
        // the folder shown.
        if (std::u16string(path) == u"\\USBDisk\\x.mp3") {
            root.WriteFile("\\USBDisk\\x.mp3", "data");
        }
        list->OnPlayerReportsFailure(path);
        // Two seconds, the length of the dwell seen above, and still no hand-off or move.
        Pump(2000);
        EXPECT_EQ(audioPlayer->Received().size(), 1u);
        EXPECT_EQ(list->current->selected, 1);
    }
}

TEST_F(FileListBrowsingTest, APlayerReportMovesTheListToThePlayedFile) {
    Disk({"\\USBDisk\\A\\a.mp3", "\\USBDisk\\A\\b.mp3", "\\USBDisk\\B\\c.mp3"});
    struct Case {
        const char* name;
        const char16_t* path;
        WPARAM report;
        const char16_t* folder;
        int selected;
    } cases[] = {
        {"next file of the folder shown", u"\\USBDisk\\A\\b.mp3", PLAYER_REPORT_PLAYING,
         u"\\USBDisk\\A", 1},
        {"a file elsewhere while playing on", u"\\USBDisk\\B\\c.mp3", PLAYER_REPORT_PLAYING,
         u"\\USBDisk\\A", 0},
        {"a file elsewhere, chosen", u"\\USBDisk\\B\\c.mp3", 1, u"\\USBDisk\\B", 0},
        {"a file that does not exist", u"\\USBDisk\\B\\gone.mp3", 1, u"\\USBDisk\\A", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        // A comes before B at the root, so this opens A.
        TapRow(0);
        TapRow(0); // plays a.mp3
        list->OnPlayerReportsFile(c.path, c.report);
        EXPECT_EQ(std::u16string(list->current->folder), c.folder);
        EXPECT_EQ(list->current->selected, c.selected);
        EXPECT_EQ(Highlighted(), c.selected);
    }
}

TEST_F(FileListBrowsingTest, AVanishedDiskOrEntryOnlyTellsTheMainWindow) {
    Disk({"\\USBDisk\\A\\a.mp3", "\\USBDisk\\b.mp3"});
    struct Case {
        const char* name;
        const char* removed;
        std::function<void()> act;
    } cases[] = {
        {"tap on a file, disk gone", "\\USBDisk", [this] { TapRow(1); }},
        {"tap on a folder, disk gone", "\\USBDisk", [this] { TapRow(0); }},
        {"page key, disk gone", "\\USBDisk", [this] { list->HandleNavigationKey(KEY_NEXT); }},
        {"enter key, disk gone", "\\USBDisk", [this] { list->HandleNavigationKey(KEY_ENTER); }},
        {"file deleted", "\\USBDisk\\b.mp3", [this] { TapRow(1); }},
        {"folder deleted", "\\USBDisk\\A", [this] { TapRow(0); }},
        {"folder deleted, long press", "\\USBDisk\\A", [this] { LongPressRow(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The disk is made again each case, as the last case removed part of it.
        Disk({"\\USBDisk\\A\\a.mp3", "\\USBDisk\\b.mp3"});
        Open();
        RemoveFromDisk(c.removed);
        parentMessages.clear();
        c.act();
        // 3000 runs out any dwell a key may have started.
        Pump(3000);
        // The one message to the main window is WM_USB_STATE with both parameters 0: no busy
        // messages, no hand-off.
        ASSERT_EQ(parentMessages.size(), 1u);
        EXPECT_EQ(parentMessages[0].message, WM_USB_STATE);
        EXPECT_EQ(parentMessages[0].wParam, 0u);
        EXPECT_EQ(parentMessages[0].lParam, 0);
        // The model goes back to the disk's root with nothing selected or current.
        EXPECT_EQ(std::u16string(list->current->folder), u"\\USBDisk");
        EXPECT_EQ(list->current->selected, 0);
        EXPECT_EQ(list->current->currentFile[0], 0);
        EXPECT_EQ(AllReceived(), 0u);
        EXPECT_FALSE(Playlist().has_value());
    }
}

// The player's window on a thread of its own, whose WM_COPYDATA takes two seconds of real time: on
// the virtual clock, a player that hangs far past the hand-off's bound.
TEST_F(FileListBrowsingTest, AHandOffToAHungPlayerGivesUpAtItsBoundAndLeavesTheBusyPeriod) {
    Files("\\USBDisk", 2, "mp3");
    Open();
    audioPlayer.reset(); // its class stays registered
    // What a tap costs on the clock without a player to wait for.
    Millis before = platform::clock::Now();
    TapRow(0);
    const Millis tap = platform::clock::Now() - before;
    parentMessages.clear();
    // A message number of the test's own, which ends the thread's message loop.
    constexpr UINT kQuit = WM_USER + 1;
    std::atomic<HWND> hung{nullptr};
    std::thread player([&] {
        // A window of the audio player's class on another thread, so the list finds it as the
        // player.
        HWND hwnd = CreateWindowExW(0, CLASS_AUDIO_PLAYER, u"hung", WS_POPUP, 0, 0, 1, 1, nullptr,
                                    nullptr, nullptr, nullptr);
        // A lambda with no captures turns into a plain function by the unary plus, so it can be
        // the window procedure.
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC,
                          LONG_PTR(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                              if (m == WM_COPYDATA) {
                                  std::this_thread::sleep_for(std::chrono::seconds(2));
                                  return TRUE;
                              }
                              if (m == kQuit) {
                                  PostQuitMessage(0);
                              }
                              return DefWindowProcW(h, m, w, l);
                          }));
        // Published after the procedure is in place; the main thread spins until then.
        hung = hwnd;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0)) {
            DispatchMessageW(&msg);
        }
        DestroyWindow(hwnd);
    });
    while (hung == nullptr) {
        std::this_thread::yield();
    }
    before = platform::clock::Now();
    TapRow(1);
    // The hand-off waits no longer than PLAYER_SEND_BOUND on top of a normal tap's cost, though
    // the player takes two seconds.
    EXPECT_EQ(platform::clock::Now() - before, tap + PLAYER_SEND_BOUND);
    // The playlist was written before the player was messaged.
    EXPECT_EQ(Playlist(),
              (std::vector<std::u16string>{u"\\USBDisk\\s00.mp3", u"\\USBDisk\\s01.mp3"}));
    Pump(0);
    const auto busy = ParentMessages(WM_FILELIST_BUSY);
    // Only the begin was sent: after giving up, the busy period is left open and BusyFlag stays
    // TRUE.
    ASSERT_EQ(busy.size(), 1u) << "the busy period is not ended";
    EXPECT_EQ(busy[0].wParam, WPARAM(1));
    EXPECT_TRUE(BusyFlag);
    // Ends the thread's loop so the thread can be joined.
    PostMessageW(hung, kQuit, 0, 0);
    player.join();
}

TEST_F(FileListBrowsingTest, APlaylistThatCannotBeWrittenHandsNothingOffAndIsLogged) {
    Files("\\USBDisk", 2, "mp3");
    std::u16string logged;
    // Collects debug lines; the lambda holds logged by reference.
    platform::SetDebugSink([&](std::u16string_view line) { logged += line; });
    struct Case {
        const char* name;
        std::function<void()> refuse;
    } cases[] = {
        {"a folder holds the playlist's name", [this] { root.MakeDir("\\Windows\\PlayList.lst"); }},
        {"\\Windows is a file", [this] { root.WriteFile("\\Windows", "no folder"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes \Windows, whatever the last case left there.
        RemoveFromDisk("\\Windows");
        c.refuse();
        logged.clear();
        Open();
        TapRow(1);
        EXPECT_TRUE(audioPlayer->Received().empty());
        // The busy period is still closed though nothing was handed off.
        EXPECT_TRUE(BusyBracketed());
        EXPECT_NE(logged.find(u"playlist cannot be written"), std::u16string::npos) << c.name;
    }
    // The sink is taken off before logged goes out of scope.
    platform::SetDebugSink(nullptr);
}

TEST_F(FileListBrowsingTest, AHandOffFromAnEmptyFolderLeavesThePlaylistAsItWas) {
    // The audio list of the disk is empty; the last file lies outside it.
    Disk({"\\USBDisk\\readme.txt", "\\Media\\old.mp3"});
    LastInfo({"[AUDIO]", "FileName=\\Media\\old.mp3"});
    // A one-record playlist that must survive unchanged.
    const auto before = testing_support::PathRecordBytes(u"\\Media\\earlier.mp3");
    root.WriteFile("\\Windows\\PlayList.lst", before);
    Open();
    ASSERT_TRUE(list->ShowKind(KIND_INDEX_AUDIO));
    // Exactly RESTORE_DELAY, when the restore hands off.
    Pump(RESTORE_DELAY);
    ASSERT_EQ(audioPlayer->Received().size(), 1u);
    EXPECT_EQ(audioPlayer->Received()[0].path, u"\\Media\\old.mp3");
    // No audio files on the disk: the hand-off writes no playlist and the earlier one stays byte
    // for byte.
    EXPECT_EQ(root.ReadFile("\\Windows\\PlayList.lst"), before);
}

TEST_F(FileListBrowsingTest, AfterTheDiskGoesOrComesTheRowsShowWhatATapActsOn) {
    Disk({"\\USBDisk\\A\\t1.m4a", "\\USBDisk\\A\\t2.m4a", "\\USBDisk\\B\\x.mp3"});
    Open();
    TapRow(0);
    ASSERT_EQ(RowName(0), u"t1.m4a");
    // With the disk gone row 0 is blank and greyed, so a tap there has nothing to act on.
    list->OnDiskRemoved();
    EXPECT_EQ(RowName(0), u"");
    EXPECT_EQ(Row(0)->state, Disabled);
    list->OnDiskInserted();
    // After insertion the rows show the root again, not folder A.
    EXPECT_EQ(RowName(0), u"A");
    EXPECT_EQ(RowName(1), u"B");
    TapRow(1);
    // The tap acts on B as now shown, not on what row 1 held before removal.
    EXPECT_EQ(std::u16string(list->current->folder), u"\\USBDisk\\B");
    EXPECT_EQ(RowName(0), u"x.mp3");
}

TEST_F(FileListBrowsingTest, TheDiskComingAndGoingResetsTheModels) {
    Disk({"\\USBDisk\\A\\a.mp3", "\\USBDisk\\A\\b.mp3", "\\USBDisk\\c.avi"});
    Open();
    TapRow(0);
    TapRow(0);
    // The failure writes A's Fail.lst, which insertion must remove.
    list->OnPlayerReportsFailure(u"\\USBDisk\\A\\a.mp3");
    ASSERT_TRUE(root.Exists("\\USBDisk\\A\\Fail.lst"));

    list->OnDiskRemoved();
    for (MediaFolder* model : list->models) {
        EXPECT_EQ(model->entries.count, 0);
    }
    // Removal empties the entries but keeps the folder.
    EXPECT_EQ(std::u16string(list->current->folder), u"\\USBDisk\\A");

    list->OnDiskInserted();
    // Insertion deletes both the folder's fail list and the disk's list of fail lists.
    EXPECT_FALSE(root.Exists("\\USBDisk\\A\\Fail.lst"));
    EXPECT_FALSE(root.Exists("\\USBDisk\\FailList.lst"));
    for (MediaFolder* model : list->models) {
        EXPECT_EQ(std::u16string(model->folder), u"\\USBDisk");
        EXPECT_EQ(model->selected, 0);
        EXPECT_EQ(model->currentFile[0], 0);
    }
    // The audio root lists folder A alone; the video root lists A and c.avi.
    EXPECT_EQ(list->models[KIND_INDEX_AUDIO]->entries.count, 1);
    EXPECT_EQ(list->models[KIND_INDEX_VIDEO]->entries.count, 2);
    list->current->OpenFolder(u"\\USBDisk\\A", FALSE);
    // With the fail lists gone, a.mp3 is playable again at entry 0.
    EXPECT_EQ(list->current->FirstPlayableIndex(), 0) << "a.mp3 is no longer failed";
}

} // namespace
} // namespace filelist_test
