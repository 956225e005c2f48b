#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media_fixture.h"
#include "temp_device_root.h"

namespace {

using media_test::Listing;
using testing_support::PathRecordBytes;
using testing_support::TempDeviceRoot;

// A fixture item below \USBDisk: a name ending in '/' is a folder, else an empty file.
struct ScanCase {
    const char* what;
    int kind;
    std::vector<std::string> items;
    std::vector<std::string> listing;
};

void Build(const TempDeviceRoot& root, const std::vector<std::string>& items) {
    root.MakeDir("\\USBDisk");
    for (const auto& item : items) {
        const std::string path = "\\USBDisk\\" + item;
        if (item.back() == '/') {
            root.MakeDir(path);
        } else {
            root.WriteFile(path, "");
        }
    }
}

TEST(MediaFolderScan, ListsFoldersFirstThenFilesOfTheKindByName) {
    const std::string at259 = std::string(246, 'a') + ".mp3";   // \USBDisk\ + 250 units = 259
    const std::string over259 = std::string(248, 'b') + ".mp3"; // 261 units
    const ScanCase cases[] = {
        {"folders first, each group without regard to case",
         KIND_INDEX_AUDIO,
         {"b/", "A/", "z.MP3", "a.flac", "song.txt"},
         {"D A", "D b", "F a.flac", "F z.MP3"}},
        {"underscore after digits, before letters",
         KIND_INDEX_AUDIO,
         {"B.mp3", "_x.mp3", "9.mp3", "a.wav", "_d/", "Cd/", "1d/"},
         {"D 1d", "D _d", "D Cd", "F 9.mp3", "F _x.mp3", "F a.wav", "F B.mp3"}},
        {"hidden files and folders are skipped",
         KIND_INDEX_AUDIO,
         {".hidden.mp3", ".Trash/", "shown.mp3"},
         {"F shown.mp3"}},
        {"every subfolder is listed, empty or of another kind",
         KIND_INDEX_AUDIO,
         {"Empty/", "Photos/", "Photos/p.jpg"},
         {"D Empty", "D Photos"}},
        {"a folder named like a media file is listed twice",
         KIND_INDEX_AUDIO,
         {"live.mp3/", "x.mp3"},
         {"D live.mp3", "D live.mp3", "F x.mp3"}},
        {"x.ts is video, x.tsv is not",
         KIND_INDEX_VIDEO,
         {"x.ts", "x.tsv", "clip.MPEG", "a.mp3", "noext"},
         {"F clip.MPEG", "F x.ts"}},
        {"PNG matches .png; the fail list itself is never listed",
         KIND_INDEX_PHOTO,
         {"p.png", "q.JPG", "r.tiff", "Fail.lst"},
         {"F p.png", "F q.JPG"}},
        {"names beyond 259 units are skipped, not cut",
         KIND_INDEX_AUDIO,
         {at259, over259},
         {"F " + at259}},
        {"an empty folder", KIND_INDEX_AUDIO, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDeviceRoot root;
        Build(root, c.items);
        MediaFolder model(u"\\USBDisk", c.kind, 6);
        EXPECT_EQ(Listing(model), c.listing);
        EXPECT_EQ(model.entries.count, int(c.listing.size()));
        for (ItemNode* node = model.entries.head; node != nullptr; node = node->next) {
            const auto* entry = static_cast<const MediaEntry*>(node->item);
            EXPECT_EQ(std::u16string(entry->path, 9), u"\\USBDisk\\");
        }
    }
}

// In a folder too deep for the search pattern "*.*", subfolders with short names still fit a path
// of 259 units and are listed; for an extension the pattern is never longer than the shortest
// name it matches.
TEST(MediaFolderScan, DeepFoldersListEveryNameThatFits) {
    const struct {
        size_t folderUnits;
        std::vector<std::string> listing;
    } cases[] = {
        {253, {"D a", "D bc", "D def", "F 1.mp3"}},
        {255, {"D a", "D bc", "D def"}},
        {256, {"D a", "D bc"}},
        {257, {"D a"}},
        {258, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "a folder of " << c.folderUnits << " units");
        TempDeviceRoot root;
        // \USBDisk (8 units), then components of 120 units and of the rest
        const std::string folder =
            "\\USBDisk\\" + std::string(120, 'x') + "\\" + std::string(c.folderUnits - 130, 'y');
        ASSERT_EQ(folder.size(), c.folderUnits);
        for (const char* name : {"a", "bc", "def"}) {
            root.MakeDir(folder + "\\" + name);
        }
        root.WriteFile(folder + "\\1.mp3", "");
        MediaFolder model(u"\\USBDisk", KIND_INDEX_AUDIO, 6);
        ASSERT_TRUE(model.OpenFolder(media_test::Wide(folder).c_str(), FALSE));
        EXPECT_EQ(Listing(model), c.listing);
    }
}

TEST(MediaFolderScan, EmptyOrMissingFolderHasNothingToShow) {
    TempDeviceRoot root;
    root.MakeDir("\\USBDisk\\Sub");
    for (const char16_t* path : {u"\\USBDisk\\Sub", u"\\NoDisk"}) {
        MediaFolder model(path, KIND_INDEX_AUDIO, 6);
        EXPECT_EQ(model.entries.count, 0);
        EXPECT_EQ(model.LastPageTop(), 0);
        EXPECT_EQ(model.PlayableCount(), 0);
        EXPECT_EQ(model.FirstPlayableIndex(), -1);
        EXPECT_EQ(model.EntryAt(0), nullptr);
    }
}

TEST(MediaFolderScan, FailListMarksItsFilesOnly) {
    for (const char* listName : {"\\USBDisk\\Fail.lst", "\\USBDisk\\FAIL.LST"}) {
        SCOPED_TRACE(listName);
        TempDeviceRoot root;
        Build(root, {"Sub/", "a.mp3", "b.mp3", "renamed.mp3", "c.mp3"});
        std::vector<uint8_t> failList;
        for (const char16_t* failed :
             {u"\\USBDISK\\A.MP3", u"\\USBDisk\\old.mp3", u"\\USBDisk\\Sub", u"\\USBDisk\\c.mp3"}) {
            const auto record = PathRecordBytes(failed);
            failList.insert(failList.end(), record.begin(), record.end());
        }
        root.WriteFile(listName, failList);
        MediaFolder model(u"\\USBDisk", KIND_INDEX_AUDIO, 6);
        EXPECT_EQ(Listing(model), (std::vector<std::string>{"D Sub", "F! a.mp3", "F b.mp3",
                                                            "F! c.mp3", "F renamed.mp3"}));
        EXPECT_EQ(model.FirstPlayableIndex(), 2);
        EXPECT_EQ(model.PlayableCount(), 3);
        EXPECT_EQ(model.IndexOf(1, u"\\usbdisk\\RENAMED.mp3"), 4);
        EXPECT_EQ(model.IndexOf(0, u"\\USBDisk\\renamed.mp3"), -1);
        EXPECT_EQ(model.IndexOf(0, u"\\USBDisk\\sub"), 0);
    }
}

TEST(MediaFolderScan, NextSubfolderAfterWalksTheFoldersInDisplayOrder) {
    TempDeviceRoot root;
    Build(root, {"b/", "A/", "x.mp3"});
    MediaFolder model(u"\\USBDisk", KIND_INDEX_AUDIO, 6);
    struct Step {
        std::u16string after;
        std::u16string next;
    };
    const Step steps[] = {
        {u"", u"\\USBDisk\\A"},     {u"\\usbdisk\\a", u"\\USBDisk\\b"},
        {u"\\USBDisk\\b", u""},     // followed by a file
        {u"\\USBDisk\\x.mp3", u""}, // not a folder entry
        {u"\\USBDisk\\gone", u""},
    };
    for (const auto& s : steps) {
        WCHAR next[MAX_PATH];
        model.NextSubfolderAfter(s.after.c_str(), next);
        EXPECT_EQ(std::u16string(next), s.next);
    }
    TempDeviceRoot other;
    Build(other, {"only.mp3"});
    MediaFolder files(u"\\USBDisk", KIND_INDEX_AUDIO, 6);
    WCHAR next[MAX_PATH];
    files.NextSubfolderAfter(u"", next);
    EXPECT_EQ(next[0], 0);
}

// The scan packs its entries in list order (EntryArena); a further scan of the listed folder,
// which appends, lists each entry twice in order as before, and EntryAt names the entries of the
// list, place by place, before and after.
TEST(MediaFolderScan, AScanAppendingToAPackedListSortsAndPlacesAsBefore) {
    TempDeviceRoot root;
    Build(root, {"b.mp3", "A/", "c.flac", "a.mp3"});
    MediaFolder model(u"\\USBDisk", KIND_INDEX_AUDIO, 6);
    const auto placesAgree = [&] {
        int index = 0;
        for (ItemNode* node = model.entries.head; node != nullptr; node = node->next, ++index) {
            if (model.EntryAt(index) != node->item) {
                return false;
            }
        }
        return model.EntryAt(index) == nullptr && model.EntryAt(-1) == nullptr;
    };
    EXPECT_EQ(Listing(model), (std::vector<std::string>{"D A", "F a.mp3", "F b.mp3", "F c.flac"}));
    EXPECT_TRUE(placesAgree());
    model.Scan();
    EXPECT_EQ(Listing(model),
              (std::vector<std::string>{"D A", "D A", "F a.mp3", "F a.mp3", "F b.mp3", "F b.mp3",
                                        "F c.flac", "F c.flac"}));
    EXPECT_TRUE(placesAgree());
    EXPECT_EQ(model.IndexOf(1, u"\\USBDisk\\B.MP3"), 4);
    model.ClearEntries();
    EXPECT_TRUE(placesAgree());
}

} // namespace

// The three models of one round share the search for subfolders: each lists what a model of its
// own would list, fail marks included; a listing of another folder is searched afresh.
TEST(MediaFolderScan, ModelsOfOneRoundShareTheSubfolderSearch) {
    TempDeviceRoot root;
    Build(root, {"b/", "A/", ".hidden/", "live.mp3/", "A/deep.mp3", "x.mp3", "y.avi", "z.jpg"});
    root.WriteFile("\\USBDisk\\Fail.lst", PathRecordBytes(u"\\USBDisk\\x.mp3"));
    SubfolderListing shared;
    for (int kind : {KIND_INDEX_AUDIO, KIND_INDEX_VIDEO, KIND_INDEX_PHOTO}) {
        SCOPED_TRACE(kind);
        MediaFolder alone(u"\\USBDisk", kind, 6);
        MediaFolder sharing(u"\\USBDisk", kind, 6, &shared);
        EXPECT_EQ(Listing(sharing), Listing(alone));
    }
    MediaFolder audio(u"\\USBDisk", KIND_INDEX_AUDIO, 6, &shared);
    EXPECT_EQ(Listing(audio),
              (std::vector<std::string>{"D A", "D b", "D live.mp3", "D live.mp3", "F! x.mp3"}));

    // The listing holds \USBDisk; a model of a folder below it searches that folder itself.
    MediaFolder below(u"\\USBDisk\\A", KIND_INDEX_AUDIO, 6, &shared);
    EXPECT_EQ(Listing(below), (std::vector<std::string>{"F deep.mp3"}));
    EXPECT_TRUE(shared.Holds(u"\\USBDisk\\A"));

    // A disk that comes: the three models reset to the new root through one new listing.
    root.MakeDir("\\USBDisk\\New");
    SubfolderListing round;
    audio.ResetToRoot(&round);
    EXPECT_EQ(Listing(audio), (std::vector<std::string>{"D A", "D b", "D live.mp3", "D live.mp3",
                                                        "D New", "F! x.mp3"}));
}
