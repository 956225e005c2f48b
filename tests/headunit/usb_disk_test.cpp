// The USB disk: a copy of a folder appears as \USBDisk and goes again, each announced to Corvina's
// window; the demo disk; a removed disk comes back as it went; a disk the root had before is set
// aside, never deleted.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "headunit_fixture.h"

namespace {

using headunit_testing::HeadUnitTest;
namespace fs = std::filesystem;

class UsbDisk : public HeadUnitTest {
protected:
    // WM_USB_GET_MODE's number as a Corvina window of a client learnt it.
    std::string StartCorvina(headunit_testing::Process*& corvina) {
        // The started client is handed back through the reference so the test can wait on its
        // later lines.
        corvina = &StartClient("register WM_USB_GET_MODE; window CORVINA 0 0 800 480 000000; loop");
        if (!WaitForLine(*corvina, "looping")) {
            return "";
        }
        auto line = LineStartingWith(*corvina, "register WM_USB_GET_MODE = ");
        // The number is whatever follows the last space of the register line; without that line
        // the result is empty, which callers treat as failure.
        return line ? line->substr(line->rfind(' ') + 1) : "";
    }
};

TEST_F(UsbDisk, InsertCopiesTheFolderAndRemoveTakesItAwayAnnouncingBoth) {
    ASSERT_TRUE(StartServer({"--no-install", "--no-disk"}));
    headunit_testing::Process* corvina = nullptr;
    const std::string number = StartCorvina(corvina);
    ASSERT_FALSE(number.empty());

    // Without a folder and with no disk removed before: the demo disk.
    auto demo = Control().UsbInsert("");
    ASSERT_TRUE(demo);
    EXPECT_TRUE(demo->ok) << demo->message;
    // These three paths identify the demo disk; the folder's copy later must hold none of them.
    EXPECT_TRUE(root.Exists("\\USBDisk\\Music\\Road Trip\\03 Coastline.m4a"));
    EXPECT_TRUE(root.Exists("\\USBDisk\\Photos\\Holiday\\Beach.jpg"));
    EXPECT_TRUE(root.Exists("\\USBDisk\\Video\\Clips\\Sunrise.mp4"));
    ASSERT_TRUE(Control().UsbRemove()->ok);

    const fs::path source = fs::path(runtime) / "stick";
    fs::create_directories(source / "Music");
    std::ofstream(source / "Music" / "a.mp3") << "tune";
    // A link pointing outside the folder, which the copy must skip rather than follow.
    fs::create_symlink("/etc/passwd", source / "Music" / "outside.mp3");

    auto inserted = Control().UsbInsert(source.string());
    ASSERT_TRUE(inserted);
    EXPECT_TRUE(inserted->ok) << inserted->message;
    EXPECT_TRUE(root.Exists("\\USBDisk\\Music\\a.mp3"));
    EXPECT_FALSE(root.Exists("\\USBDisk\\Music\\outside.mp3")) << "links are left out of the copy";
    // Insertion is announced to the Corvina window with the registered message, wParam 1 and
    // lParam 1; removal later with 0 and 0.
    EXPECT_TRUE(WaitForLine(*corvina, "got " + number + " w=1 l=1"));
    EXPECT_FALSE(root.Exists("\\USBDisk\\Photos")) << "the folder's copy, not the demo disk";

    auto again = Control().UsbInsert(source.string());
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->ok) << "one disk at a time";

    auto removed = Control().UsbRemove();
    ASSERT_TRUE(removed);
    EXPECT_TRUE(removed->ok) << removed->message;
    EXPECT_FALSE(root.Exists("\\USBDisk"));
    EXPECT_TRUE(WaitForLine(*corvina, "got " + number + " w=0 l=0"));
    EXPECT_TRUE(fs::exists(source / "Music" / "a.mp3")) << "the user's folder is untouched";

    // A remove with no disk in fails rather than doing nothing successfully.
    auto nothing = Control().UsbRemove();
    ASSERT_TRUE(nothing);
    EXPECT_FALSE(nothing->ok);
}

TEST_F(UsbDisk, ARemovedDiskComesBackAsItWent) {
    ASSERT_TRUE(StartServer({"--no-install", "--no-disk"}));
    const fs::path source = fs::path(runtime) / "stick";
    fs::create_directories(source / "Music");
    std::ofstream(source / "Music" / "a.mp3") << "tune";
    ASSERT_TRUE(Control().UsbInsert(source.string())->ok);

    // What the programs write between the inserts stays on the disk, and only there.
    const char* written[] = {"\\USBDisk\\FailList.lst", "\\USBDisk\\Music\\Fail.lst"};
    // Each pass writes one file, removes the disk and brings it back, so the first file also
    // survives the second pass's round trip.
    for (const char* file : written) {
        root.WriteFile(file, std::string("written on ") + file);
        auto removed = Control().UsbRemove();
        ASSERT_TRUE(removed && removed->ok) << (removed ? removed->message : "");
        EXPECT_FALSE(root.Exists("\\USBDisk"));
        // An empty folder now brings back the disk removed before, as the message and the missing
        // Photos folder show.
        auto back = Control().UsbInsert("");
        ASSERT_TRUE(back && back->ok) << (back ? back->message : "");
        EXPECT_TRUE(back->message.starts_with("inserted the disk removed before")) << back->message;
        EXPECT_TRUE(root.Exists("\\USBDisk\\Music\\a.mp3"));
        EXPECT_FALSE(root.Exists("\\USBDisk\\Photos")) << "not the demo disk";
    }
    // Both files are read only after both rounds, so each must have lived through every later
    // remove and insert.
    for (const char* file : written) {
        const auto text = root.ReadFile(file);
        ASSERT_TRUE(text) << file;
        EXPECT_EQ(std::string(text->begin(), text->end()), std::string("written on ") + file);
    }
    EXPECT_FALSE(fs::exists(source / "FailList.lst")) << "the user's folder is untouched";
}

