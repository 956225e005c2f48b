// PlayNextFolder: the depth-first walk to the next folder that holds a playable file, one step per
// call, and its end on a disk where no folder does.
#include <filesystem>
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

} // namespace
} // namespace filelist_test
