// Corvina on a real FAT file system: a FAT32 image made in the test (mkfs.fat, mtools) as the head
// unit's USB disk, mounted with fusefat. What it lists, plays and writes, a stick pulled while a
// track plays or while a large folder is scanned, and what FAT brings (names without regard to
// case, its unsorted directory order, names that have only a short name, long names beyond ASCII,
// a write-protected stick). After each run that writes, fsck.fat finds the image clean and the
// user's files are byte for byte as they were.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "corvina_fixture.h"
#include "fat_image.h"
#include "headunit/server/demo_disk.h"
#include "headunit/server/fat_image_mount.h"
#include "platform/unicode.h"
#include "shared/headunit_interface.h"

namespace endtoend {
namespace {

using headunit_testing::WaitUntil;
using testing_support::FatImageFile;
using Clock = std::chrono::steady_clock;

const std::string kRestart = "set 1110 [19 00 00 00 00 00 00 00] parameter 25 = 0 0 0 0";

class FatDisk : public CorvinaTest {
protected:
    void SetUp() override {
        CorvinaTest::SetUp();
        SKIP_WITHOUT_FAT_IMAGES();
        std::string problem;
        image = FatImageFile::Make(32, 64, problem);
        ASSERT_TRUE(image) << problem;
    }

    void TearDown() override {
        CorvinaTest::TearDown();
        EXPECT_TRUE(testing_support::UnmountAllBelow(root.Host())) << "a mount outlived the test";
    }

    // The demo disk's files, copied into the image as a person's computer copies them.
    void AddDemoDisk() {
        const std::string tree = image->Folder() + "/demo";
        ASSERT_TRUE(headunit::MakeDemoDisk(tree));
        std::string problem;
        ASSERT_TRUE(image->AddTree(tree, problem)) << problem;
        std::filesystem::remove_all(tree);
        for (const headunit::EmbeddedFile& file : headunit::DemoMedia()) {
            userFiles.emplace_back(file.name, std::string(file.bytes.begin(), file.bytes.end()));
        }
    }

