// A player's run through its playlist: play, report, step, ask for the next folder; the files it
// cannot play.
#include <gtest/gtest.h>

#include "fat_image.h"
#include "headunit/server/fat_image_mount.h"
#include "headunit/siblings/play_session.h"
#include "platform/unicode.h"
#include "temp_device_root.h"

namespace siblings_test {
namespace {

using siblings::Playlist;
using siblings::PlaySession;
using siblings::PlayState;

// Records the link's calls as short lines: "play X", "fail X", "next", "start X".
class RecordingLink : public siblings::PlayerLink {
public:
    // Each report becomes a line holding only the file name, so the expectations need no folder.
    void ReportPlaying(const std::u16string& path) override {
        events.push_back("play " + Name(path));
    }
    void ReportCannotPlay(const std::u16string& path) override {
        events.push_back("fail " + Name(path));
    }
    void RequestNextFolder() override { events.push_back("next"); }
    void ReportReadError(const std::u16string& path, DWORD error) override {
        events.push_back("read error " + std::to_string(error) + " " + Name(path));
    }
    void FileStarted(const std::u16string& path) override {
        events.push_back("start " + Name(path));
    }

    std::vector<std::string> events;

private:
    // find_last_of gives npos for a path without a backslash, and npos + 1 wraps to 0, so the
    // whole string is kept.
    static std::string Name(const std::u16string& path) {
        return platform::Utf16ToUtf8(path.substr(path.find_last_of(u'\\') + 1));
    }
};

class PlaySessionTest : public ::testing::Test {
protected:
    // Besides playable files, the disk holds a zero-byte empty.mp3 and a folder named folder.mp3,
    // both of which the session must refuse.
    void SetUp() override {
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "solo.mp3"}) {
            root.WriteFile(std::string("\\USBDisk\\") + name, "sound");
        }
        root.WriteFile("\\USBDisk\\empty.mp3", "");
        root.MakeDir("\\USBDisk\\folder.mp3");
    }

    static Playlist List(std::initializer_list<const char16_t*> names) {
        Playlist list;
        for (const char16_t* name : names) {
            list.paths.push_back(std::u16string(u"\\USBDisk\\") + name);
        }
        return list;
    }

    testing_support::TempDeviceRoot root;
    RecordingLink link;
    // Each file plays for 1000 ms of the clock values passed to Play and Update.
    PlaySession session{link, 1000};
};

TEST_F(PlaySessionTest, PlaysThroughTheListThenAsksForTheNextFolder) {
    // The handed path matches b.mp3 despite its letter case, so the session starts at position 1
    // of 3. At 5250, 250 of the 1000 ms have passed, which is 250 permille.
    session.Play(u"\\USBDisk\\B.MP3", List({u"a.mp3", u"b.mp3", u"c.mp3"}), 5000);
    EXPECT_EQ(session.State(), PlayState::Playing);
    EXPECT_EQ(session.Position(), 1);
    EXPECT_EQ(session.Count(), 3);
    EXPECT_EQ(session.ProgressPermille(5250), 250);

    session.Update(5999); // not yet over
    EXPECT_EQ(link.events, (std::vector<std::string>{"play b.mp3", "start b.mp3"}));

    // At exactly start plus duration the session steps to c.mp3, whose progress restarts at 0.
    session.Update(6000);
    EXPECT_EQ(session.CurrentPath(), u"\\USBDisk\\c.mp3");
    EXPECT_EQ(session.ProgressPermille(6000), 0);
    session.Update(7000);
    // After the last file ends, the session asks once for the next folder; the update at 9000 adds
    // no second request.
    EXPECT_EQ(session.State(), PlayState::EndOfList);
    session.Update(9000); // asked once
    EXPECT_EQ(link.events, (std::vector<std::string>{"play b.mp3", "start b.mp3", "play c.mp3",
                                                     "start c.mp3", "next"}));
}

