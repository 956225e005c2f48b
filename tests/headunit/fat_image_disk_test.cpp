// A FAT image as the head unit's USB disk: mounted with fusefat at \USBDisk, announced, written
// through and unmounted cleanly, pulled as a stick is pulled, refused with a reason when it is no
// FAT16 or FAT32 image or when this machine cannot mount it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fat_image.h"
#include "temp_folder.h"
#include "headunit/server/fat_boot_sector.h"
#include "headunit/server/fat_image_mount.h"
#include "headunit_fixture.h"

namespace {

using headunit_testing::HeadUnitTest;
using headunit_testing::WaitUntil;
using testing_support::FatImageFile;
namespace fs = std::filesystem;

// A small file's bytes.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(FatMountProblem, NamesWhatIsMissing) {
    const auto folder = testing_support::MakeTempFolder("no-tools");
    const std::string empty = folder.Path();
    const struct {
        const char* label;
        std::string device;
        std::string path;
        const char* named;
    } cases[] = {
        {"no FUSE device", empty + "/fuse", "/usr/bin:/bin", "FUSE device"},
        {"no fusefat", "/dev/null", empty, "fusefat is not installed (Debian package fusefat"},
    };
    for (const auto& c : cases) {
        const std::string problem = headunit::FatMountProblem(c.device, c.path.c_str());
        EXPECT_NE(problem.find(c.named), std::string::npos) << c.label << ": " << problem;
    }
}

TEST(FatBootSector, TellsFat16AndFat32FromOtherFiles) {
    SKIP_WITHOUT_FAT_IMAGES();
    std::string problem;
    for (const int bits : {16, 32}) {
        auto image = FatImageFile::Make(bits, bits == 16 ? 16 : 40, problem);
        ASSERT_TRUE(image) << problem;
        EXPECT_EQ(headunit::FatBitsOfImage(image->Path(), problem), bits) << problem;
    }
    auto image = FatImageFile::Make(16, 16, problem);
    ASSERT_TRUE(image) << problem;
    const std::string good = image->Bytes();
    // A boot sector with one thing wrong, and the words the refusal uses.
    const struct {
        const char* label;
        size_t offset;
        uint8_t value;
        const char* said;
    } cases[] = {
        {"no signature", 510, 0x00, "signature"},
        {"sectors of 100 bytes", 0x0B, 100, "parameter block"},
        {"no sectors per cluster", 0x0D, 0, "parameter block"},
        {"no FAT", 0x10, 0, "parameter block"},
        {"a FAT12 cluster count", 0x0D, 128, "FAT12"},
    };
    for (const auto& c : cases) {
        std::array<uint8_t, headunit::kBootSectorBytes> sector{};
        std::copy_n(good.begin(), sector.size(), sector.begin());
        sector[c.offset] = c.value;
        problem.clear();
        EXPECT_EQ(headunit::FatBitsOf(sector, problem), 0) << c.label;
        EXPECT_NE(problem.find(c.said), std::string::npos) << c.label << ": " << problem;
    }
    const std::string cut = image->Folder() + "/cut.img";
    std::ofstream(cut, std::ios::binary).write(good.data(), 64 * 1024);
    EXPECT_EQ(headunit::FatBitsOfImage(cut, problem), 0);
    EXPECT_NE(problem.find("shorter"), std::string::npos) << problem;
}

// A server with a scripted window of class CORVINA that prints the announcements it gets.
class FatImageDisk : public HeadUnitTest {
protected:
    void SetUp() override {
        HeadUnitTest::SetUp();
        SKIP_WITHOUT_FAT_IMAGES();
        std::string problem;
        image = FatImageFile::Make(32, 40, problem);
        ASSERT_TRUE(image) << problem;
        ASSERT_TRUE(image->Add("Music/Song.m4a", song, problem)) << problem;
    }

    void TearDown() override {
        HeadUnitTest::TearDown();
        EXPECT_TRUE(testing_support::UnmountAllBelow(root.Host())) << "a mount outlived the server";
    }

    // WM_USB_GET_MODE's number, as the client's window of class CORVINA learnt it.
    std::string StartCorvina() {
        corvina = &StartClient("register WM_USB_GET_MODE; window CORVINA 0 0 800 480 000000; loop");
        if (!WaitForLine(*corvina, "looping")) {
            return "";
        }
        auto line = LineStartingWith(*corvina, "register WM_USB_GET_MODE = ");
        return line ? line->substr(line->rfind(' ') + 1) : "";
    }

    bool Mounted() const { return headunit::IsMountPoint(root.Host() + "/USBDisk"); }

    std::optional<FatImageFile> image;
    const std::string song = std::string(3000, 's');
    headunit_testing::Process* corvina = nullptr;
};