    void StartOnImage(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> arguments{"--disk-image", image->Path()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        StartCorvinaWith(arguments);
    }

    bool Mounted() const { return headunit::IsMountPoint(root.Host() + "/USBDisk"); }

    // The disk out cleanly; then the image is clean and the user's files are as they were.
    void RemoveAndCheck() {
        auto removed = Control().UsbRemove();
        ASSERT_TRUE(removed);
        ASSERT_TRUE(removed->ok) << removed->message;
        ASSERT_FALSE(Mounted());
        ExpectCleanWithUserFiles();
    }

    void ExpectCleanWithUserFiles() const {
        std::string report;
        EXPECT_TRUE(image->Clean(report)) << report;
        for (const auto& [name, bytes] : userFiles) {
            EXPECT_EQ(image->Read(name), bytes) << name;
        }
    }

    bool NoticeInFront() {
        const auto rows = Control().Windows();
        return rows && !rows->empty() && rows->front().className == u"MSGBOX" &&
               rows->front().visible;
    }

    bool McuLogHas(const std::string& line) {
        const auto log = McuLog();
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    // Corvina is asked to close and goes: nothing of it hangs.
    void CloseCorvina() {
        const auto [code, output] = Headunit({"post", "CORVINA", "WM_CLOSE"});
        EXPECT_EQ(code, 0) << output;
        EXPECT_TRUE(WaitUntil([&] { return !WindowOfClass(u"CORVINA"); }))
            << "Corvina did not answer WM_CLOSE";
        EXPECT_TRUE(WaitUntil([&] { return !WindowOfClass(u"MSGBOX"); }));
    }

    std::optional<FatImageFile> image;
    std::vector<std::pair<std::string, std::string>> userFiles; // path in the image, bytes
};

TEST_F(FatDisk, CorvinaListsPlaysAndHandsOffAndItsFailListIsWrittenOnTheImageAndPurged) {
    AddDemoDisk();
    StartOnImage();
    ASSERT_TRUE(TapAndSettle(kAudioButton));
    ASSERT_TRUE(TapAndSettle(Row(0))); // Music
    ASSERT_TRUE(TapAndSettle(Row(2))); // Road Trip

    const std::string folder = "\\USBDisk\\Music\\Road Trip\\";
    const std::string scratched = folder + "05 Scratched Track.m4a";
    Tap(Row(4));
    EXPECT_TRUE(WaitForLog("LUMBRA", "cannot play \"" + scratched + "\""));
    // The next file plays, and Veltrix read its tags from the image.
    EXPECT_TRUE(WaitForLog("LUMBRA", "playing \"" + folder + "06 Desert Wind.m4a\""));
    EXPECT_TRUE(WaitForLog("LUMBRA", "tags title=\"Desert Wind\""));
    EXPECT_EQ(PathRecords("\\USBDisk\\Music\\Road Trip\\Fail.lst"),
              std::vector<std::u16string>{platform::Utf8ToUtf16(scratched)});
    EXPECT_EQ(PathRecords("\\USBDisk\\FailList.lst"),
              std::vector<std::u16string>{platform::Utf8ToUtf16(folder + "Fail.lst")});

    RemoveAndCheck();
    EXPECT_TRUE(WaitForLog("LUMBRA", "received WM_CLOSE"));
    const auto failList = image->Read("Music/Road Trip/Fail.lst");
    ASSERT_TRUE(failList) << "the fail list is not on the image";
    EXPECT_EQ(failList->size(), size_t(PATH_RECORD_BYTES));

    // The same stick again: the fail lists of the last run are purged from it.
    auto inserted = Control().UsbInsert("");
    ASSERT_TRUE(inserted && inserted->ok) << (inserted ? inserted->message : "");
    EXPECT_TRUE(WaitUntil([&] { return !root.Exists("\\USBDisk\\FailList.lst"); }));
    EXPECT_TRUE(WaitUntil([&] { return !root.Exists("\\USBDisk\\Music\\Road Trip\\Fail.lst"); }));
    RemoveAndCheck();
    EXPECT_FALSE(image->Read("Music/Road Trip/Fail.lst"));
}

TEST_F(FatDisk, AStickPulledWhileATrackPlaysBringsTheNoticeAndTheRestartRequest) {
    AddDemoDisk();
    StartOnImage();
    const auto rootList = TapAndSettle(kAudioButton);
    ASSERT_TRUE(rootList);
    ASSERT_TRUE(TapAndSettle(Row(0)));
    ASSERT_TRUE(TapAndSettle(Row(2)));
    Tap(Row(0));
    // Playing steadily: reported to Corvina, whose busy period has ended.
    ASSERT_TRUE(WaitForLog("LUMBRA",
                           "sent WM_COPYDATA code=10025 wParam=0 path=\"\\USBDisk\\Music\\"
                           "Road Trip\\01 Open Road.m4a\" result=1"));
    ASSERT_TRUE(Settled());

    // The removal is announced a second later: the player, which reads every 200 ms, notices the
    // stick has gone first, as the test means to show. (Announced first, the removal would close
    // the player before it read again, and "No USB Device" would show instead of the notice.)
    const auto pulledAt = Clock::now();
    auto pulled = Control().UsbPull(1000);
    ASSERT_TRUE(pulled && pulled->ok) << (pulled ? pulled->message : "");
    ASSERT_TRUE(WaitUntil([&] { return NoticeInFront(); }))
        << "no restart notice; the audio player's log:\n"
        << Log("LUMBRA") << Headunit({"windows"}).second;
    const auto noticeAt = Clock::now();
    ASSERT_TRUE(WaitUntil([&] { return McuLogHas(kRestart); })) << "no restart request";
    const auto restartAt = Clock::now();
    // The figures a person would wait through; measured here, judged over many runs elsewhere.
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    std::printf("pulled stick: pull to notice %lld ms, notice to restart request %lld ms\n",
                static_cast<long long>(duration_cast<milliseconds>(noticeAt - pulledAt).count()),
                static_cast<long long>(duration_cast<milliseconds>(restartAt - noticeAt).count()));
    EXPECT_TRUE(WaitForLog("LUMBRA", "read error 1617"));
    EXPECT_TRUE(WaitForLog("LUMBRA", "posted WM_USB_READ_ERROR"));
    EXPECT_EQ(CountInLog("LUMBRA", "cannot play"), 0u) << "a pulled stick is no unplayable file";
    // The removal followed, and the dead mount is gone.
    EXPECT_TRUE(WaitUntil([&] { return !Mounted() && !root.Exists("\\USBDisk"); }));
    EXPECT_TRUE(WaitUntil([&] { return !WindowOfClass(u"LUMBRA"); }));
    CloseCorvina();

    // The same stick goes in, the head unit restarts, and Corvina lists it as before.
    auto inserted = Control().UsbInsertImage(image->Path(), false);
    ASSERT_TRUE(inserted && inserted->ok) << (inserted ? inserted->message : "");
    const auto [code, output] = Headunit({"power-cycle"});
    ASSERT_EQ(code, 0) << output;
    ASSERT_TRUE(WaitUntil([&] {
        const auto corvina = WindowOfClass(u"CORVINA");
        return corvina && corvina->visible;
    }));
    ASSERT_TRUE(Settled());
    const auto listedAgain = TapAndSettle(kAudioButton);
    ASSERT_TRUE(listedAgain);
    EXPECT_EQ(Differing(*rootList, *listedAgain, 160, 135, 442, 441), 0)
        << "the stick is not listed as before";
    RemoveAndCheck();
}

TEST_F(FatDisk, AStickPulledWhileALargeFolderIsScannedEndsInNoUsbDeviceOrTheNotice) {
    // 2,000 files in one folder; six distinct leading characters each, so mtools finds their
    // short names at once.
    const std::string tree = image->Folder() + "/big";
    std::filesystem::create_directories(tree + "/Music/Big");
    for (int i = 0; i < 2000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/Music/Big/%04d Track.mp3", i);
        std::ofstream(tree + name) << "tune";
    }
    std::string problem;
    ASSERT_TRUE(image->AddTree(tree, problem)) << problem;
    StartOnImage();
    ASSERT_TRUE(TapAndSettle(kAudioButton));
    ASSERT_TRUE(TapAndSettle(Row(0))); // Music, which holds Big

    Tap(Row(0)); // Big: its scan takes seconds through fusefat
    const auto [code, output] = Headunit({"usb", "pull"});
    ASSERT_EQ(code, 0) << output;

    // However far the scan had come, Corvina ends without the disk: its list gone ("No USB
    // Device") or the restart notice up, and it still answers.
    EXPECT_TRUE(WaitUntil([&] {
        const auto corvina = WindowOfClass(u"CORVINA");
        return NoticeInFront() || (corvina && corvina->visible && !corvina->shaped);
    })) << "Corvina neither let go of the disk nor showed the notice";
    EXPECT_TRUE(WaitUntil([&] { return !Mounted(); }));
    ASSERT_TRUE(Settled());
    EXPECT_FALSE(WindowOfClass(u"CORVINA")->shaped) << "a list is still shown without a disk";
    CloseCorvina();
}

TEST_F(FatDisk, WhatFatBringsNamesWithoutCaseItsOwnOrderShortNamesAndLongOnes) {
    std::string problem;
    // The user's own TEMP.TXT, which the probe's Temp.txt names on FAT.
    ASSERT_TRUE(image->Add("TEMP.TXT", "the user's own notes", problem)) << problem;
    userFiles.emplace_back("TEMP.TXT", "the user's own notes");
    // Files whose FAT order is not their sorted order, changed by a delete and a re-creation.
    for (const char* name :
         {"Charlie Three.mp3", "alpha one.mp3", "Delta Four.mp3", "Bravo Two.mp3"}) {
        ASSERT_TRUE(image->Add(std::string("Music/Order/") + name, name, problem)) << problem;
    }
    ASSERT_TRUE(image->Delete("Music/Order/alpha one.mp3", problem)) << problem;
    ASSERT_TRUE(image->Add("Music/Order/Echo Five.mp3", "Echo", problem)) << problem;
    ASSERT_TRUE(image->Add("Music/Order/alpha one.mp3", "alpha", problem)) << problem;
    // The new name took the deleted one's place; the re-created one went to the end.
    ASSERT_EQ(image->List("Music/Order"),
              (std::vector<std::string>{"Charlie Three.mp3", "Echo Five.mp3", "Delta Four.mp3",
                                        "Bravo Two.mp3", "alpha one.mp3"}));
    // Names with only a short name, as an old tool writes them.
    for (const char* name : {"TRACK02.MP3", "TRACK01.MP3"}) {
        ASSERT_TRUE(image->Add(std::string("Music/Shorts/") + name, name, problem)) << problem;
    }
    // The longest name a path of the device holds in a folder \USBDisk\L (248 units; 251 bytes of
    // UTF-8, within the 255 that fusefat passes on), and FAT's longest (255 units), which no
    // device path below \USBDisk holds.
    std::u16string fits = u"Fitting name Über Café Straße ";
    while (fits.size() < 244) {
        fits += u'x';
    }
    fits += u".mp3";
    std::u16string longest = u"Longest name Ωmega ";
    while (longest.size() < 251) {
        longest += u'é';
    }
    longest += u".mp3";
    ASSERT_EQ(fits.size(), 248u);
    ASSERT_EQ(longest.size(), 255u);
    for (const auto& name : {fits, longest}) {
        ASSERT_TRUE(image->Add("L/" + platform::Utf16ToUtf8(name), "long", problem)) << problem;
    }

    StartOnImage();
    ASSERT_TRUE(TapAndSettle(kAudioButton)); // the disk was taken: the probe found it writable
    ASSERT_TRUE(TapAndSettle(Row(1)));       // L, Music
    ASSERT_TRUE(TapAndSettle(Row(0)));       // Order, Shorts
    Tap(Row(0));
    const std::u16string order = u"\\USBDisk\\Music\\Order\\";
    ASSERT_TRUE(WaitForLog("LUMBRA", "playing \"\\USBDisk\\Music\\Order\\alpha one.mp3\""));
    // The list's order, not the directory's: by name without regard to case.
    EXPECT_EQ(PathRecords("\\Windows\\PlayList.lst"),
              (std::vector<std::u16string>{order + u"alpha one.mp3", order + u"Bravo Two.mp3",
                                           order + u"Charlie Three.mp3", order + u"Delta Four.mp3",
                                           order + u"Echo Five.mp3"}));

    ASSERT_TRUE(TapAndSettle(kUpRow));
    ASSERT_TRUE(TapAndSettle(Row(1))); // Shorts
    Tap(Row(0));
    ASSERT_TRUE(WaitForLog("LUMBRA", "playing \"\\USBDisk\\Music\\Shorts\\TRACK01.MP3\""));
    EXPECT_EQ(PathRecords("\\Windows\\PlayList.lst"),
              (std::vector<std::u16string>{u"\\USBDisk\\Music\\Shorts\\TRACK01.MP3",
                                           u"\\USBDisk\\Music\\Shorts\\TRACK02.MP3"}));

    ASSERT_TRUE(TapAndSettle(kUpRow));
    ASSERT_TRUE(TapAndSettle(kUpRow));
    ASSERT_TRUE(TapAndSettle(Row(0))); // L
    Tap(Row(0));
    const std::u16string fitsPath = u"\\USBDisk\\L\\" + fits;
    ASSERT_TRUE(WaitForLog("LUMBRA", "playing \"" + platform::Utf16ToUtf8(fitsPath) + "\""));
    // Only the name that fits is listed; the longest is passed over, never cut into another.
    EXPECT_EQ(PathRecords("\\Windows\\PlayList.lst"), std::vector<std::u16string>{fitsPath});

    RemoveAndCheck();
    // The probe made no second Temp.txt beside the user's TEMP.TXT.
    const auto rootNames = image->List("");
    EXPECT_EQ(std::count(rootNames.begin(), rootNames.end(), "TEMP.TXT"), 1);
    EXPECT_EQ(rootNames.size(), 3u) << "TEMP.TXT, Music and L, nothing else";
}

TEST_F(FatDisk, AWriteProtectedStickIsADiskThatCannotBeWrittenAndKeepsEveryByte) {
    AddDemoDisk();
    const std::string before = image->Bytes();
    StartOnImage({"--read-only"});
    // The probe cannot write it: the media buttons stay disabled.
    Tap(kAudioButton);
    Settled();
    EXPECT_EQ(CountInLog("LUMBRA", "start command line"), 0u);
    EXPECT_FALSE(WindowOfClass(u"CORVINA")->shaped);
    auto removed = Control().UsbRemove();
    ASSERT_TRUE(removed && removed->ok);
    EXPECT_TRUE(image->Bytes() == before) << "a byte of the write-protected image changed";
}

} // namespace
} // namespace endtoend