TEST_F(PlaySessionTest, ReportsFilesItCannotPlayAndStops) {
    struct Case {
        const char* label;
        const char16_t* handed;
        Playlist list;
        bool cannotPlayCommand;
        std::vector<std::string> events;
    };
    // Every case ends in CannotPlay after a single "fail" line and then stays quiet: later updates
    // and a second CannotPlay add nothing.
    const Case cases[] = {
        {"empty file handed over",
         u"\\USBDisk\\empty.mp3",
         List({u"a.mp3", u"empty.mp3", u"b.mp3"}),
         false,
         {"fail empty.mp3"}},
        {"empty file reached by stepping",
         u"\\USBDisk\\a.mp3",
         List({u"a.mp3", u"empty.mp3", u"b.mp3"}),
         false,
         {"play a.mp3", "start a.mp3", "fail empty.mp3"}},
        {"missing file",
         u"\\USBDisk\\gone.mp3",
         List({u"gone.mp3", u"a.mp3"}),
         false,
         {"fail gone.mp3"}},
        {"a folder", u"\\USBDisk\\folder.mp3", List({u"folder.mp3"}), false, {"fail folder.mp3"}},
        {"told so while playing",
         u"\\USBDisk\\a.mp3",
         List({u"a.mp3", u"b.mp3"}),
         true,
         {"play a.mp3", "start a.mp3", "fail a.mp3"}},
    };
    for (const Case& c : cases) {
        RecordingLink recorder;
        PlaySession run(recorder, 1000);
        // A file that is missing, empty or a folder when handed over is reported as failing, with
        // no "play" line first.
        run.Play(c.handed, c.list, 0);
        if (c.cannotPlayCommand) {
            run.CannotPlay();
        }
        // Corvina hands over the next file itself: the player does not move on.
        run.Update(1000);
        run.Update(2000);
        run.CannotPlay();
        EXPECT_EQ(recorder.events, c.events) << c.label;
        EXPECT_EQ(run.State(), PlayState::CannotPlay) << c.label;
    }
}

TEST_F(PlaySessionTest, AFileOutsideThePlaylistPlaysAloneAndTheCommandNeedsAFile) {
    // CannotPlay before any file has been handed over reports nothing.
    session.CannotPlay(); // nothing handed over yet
    EXPECT_TRUE(link.events.empty());

    // A file not in the playlist becomes a list of one, so its end brings the next-folder request.
    session.Play(u"\\USBDisk\\solo.mp3", List({u"a.mp3", u"b.mp3"}), 0);
    EXPECT_EQ(session.Position(), 0);
    EXPECT_EQ(session.Count(), 1);
    session.Update(1000);
    EXPECT_EQ(link.events, (std::vector<std::string>{"play solo.mp3", "start solo.mp3", "next"}));

    // A new hand-off after the end of the list starts over.
    session.Play(u"\\USBDisk\\a.mp3", List({u"a.mp3"}), 4000);
    EXPECT_EQ(session.State(), PlayState::Playing);
    EXPECT_EQ(link.events.back(), "start a.mp3");
}

TEST_F(PlaySessionTest, AStreamingSessionReadsAPieceAtEveryStepFromTheTopAgainAtTheEnd) {
    // A file 100 bytes longer than one piece yields a full read, then a short read, then a wrap
    // back to the top.
    const std::string sound(siblings::FileStream::kPieceBytes + 100, 's');
    root.WriteFile("\\USBDisk\\long.mp3", sound);
    RecordingLink recorder;
    // The third argument turns streaming on, so BytesStreamed counts the bytes read.
    PlaySession run(recorder, 1000, true);
    run.Play(u"\\USBDisk\\long.mp3", List({u"long.mp3", u"a.mp3"}), 0);
    // The first piece before the report, then one at each step: a whole piece, the rest of the
    // file, and a whole piece from its top.
    EXPECT_EQ(run.BytesStreamed(), siblings::FileStream::kPieceBytes);
    run.Update(200);
    EXPECT_EQ(run.BytesStreamed(), sound.size());
    run.Update(400);
    EXPECT_EQ(run.BytesStreamed(), sound.size() + siblings::FileStream::kPieceBytes);
    // The next file opens a stream of its own.
    run.Update(1000);
    EXPECT_EQ(run.CurrentPath(), u"\\USBDisk\\a.mp3");
    // a.mp3 holds the five bytes "sound", so the count now covers the new stream alone.
    EXPECT_EQ(run.BytesStreamed(), 5u);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"play long.mp3", "start long.mp3",
                                                         "play a.mp3", "start a.mp3"}));
}