TEST_F(UsbDisk, TheRootsOwnDiskIsSetAsideNeverDeleted) {
    // Written before the server starts, so the disk in place at start is the user's own.
    root.WriteFile("\\USBDisk\\Mine\\song.mp3", "mine");
    ASSERT_TRUE(StartServer());

    auto removed = Control().UsbRemove();
    ASSERT_TRUE(removed);
    EXPECT_TRUE(removed->ok) << removed->message;
    EXPECT_FALSE(root.Exists("\\USBDisk"));

    auto refused = Control().UsbInsert(root.Host());
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->ok) << "a disk folder that holds the root would copy itself";
    // An empty insert returns the set-aside user disk with its content as it was.
    auto back = Control().UsbInsert("");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->ok) << back->message;
    const auto song = root.ReadFile("\\USBDisk\\Mine\\song.mp3");
    ASSERT_TRUE(song);
    EXPECT_EQ(std::string(song->begin(), song->end()), "mine");

    // Removed again, then a copy inserted and removed: the copy takes the place of the disk
    // removed before, and the user's disk moves on instead of going.
    ASSERT_TRUE(Control().UsbRemove()->ok);
    const fs::path source = fs::path(runtime) / "stick";
    fs::create_directories(source);
    std::ofstream(source / "copy.mp3") << "copy";
    ASSERT_TRUE(Control().UsbInsert(source.string())->ok);
    auto second = Control().UsbRemove();
    ASSERT_TRUE(second && second->ok);
    // At this remove the user's disk is still set aside, so it moves to .USBDisk-removed-1 and the
    // copy becomes the disk to bring back; the message names the new place.
    EXPECT_NE(second->message.find(".USBDisk-removed-1"), std::string::npos) << second->message;
    EXPECT_TRUE(fs::exists(fs::path(root.Host()) / ".USBDisk-removed-1" / "Mine" / "song.mp3"));
    ASSERT_TRUE(Control().UsbInsert("")->ok);
    EXPECT_TRUE(root.Exists("\\USBDisk\\copy.mp3")) << "the disk removed last comes back";
}

// A folder unpacked from an archive made elsewhere can hold names a FAT disk cannot: copied, a
// name with a backslash would read on the device as a path into another folder, or out of it.
TEST_F(UsbDisk, NamesTheDeviceCannotHoldAreLeftOutAndNamedOnStandardError) {
    const fs::path source = fs::path(runtime) / "unpacked";
    fs::create_directories(source / "Music" / "odd:folder");
    std::ofstream(source / "Music" / "a.mp3") << "tune";
    // A backslash inside one file name, an ordinary character on the host.
    std::ofstream(source / "Music" / "dir\\song.mp3") << "x";
    // One name that, read with backslashes as separators, climbs out of the disk.
    std::ofstream(source / "x\\..\\..\\Windows\\secret.mp3") << "x";
    std::ofstream(source / "Music" / "odd:folder" / "b.mp3") << "x";
    // Names as printed, with slashes between host folders; the colon folder is named itself rather
    // than the file inside it.
    const std::vector<std::string> named = {"Music/dir\\song.mp3", "x\\..\\..\\Windows\\secret.mp3",
                                            "Music/odd:folder"};
    // Checks the disk and one output together, so the server's start and the usb insert command
    // are held to the same result.
    const auto expectCopy = [&](const std::string& output) {
        const fs::path disk = root.HostOf("\\USBDisk");
        std::set<std::string> copied;
        for (const auto& entry : fs::recursive_directory_iterator(disk)) {
            copied.insert(fs::relative(entry.path(), disk).string());
        }
        // Everything else, the colon folder and its file included, is missing from the copy.
        EXPECT_EQ(copied, (std::set<std::string>{"Music", "Music/a.mp3"}));
        for (const std::string& name : named) {
            EXPECT_NE(output.find("left out " + name + ": not a name the device can hold"),
                      std::string::npos)
                << output;
        }
    };

    // --disk inserts the folder at start, so the left-out names appear in the server's own output.
    ASSERT_TRUE(StartServer({"--no-install", "--disk", source.string()}));
    expectCopy(headunit_testing::ReadText(server->output));
    // Removed first, since a second insert while a disk is in is refused.
    ASSERT_TRUE(Control().UsbRemove());

    const std::string output = runtime + "/insert.out";
    auto command =
        headunit_testing::Spawn({HEADUNIT_PROGRAM, "usb", "insert", source.string()}, output);
    ASSERT_TRUE(command);
    // The command exits 0 although names were left out, and prints them to its own output.
    EXPECT_EQ(headunit_testing::WaitExit(*command), 0);
    expectCopy(headunit_testing::ReadText(output));
}