TEST_F(FatImageDisk, InsertMountsRemoveUnmountsCleanlyAndTheImageKeepsWhatWasWritten) {
    ASSERT_TRUE(StartServer({"--no-install", "--no-disk"}));
    const std::string number = StartCorvina();
    ASSERT_FALSE(number.empty());

    auto inserted = Control().UsbInsertImage(image->Path(), false);
    ASSERT_TRUE(inserted);
    ASSERT_TRUE(inserted->ok) << inserted->message;
    EXPECT_TRUE(WaitForLine(*corvina, "got " + number + " w=1 l=1"));
    EXPECT_TRUE(Mounted());
    EXPECT_EQ(root.ReadFile("\\USBDisk\\Music\\Song.m4a"),
              std::vector<uint8_t>(song.begin(), song.end()));
    // A program's write, as a fail list is written.
    root.WriteFile("\\USBDisk\\Music\\Fail.lst", "record");
    EXPECT_FALSE(Control().UsbInsertImage(image->Path(), false)->ok) << "one disk at a time";
    EXPECT_FALSE(Control().UsbInsert("")->ok);

    auto removed = Control().UsbRemove();
    ASSERT_TRUE(removed);
    EXPECT_TRUE(removed->ok) << removed->message;
    EXPECT_TRUE(WaitForLine(*corvina, "got " + number + " w=0 l=0"));
    // Answered once the image is free: unmounted, fusefat ended, the mount point gone.
    EXPECT_FALSE(Mounted());
    EXPECT_FALSE(root.Exists("\\USBDisk"));
    std::string report;
    EXPECT_TRUE(image->Clean(report)) << report;
    EXPECT_EQ(image->Read("Music/Fail.lst"), "record");
    EXPECT_EQ(image->Read("Music/Song.m4a"), song);

    // Without a folder, the image removed last comes back.
    auto again = Control().UsbInsert("");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->ok) << again->message;
    EXPECT_TRUE(root.Exists("\\USBDisk\\Music\\Fail.lst"));
    ASSERT_TRUE(Control().UsbRemove()->ok);
    EXPECT_TRUE(image->Clean(report)) << report;
}

TEST_F(FatImageDisk, APulledStickStopsAnsweringAtOnceAndItsRemovalFollows) {
    ASSERT_TRUE(StartServer({"--no-install", "--disk-image", image->Path()}));
    ASSERT_TRUE(Mounted());
    const std::string number = StartCorvina();
    ASSERT_FALSE(number.empty());
    // A file a program holds open while the stick goes.
    const int open = ::open((root.Host() + "/USBDisk/Music/Song.m4a").c_str(), O_RDONLY);
    ASSERT_GE(open, 0);

    auto pulled = Control().UsbPull(200);
    ASSERT_TRUE(pulled);
    EXPECT_TRUE(pulled->ok) << pulled->message;
    struct stat info;
    EXPECT_NE(stat((root.Host() + "/USBDisk/Music/Song.m4a").c_str(), &info), 0);
    EXPECT_EQ(errno, ENOTCONN) << "the file system did not stop answering at once";
    char byte;
    EXPECT_LT(pread(open, &byte, 1, 0), 0);
    // Announced a moment later, and the dead mount detached although the file is still open.
    EXPECT_TRUE(WaitForLine(*corvina, "got " + number + " w=0 l=0"));
    EXPECT_TRUE(WaitUntil([&] { return !Mounted(); }));
    EXPECT_TRUE(WaitUntil([&] { return !root.Exists("\\USBDisk"); }));
    close(open);

    // The same stick goes in again: its files are there, byte for byte.
    auto again = Control().UsbInsertImage(image->Path(), false);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->ok) << again->message;
    EXPECT_EQ(root.ReadFile("\\USBDisk\\Music\\Song.m4a"),
              std::vector<uint8_t>(song.begin(), song.end()));
    ASSERT_TRUE(Control().UsbRemove()->ok);
    std::string report;
    EXPECT_TRUE(image->Clean(report)) << report;
}