// The session's files on a FAT image mounted at \Stick, which the test pulls.
class PulledDiskSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test is skipped where FAT images cannot be made. Otherwise the image gets two
        // 20000-byte files under Music and is mounted below the device root at \Stick.
        SKIP_WITHOUT_FAT_IMAGES();
        std::string problem;
        image = testing_support::FatImageFile::Make(16, 16, problem);
        ASSERT_TRUE(image) << problem;
        for (const char* name : {"a.mp3", "b.mp3"}) {
            ASSERT_TRUE(image->Add(std::string("Music/") + name, std::string(20000, 'x'), problem))
                << problem;
        }
        mount = headunit::FatImageMount::Start(image->Path(), root.Host() + "/Stick", false,
                                               image->Folder() + "/fusefat.log", problem);
        ASSERT_TRUE(mount) << problem;
        ASSERT_TRUE(mount->WaitMounted(std::chrono::seconds(10))) << mount->Problem();
    }
    void TearDown() override {
        // The mount is dropped first, and then everything still mounted below the root is
        // unmounted.
        mount.reset();
        EXPECT_TRUE(testing_support::UnmountAllBelow(root.Host()));
    }

    static Playlist Songs() { return {{u"\\Stick\\Music\\a.mp3", u"\\Stick\\Music\\b.mp3"}}; }

    testing_support::TempDeviceRoot root;
    std::optional<testing_support::FatImageFile> image;
    std::unique_ptr<headunit::FatImageMount> mount;
};

TEST_F(PulledDiskSessionTest, AReadThatFailsIsReportedOnceAndPlayingStops) {
    RecordingLink recorder;
    PlaySession run(recorder, 1000, true);
    run.Play(u"\\Stick\\Music\\a.mp3", Songs(), 0);
    // One streamed read succeeds before the pull, so the failure comes from the read at 400.
    run.Update(200);
    ASSERT_EQ(run.State(), PlayState::Playing);
    mount->Pull();
    run.Update(400);
    EXPECT_EQ(run.State(), PlayState::ReadError);
    run.Update(1000);
    run.Update(2000);
    // The error is reported once, with its error number and the file. The later updates and
    // CannotPlay add nothing.
    run.CannotPlay();
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"play a.mp3", "start a.mp3", "read error 1617 a.mp3"}));
}

TEST_F(PulledDiskSessionTest, AFileReachedAfterTheDiskWentIsAReadErrorNotAFailedFile) {
    // Also a player that does not stream (the photo viewer) steps onto the gone disk.
    RecordingLink recorder;
    // Without streaming, a.mp3 is not read again after the pull. The failure appears only when the
    // step at 1000 opens b.mp3, and it is reported as a read error, not as "fail".
    PlaySession run(recorder, 1000, false);
    run.Play(u"\\Stick\\Music\\a.mp3", Songs(), 0);
    mount->Pull();
    run.Update(1000);
    EXPECT_EQ(run.State(), PlayState::ReadError);
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"play a.mp3", "start a.mp3", "read error 1617 b.mp3"}));
}

TEST_F(PlaySessionTest, ClockWrapDoesNotEndAFileEarly) {
    // The start is 256 ms before the 32-bit clock wraps. 0x100 is 256 + 256 = 512 ms later. 0x2E8
    // (744) gives 256 + 744 = 1000 ms, exactly one duration, so the elapsed time must be taken
    // modulo 2^32.
    session.Play(u"\\USBDisk\\a.mp3", List({u"a.mp3", u"b.mp3"}), 0xFFFFFF00u);
    session.Update(0x00000100u); // 512 ms later, across the wrap
    EXPECT_EQ(session.CurrentPath(), u"\\USBDisk\\a.mp3");
    session.Update(0x000002E8u); // 1000 ms later
    EXPECT_EQ(session.CurrentPath(), u"\\USBDisk\\b.mp3");
}

} // namespace
} // namespace siblings_test