TEST_F(UsbDisk, TooDeepFoldersAndOddNamesAreLeftOutNamedEscapedAndTheRestInserted) {
    const fs::path source = fs::path(runtime) / "stick";
    fs::create_directories(source / "Music");
    std::ofstream(source / "Music" / "a.mp3") << "tune";
    // A line feed is byte 0x0a, hence the escaped form expected below.
    std::ofstream(source / "bad\nname.mp3") << "x";
    fs::path deep = source / "deep";
    // 300 nested levels, far past the 64 that the copy keeps.
    for (int level = 0; level < 300; ++level) {
        deep /= "d";
    }
    fs::create_directories(deep);
    // A file directly under deep, well within the limit, which must still be copied.
    std::ofstream(source / "deep" / "top.mp3") << "x";

    ASSERT_TRUE(StartServer({"--no-install", "--disk", source.string()}))
        << "a disk too deep in places is inserted, not refused whole";
    EXPECT_TRUE(root.Exists("\\USBDisk\\Music\\a.mp3"));
    EXPECT_TRUE(root.Exists("\\USBDisk\\deep\\top.mp3"));
    std::string tooDeep = "deep";
    // The named path has 65 components, deep followed by 64 d's, one past the limit of 64.
    for (int level = 0; level < 64; ++level) {
        tooDeep += "/d";
    }
    const std::string output = headunit_testing::ReadText(server->output);
    EXPECT_NE(output.find("left out " + tooDeep + ": folders nested deeper than 64"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("left out bad\\x0aname.mp3: not a name the device can hold"),
              std::string::npos)
        << "a line feed in a name is printed escaped: " << output;
    EXPECT_EQ(output.find("\nname.mp3"), std::string::npos) << "never raw";
}

TEST_F(UsbDisk, AFolderIsCopiedOffTheServersThreadWithinItsBoundAndSparseFilesStaySparse) {
    ASSERT_TRUE(StartServer({"--no-install", "--no-disk"}));
    const fs::path source = fs::path(runtime) / "stick";
    fs::create_directories(source / "many");
    // Thirty thousand empty files give the copy many entries to walk.
    for (int i = 0; i < 30000; ++i) {
        std::ofstream(source / "many" / (std::to_string(i) + ".mp3"));
    }
    constexpr off_t kGiB = off_t(1) << 30;
    { std::ofstream(source / "big.bin"); }
    // resize_file extends the empty file without writing data, so it takes almost no blocks where
    // the file system supports holes.
    fs::resize_file(source / "big.bin", uintmax_t(kGiB)); // a hole of a gigabyte

    std::optional<headunit::ControlStatus> inserted;
    // The insert runs on its own thread with its own control connection, because it waits until
    // the copy ends.
    std::thread inserter([&] {
        std::string error;
        auto control = headunit::ControlClient::Connect(socket, error);
        inserted = control ? control->UsbInsert(source.string()) : std::nullopt;
    });
    // While the copy runs, the server answers others.
    const bool copying = headunit_testing::WaitUntil(
        [&] { return fs::exists(fs::path(root.Host()) / ".USBDisk-incoming"); });
    // Asked while the incoming folder exists, that is, during the copy; a reply shows the server's
    // thread is still answering.
    const auto rows = Control().Windows();
    // Sampled before the join: the copy is built in .USBDisk-incoming, so USBDisk must not exist
    // yet.
    const bool diskThen = root.Exists("\\USBDisk");
    inserter.join();
    EXPECT_TRUE(copying);
    EXPECT_TRUE(rows);
    EXPECT_FALSE(diskThen) << "answered before the copy was in place";
    ASSERT_TRUE(inserted);
    EXPECT_TRUE(inserted->ok) << inserted->message;
    struct stat copied {};
    ASSERT_EQ(stat(root.HostOf("\\USBDisk\\big.bin").c_str(), &copied), 0);
    EXPECT_EQ(copied.st_size, kGiB);
    // st_blocks counts 512-byte units; less than 1 MiB allocated for a 1 GiB size means the copy
    // kept the hole.
    EXPECT_LT(off_t(copied.st_blocks) * 512, off_t(1) << 20) << "the hole stays a hole";
    ASSERT_TRUE(Control().UsbRemove()->ok);

    // A folder beyond the bound is refused, named.
    fs::resize_file(source / "big.bin", uintmax_t(5 * kGiB));
    // 5 GiB of apparent size exceeds the 4 GiB bound although the file is still a hole, so the
    // bound counts file sizes, not blocks.
    auto refused = Control().UsbInsert(source.string());
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->ok);
    EXPECT_EQ(refused->message, "cannot copy " + source.string() + ": more than 4 GiB of files");
    EXPECT_FALSE(root.Exists("\\USBDisk"));
}

} // namespace
