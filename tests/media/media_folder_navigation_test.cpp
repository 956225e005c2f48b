/*
 * Tests MediaFolder's navigation over a temporary device tree: opening folders, going up,
 * revealing the current file, resetting, clearing, marking failures, writing playlists and finding
 * entries by path. Each test builds files through TempDeviceRoot, constructs a model on a root
 * folder, which lists that folder at once, and checks folder, entries, selected and top after each
 * call. Listings put folders before files, so indexes in the checks count the folders first.
 * Failure marks are written to Fail.lst in the file's folder, and a new model reads them back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "corvina/media/fail_list.h"
#include "corvina/media/media_paths.h"
#include "platform/unicode.h"
#include "media_fixture.h"
#include "temp_device_root.h"

namespace {

using media_test::Listing;
using testing_support::PathRecordBytes;
using testing_support::TempDeviceRoot;

// \USBDisk: Music (folders A..G and Live, files m1.mp3, m2.mp3), top.mp3, and \Windows beside it.
void BuildTree(const TempDeviceRoot& root) {
    // Music lists eight folders, A to G then Live, and two files: ten entries with Live at index
    // 7. Windows sits beside the root, outside it.
    for (const char* sub : {"A", "B", "C", "D", "E", "F", "G", "Live"}) {
        root.MakeDir(std::string("\\USBDisk\\Music\\") + sub);
    }
    root.WriteFile("\\USBDisk\\Music\\m1.mp3", "");
    root.WriteFile("\\USBDisk\\Music\\m2.mp3", "");
    root.WriteFile("\\USBDisk\\Music\\Live\\l1.mp3", "");
    root.WriteFile("\\USBDisk\\top.mp3", "");
    root.WriteFile("\\Windows\\w.mp3", "");
}

struct OpenCase {
    std::u16string path;
    BOOL result;
    std::u16string folder; // listed afterwards
    int selected;
};

TEST(MediaFolderNavigation, OpenFolderListsOnlyFoldersBelowTheRoot) {
    // Paths leaving the root through "..", with either separator, a missing folder, a file or an
    // empty path all fail and leave the root listing and its selection of 3 as they were. Opening
    // another folder succeeds with no selection (-1); matching ignores case while folder keeps the
    // case as asked.
    const OpenCase cases[] = {
        {u"\\USBDisk\\Music", TRUE, u"\\USBDisk\\Music", -1},
        {u"\\usbdisk\\music\\LIVE", TRUE, u"\\usbdisk\\music\\LIVE", -1},
        {u"\\Windows", FALSE, u"\\USBDisk", 3},
        {u"\\USBDisk\\..\\Windows", FALSE, u"\\USBDisk", 3},
        {u"\\USBDisk\\Music\\..\\..\\Windows", FALSE, u"\\USBDisk", 3},
        {u"\\USBDisk\\Music/../../Windows", FALSE, u"\\USBDisk", 3},
        {u"\\USBDisk\\Missing", FALSE, u"\\USBDisk", 3},
        {u"\\USBDisk\\top.mp3", FALSE, u"\\USBDisk", 3},
        {u"", FALSE, u"\\USBDisk", 3},
        {u"\\USBDisk", TRUE, u"\\USBDisk", 3}, // already listed: unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        TempDeviceRoot root;
        BuildTree(root);
        MediaFolder model(u"\\USBDisk", KIND_INDEX_AUDIO, 6);
        model.selected = 3;
        EXPECT_EQ(model.OpenFolder(c.path.c_str(), FALSE), c.result);
        EXPECT_EQ(std::u16string(model.folder), c.folder);
        EXPECT_EQ(model.selected, c.selected);
    }
}

TEST(MediaFolderNavigation, OpenFolderOfTheRootAndForcedRescan) {
    TempDeviceRoot root;
    BuildTree(root);
    MediaFolder model(u"\\USBDisk", KIND_INDEX_AUDIO, 6);
    // Ten entries: the eight folders and m1.mp3, m2.mp3.
    ASSERT_TRUE(model.OpenFolder(u"\\USBDisk\\Music", FALSE));
    EXPECT_EQ(model.entries.count, 10);
    model.selected = 8;
    model.top = 6;
    root.WriteFile("\\USBDisk\\Music\\m3.mp3", "");
    // The same folder, not forced, keeps its entries even though m3.mp3 was added meanwhile.
    EXPECT_TRUE(model.OpenFolder(u"\\USBDisk\\Music", FALSE));
    EXPECT_EQ(model.entries.count, 10); // not read again
    // Forcing rescans, even with the name in other case, and keeps selected and top as set.
    EXPECT_TRUE(model.OpenFolder(u"\\USBDisk\\MUSIC", TRUE));
    EXPECT_EQ(model.entries.count, 11);
    EXPECT_EQ(model.selected, 8);
    EXPECT_EQ(model.top, 6);
    // Going back to the root resets selected and top to 0; index 0 there is Music, the folder just
    // left.
    EXPECT_TRUE(model.OpenFolder(u"\\USBDisk", FALSE));
    EXPECT_EQ(model.selected, 0);
    EXPECT_EQ(model.top, 0);
    EXPECT_EQ(Listing(model), (std::vector<std::string>{"D Music", "F top.mp3"}));
}

TEST(MediaFolderNavigation, GoUpSelectsTheFolderLeft) {
    TempDeviceRoot root;
    BuildTree(root);
    MediaFolder model(u"\\USBDisk", KIND_INDEX_AUDIO, 6);
    // At the root there is no parent, so GoUp refuses.
    EXPECT_FALSE(model.GoUp()); // at the root

    ASSERT_TRUE(model.OpenFolder(u"\\USBDisk\\Music\\Live", FALSE));
    EXPECT_TRUE(model.GoUp());
    EXPECT_EQ(std::u16string(model.folder), u"\\USBDisk\\Music");
    // Live is the eighth folder of Music, so going up from it selects index 7.
    EXPECT_EQ(model.selected, 7);
    EXPECT_EQ(model.top, 6);
    EXPECT_EQ(model.EntryAt(7)->isFile, 0);
    EXPECT_EQ(std::u16string(model.EntryAt(7)->path), u"\\USBDisk\\Music\\Live");

    EXPECT_TRUE(model.GoUp());
    EXPECT_EQ(std::u16string(model.folder), u"\\USBDisk");
    EXPECT_EQ(model.selected, 0);

    // The parent vanished with the disk: nothing changes.
    ASSERT_TRUE(model.OpenFolder(u"\\USBDisk\\Music\\Live", FALSE));
    // With Music gone, GoUp fails and keeps the folder and the -1 selection that opening Live
    // left.
    std::filesystem::remove_all(root.HostOf("\\USBDisk\\Music"));
    EXPECT_FALSE(model.GoUp());
    EXPECT_EQ(std::u16string(model.folder), u"\\USBDisk\\Music\\Live");
    EXPECT_EQ(model.selected, -1);
}

TEST(MediaFolderNavigation, CurrentFileIsRevealedInItsFolder) {
    TempDeviceRoot root;
    BuildTree(root);
    for (int i = 0; i < 7; ++i) {
        root.WriteFile("\\USBDisk\\Music\\Live\\x" + std::to_string(i) + ".mp3", "");
    }
    MediaFolder model(u"\\USBDisk", KIND_INDEX_AUDIO, 6);
    // With no file set, there is nothing to reveal.
    EXPECT_FALSE(model.RevealCurrentFile(FALSE)); // no current file

    // SetCurrentFile refuses folders and missing files and leaves currentFile empty.
    EXPECT_FALSE(model.SetCurrentFile(u"\\USBDisk\\Music"));    // a folder
    EXPECT_FALSE(model.SetCurrentFile(u"\\USBDisk\\gone.mp3")); // missing
    EXPECT_EQ(model.currentFile[0], 0);
    ASSERT_TRUE(model.SetCurrentFile(u"\\USBDisk\\Music\\Live\\x6.mp3"));

    // With TRUE the file is revealed only when its folder is already listed; the root is listed,
    // so this refuses without moving.
    EXPECT_FALSE(model.RevealCurrentFile(TRUE)); // another folder is listed
    EXPECT_EQ(std::u16string(model.folder), u"\\USBDisk");
    EXPECT_TRUE(model.RevealCurrentFile(FALSE));
    EXPECT_EQ(std::u16string(model.folder), u"\\USBDisk\\Music\\Live");
    // Live lists l1.mp3 and then x0 to x6, which puts x6 at index 7.
    EXPECT_EQ(model.selected, 7); // l1.mp3, x0 ... x6
    EXPECT_EQ(model.top, 6);
    model.selected = 0;
    model.top = 0;
    // Now that Live is listed, TRUE reselects the file after selected and top were reset.
    EXPECT_TRUE(model.RevealCurrentFile(TRUE));
    EXPECT_EQ(model.selected, 7);

    // Outside the root: refused, nothing changes.
    ASSERT_TRUE(model.SetCurrentFile(u"\\Windows\\w.mp3"));
    EXPECT_FALSE(model.RevealCurrentFile(FALSE));
    EXPECT_EQ(std::u16string(model.folder), u"\\USBDisk\\Music\\Live");

    // Deleted since.
    ASSERT_TRUE(model.SetCurrentFile(u"\\USBDisk\\top.mp3"));
    std::filesystem::remove(root.HostOf("\\USBDisk\\top.mp3"));
    EXPECT_FALSE(model.RevealCurrentFile(FALSE));
}

TEST(MediaFolderNavigation, ResetToRoot) {
    TempDeviceRoot root;
    BuildTree(root);
    MediaFolder model(u"\\USBDisk", KIND_INDEX_AUDIO, 6);
    ASSERT_TRUE(model.OpenFolder(u"\\USBDisk\\Music", FALSE));
    ASSERT_TRUE(model.SetCurrentFile(u"\\USBDisk\\Music\\m1.mp3"));
    model.selected = 9;
    model.top = 6;
    // ResetToRoot rescans the root, sets selected and top to 0 and empties currentFile.
    model.ResetToRoot();
    EXPECT_EQ(std::u16string(model.folder), u"\\USBDisk");
    EXPECT_EQ(Listing(model), (std::vector<std::string>{"D Music", "F top.mp3"}));
    EXPECT_EQ(model.selected, 0);
    EXPECT_EQ(model.top, 0);
    EXPECT_EQ(model.currentFile[0], 0);

    // Without the disk, the entries of the folder left behind are not kept.
    ASSERT_TRUE(model.OpenFolder(u"\\USBDisk\\Music", FALSE));
    std::filesystem::remove_all(root.HostOf("\\USBDisk"));
    // Even though the rescan finds no root, the entries of Music are dropped.
    model.ResetToRoot();
    EXPECT_EQ(std::u16string(model.folder), u"\\USBDisk");
    EXPECT_EQ(model.entries.count, 0);
}

TEST(MediaFolderNavigation, ClearEntriesKeepsFolderAndSelection) {
    TempDeviceRoot root;
    BuildTree(root);
    MediaFolder model(u"\\USBDisk", KIND_INDEX_AUDIO, 6);
    ASSERT_TRUE(model.OpenFolder(u"\\USBDisk\\Music", FALSE));
    ASSERT_TRUE(model.SetCurrentFile(u"\\USBDisk\\Music\\m1.mp3"));
    model.selected = 8;
    model.top = 6;
    // Only the entry list goes; folder, selection, top and current file stay.
    model.ClearEntries();
    EXPECT_EQ(model.entries.count, 0);
    EXPECT_EQ(model.entries.head, nullptr);
    EXPECT_EQ(std::u16string(model.folder), u"\\USBDisk\\Music");
    EXPECT_EQ(model.selected, 8);
    EXPECT_EQ(model.top, 6);
    EXPECT_EQ(std::u16string(model.currentFile), u"\\USBDisk\\Music\\m1.mp3");
}

TEST(MediaFolderNavigation, MarkFailedRecordsAndSelectsTheNextPlayableFile) {
    TempDeviceRoot root;
    root.MakeDir("\\USBDisk\\Sub1");
    root.MakeDir("\\USBDisk\\Sub2");
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
        root.WriteFile(std::string("\\USBDisk\\") + name, "");
    }
    MediaFolder model(u"\\USBDisk", KIND_INDEX_AUDIO, 6);
    // Folders cannot be marked, nor paths that are not listed.
    EXPECT_FALSE(model.MarkFailed(u"\\USBDisk\\Sub1")); // folders cannot fail
    EXPECT_FALSE(model.MarkFailed(u"\\USBDisk\\zz.mp3"));

    // The listing is Sub1, Sub2, a, b, c at 0 to 4; marking c, matched regardless of case, moves
    // the selection forward, wraps past the two folders and lands on a at 2.
    EXPECT_TRUE(model.MarkFailed(u"\\USBDisk\\C.MP3"));
    EXPECT_EQ(model.selected, 2); // wraps past the folders to a.mp3
    EXPECT_TRUE(model.MarkFailed(u"\\USBDisk\\a.mp3"));
    EXPECT_EQ(model.selected, 3);
    // With every file failed, no entry can be played, so the selection is -1 and top goes back to
    // 0.
    EXPECT_TRUE(model.MarkFailed(u"\\USBDisk\\b.mp3"));
    EXPECT_EQ(model.selected, -1); // only folders are left
    EXPECT_EQ(model.top, 0);
    EXPECT_EQ(Listing(model),
              (std::vector<std::string>{"D Sub1", "D Sub2", "F! a.mp3", "F! b.mp3", "F! c.mp3"}));

    // Recorded on the disk: a new scan finds the marks again.
    std::vector<uint8_t> expected;
    // Records follow the order of marking and take each path in the entry's own case, not the case
    // asked.
    for (const char16_t* path : {u"\\USBDisk\\c.mp3", u"\\USBDisk\\a.mp3", u"\\USBDisk\\b.mp3"}) {
        const auto record = PathRecordBytes(path);
        expected.insert(expected.end(), record.begin(), record.end());
    }
    EXPECT_EQ(root.ReadFile("\\USBDisk\\Fail.lst"), expected);
    // A fresh model reads Fail.lst and shows the same marks without any MarkFailed calls.
    MediaFolder again(u"\\USBDisk", KIND_INDEX_AUDIO, 6);
    EXPECT_EQ(Listing(again), Listing(model));
    EXPECT_EQ(again.FirstPlayableIndex(), -1);
    EXPECT_EQ(again.PlayableCount(), 2);
}

TEST(MediaFolderNavigation, WritePlaylistWritesPlayableFilesAsRecords) {
    TempDeviceRoot root;
    root.MakeDir("\\USBDisk\\Sub1");
    root.MakeDir("\\USBDisk\\Sub2");
    root.MakeDir("\\Windows");
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
        root.WriteFile(std::string("\\USBDisk\\") + name, "");
    }
    MediaFolder model(u"\\USBDisk", KIND_INDEX_AUDIO, 6);
    // Index 3 is b.mp3, after Sub1, Sub2 and a.mp3.
    model.EntryAt(3)->failed = 1; // b.mp3

    std::vector<uint8_t> expected;
    for (const char16_t* path : {u"\\USBDisk\\a.mp3", u"\\USBDisk\\c.mp3"}) {
        const auto record = PathRecordBytes(path);
        expected.insert(expected.end(), record.begin(), record.end());
    }
    root.WriteFile("\\Windows\\PlayList.lst", "old");
    // TRUE replaces the old contents; the FALSE call below appends a second copy of the records.
    EXPECT_TRUE(model.WritePlaylist(u"\\Windows\\PlayList.lst", TRUE));
    EXPECT_EQ(root.ReadFile("\\Windows\\PlayList.lst"), expected);

    EXPECT_TRUE(model.WritePlaylist(u"\\Windows\\PlayList.lst", FALSE));
    std::vector<uint8_t> twice = expected;
    twice.insert(twice.end(), expected.begin(), expected.end());
    EXPECT_EQ(root.ReadFile("\\Windows\\PlayList.lst"), twice);

    // A missing target folder makes the write fail.
    EXPECT_FALSE(model.WritePlaylist(u"\\NoFolder\\PlayList.lst", TRUE));

    // Only subfolders: an empty playlist. No entries at all: the file is left alone.
    ASSERT_TRUE(model.OpenFolder(u"\\USBDisk\\Sub1", FALSE));
    // An empty folder answers FALSE and leaves the file as it was; a folder holding only a
    // subfolder writes an empty file and answers TRUE.
    EXPECT_FALSE(model.WritePlaylist(u"\\Windows\\PlayList.lst", TRUE));
    EXPECT_EQ(root.ReadFile("\\Windows\\PlayList.lst"), twice);
    root.MakeDir("\\USBDisk\\Sub1\\Deeper");
    ASSERT_TRUE(model.OpenFolder(u"\\USBDisk\\Sub1", TRUE));
    EXPECT_TRUE(model.WritePlaylist(u"\\Windows\\PlayList.lst", TRUE));
    EXPECT_EQ(root.ReadFile("\\Windows\\PlayList.lst"), std::vector<uint8_t>{});
}

TEST(MediaFolderNavigation, WritePlaylistOfAFolderLargerThanOneWriteBlock) {
    // Records go out in blocks of 240: 601 files, one of them failed in each block, fill two
    // blocks and part of a third.
    TempDeviceRoot root;
    root.MakeDir("\\Windows");
    for (int i = 0; i < 601; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "\\USBDisk\\Big\\%04d.mp3", i);
        root.WriteFile(name, "");
    }
    MediaFolder model(u"\\USBDisk\\Big", KIND_INDEX_AUDIO, 6);
    ASSERT_EQ(model.entries.count, 601);
    std::vector<uint8_t> expected;
    // The expected bytes follow the listing order and skip the three failed files, leaving 598
    // records.
    for (int i = 0; i < 601; ++i) {
        if (i == 5 || i == 300 || i == 590) {
            model.EntryAt(i)->failed = 1;
            continue;
        }
        const auto record = PathRecordBytes(model.EntryAt(i)->path);
        expected.insert(expected.end(), record.begin(), record.end());
    }
    EXPECT_TRUE(model.WritePlaylist(u"\\Windows\\PlayList.lst", TRUE));
    EXPECT_EQ(root.ReadFile("\\Windows\\PlayList.lst"), expected);
}

// IndexOf halves the list, which the scan sorted: its answers are those of going through the list
// from its start, for entries found twice, names in other case and names that are not there.
TEST(MediaFolderNavigation, IndexOfAnswersAsGoingThroughTheListFromItsStart) {
    TempDeviceRoot root;
    // On the host two names may differ in case only; a folder named like a song is listed twice.
    for (const char* folder : {"live.mp3", "Live.MP3x", "B", "b2", "Ä", "z"}) {
        root.MakeDir(std::string("\\USBDisk\\L\\") + folder);
    }
    for (const char* file : {"A.mp3", "a.mp3", "b.mp3", "ä.flac", "Ä.flac", "z.ogg", "zz.wav",
                             "10.mp3", "9.mp3", "_.mp3"}) {
        root.WriteFile(std::string("\\USBDisk\\L\\") + file, "");
    }
    root.WriteFile("\\USBDisk\\L\\Fail.lst", PathRecordBytes(u"\\USBDisk\\L\\b.mp3"));
    // The seventeen entries are the six folders and eleven files, Fail.lst among them.
    MediaFolder model(u"\\USBDisk", 0, 6);
    ASSERT_TRUE(model.OpenFolder(u"\\USBDisk\\L", FALSE));
    ASSERT_EQ(model.entries.count, 17);

    // Probes that match nothing: a missing name, the folder itself, an empty path, and names that
    // sort before and after the listed ones.
    std::vector<std::u16string> asked = {u"\\USBDisk\\L\\none.mp3", u"\\USBDisk\\L", u"",
                                         u"\\USBDisk\\L\\0", u"\\USBDisk\\L\\~"};
    for (int i = 0; i < model.entries.count; ++i) {
        const std::u16string path = model.EntryAt(i)->path;
        std::u16string upper;
        for (char16_t unit : path) {
            upper += char16_t(towupper(unit));
        }
        // Each entry is asked for as listed, in upper case, one unit longer and one unit shorter.
        asked.insert(asked.end(), {path, upper, path + u"x", path.substr(0, path.size() - 1)});
    }
    for (const auto& path : asked) {
        for (int isFile : {0, 1}) {
            int first = -1;
            // The reference answer is the first index whose kind and path match, or -1.
            for (int i = 0; i < model.entries.count && first < 0; ++i) {
                const MediaEntry* entry = model.EntryAt(i);
                if (entry->isFile == isFile && PathEquals(entry->path, path.c_str())) {
                    first = i;
                }
            }
            EXPECT_EQ(model.IndexOf(isFile, path.c_str()), first)
                << (isFile ? "file " : "folder ") << platform::Utf16ToUtf8(path);
        }
    }
}

} // namespace