TEST_F(FatImageDisk, AStickPulledMidWriteLeavesTheUsersFilesAsTheyWere) {
    std::string problem;
    const std::string notes(20000, 'n');
    ASSERT_TRUE(image->Add("Notes.txt", notes, problem)) << problem;
    ASSERT_TRUE(StartServer({"--no-install", "--disk-image", image->Path()}));
    ASSERT_TRUE(Mounted());
    // A program writes a file of its own, over and over, as the stick goes.
    const int written =
        ::open((root.Host() + "/USBDisk/Music/Fail.lst").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(written, 0);
    std::atomic<int> pieces = 0;
    std::atomic<int> failure = 0;
    std::jthread writer([&](std::stop_token stop) {
        const std::string piece(4096, 'w');
        // 256 pieces a round (1 MiB) at the same place, until a write fails or the test gives up.
        for (int i = 0; !stop.stop_requested(); ++i) {
            if (pwrite(written, piece.data(), piece.size(), off_t(i % 256) * 4096) < 0) {
                failure = errno;
                return;
            }
            ++pieces;
        }
    });
    ASSERT_TRUE(WaitUntil([&] { return pieces > 64; }));
    auto pulled = Control().UsbPull(0);
    ASSERT_TRUE(pulled);
    EXPECT_TRUE(pulled->ok) << pulled->message;
    EXPECT_TRUE(WaitUntil([&] { return failure != 0; })) << "writes went on after the pull";
    writer.request_stop();
    writer.join();
    close(written);
    EXPECT_TRUE(WaitUntil([&] { return !Mounted(); }));

    // The image may be marked unclean and hold the half-written file, but the user's files are
    // byte for byte as they were, on the image and through the mount once it is back.
    EXPECT_EQ(image->Read("Music/Song.m4a"), song);
    EXPECT_EQ(image->Read("Notes.txt"), notes);
    auto again = Control().UsbInsertImage(image->Path(), false);
    ASSERT_TRUE(again);
    ASSERT_TRUE(again->ok) << again->message;
    EXPECT_EQ(root.ReadFile("\\USBDisk\\Music\\Song.m4a"),
              std::vector<uint8_t>(song.begin(), song.end()));
    EXPECT_EQ(root.ReadFile("\\USBDisk\\Notes.txt"),
              std::vector<uint8_t>(notes.begin(), notes.end()));
    ASSERT_TRUE(Control().UsbRemove()->ok);
}

// The fusefat processes that serve this test's image, from /proc.
std::vector<pid_t> DriversOf(const std::string& image) {
    std::vector<pid_t> drivers;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::string line = FileBytes(entry.path() / "cmdline");
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (line.rfind("fusefat ", 0) == 0 && line.find(image) != std::string::npos) {
            drivers.push_back(pid_t(std::stoi(name)));
        }
    }
    return drivers;
}

TEST_F(FatImageDisk, AServerThatStopsUnmountsItsImageCleanlyAndLeavesNoDriver) {
    ASSERT_TRUE(StartServer({"--no-install", "--disk-image", image->Path()}));
    ASSERT_TRUE(Mounted());
    EXPECT_EQ(DriversOf(image->Path()).size(), 1u);
    root.WriteFile("\\USBDisk\\FailList.lst", "index");
    StopServer();
    EXPECT_FALSE(Mounted());
    EXPECT_TRUE(DriversOf(image->Path()).empty()) << "fusefat outlived the head unit";
    std::string report;
    EXPECT_TRUE(image->Clean(report)) << report;
    EXPECT_EQ(image->Read("FailList.lst"), "index");
}

TEST_F(FatImageDisk, AReadOnlyImageIsAWriteProtectedStickAndKeepsEveryByte) {
    ASSERT_TRUE(StartServer({"--no-install", "--no-disk"}));
    const std::string before = image->Bytes();
    auto inserted = Control().UsbInsertImage(image->Path(), true);
    ASSERT_TRUE(inserted);
    ASSERT_TRUE(inserted->ok) << inserted->message;
    EXPECT_EQ(root.ReadFile("\\USBDisk\\Music\\Song.m4a"),
              std::vector<uint8_t>(song.begin(), song.end()));
    const int made = ::open((root.Host() + "/USBDisk/Temp.txt").c_str(), O_WRONLY | O_CREAT, 0644);
    EXPECT_LT(made, 0) << "a write-protected stick took a new file";
    ASSERT_TRUE(Control().UsbRemove()->ok);
    EXPECT_TRUE(image->Bytes() == before) << "a byte of the write-protected image changed";
}

TEST_F(FatImageDisk, WhatCannotBeMountedIsRefusedWithTheReasonNeverAFolderInstead) {
    ASSERT_TRUE(StartServer({"--no-install", "--no-disk"}));
    const std::string notFat = image->Folder() + "/song.m4a";
    std::ofstream(notFat) << std::string(4096, 'x');
    auto refused = Control().UsbInsertImage(notFat, false);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->ok);
    EXPECT_NE(refused->message.find("not a FAT16 or FAT32 image"), std::string::npos)
        << refused->message;
    EXPECT_FALSE(root.Exists("\\USBDisk"));
    auto pull = Control().UsbPull(0);
    ASSERT_TRUE(pull);
    EXPECT_FALSE(pull->ok) << "nothing to pull";
    StopServer();

    // A head unit that cannot mount at all says what is missing and does not start.
    const auto noTools = testing_support::MakeTempFolder("no-tools");
    auto refusing =
        headunit_testing::Spawn({HEADUNIT_PROGRAM, "serve", "--headless", "--no-install", "--root",
                                 root.Host(), "--runtime", runtime, "--disk-image", image->Path()},
                                runtime + "/refused.out", {"PATH=" + noTools.Path()});
    ASSERT_TRUE(refusing);
    EXPECT_EQ(headunit_testing::WaitExit(*refusing), 1);
    const std::string said = headunit_testing::ReadText(runtime + "/refused.out");
    EXPECT_NE(said.find("fusefat is not installed"), std::string::npos) << said;
    EXPECT_FALSE(root.Exists("\\USBDisk"));
}

} // namespace
