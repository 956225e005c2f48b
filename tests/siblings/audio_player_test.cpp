// The audio player's stand-in: starting Veltrix for an .m4a file, and the tag view it shows on
// WM_TAGS_READY from \Windows\m4a.ini and the cover picture.
#include "sibling_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "headunit/siblings/audio_player.h"
#include "platform/program.h"
#include "scoped_env.h"
#include "shared/headunit_interface.h"
#include "shared/profile.h"
#include "wait_until.h"

namespace siblings_test {
namespace {

using siblings::AudioPlayer;

// Each file's playing time in ms. Pumping this much time moves the player from one playlist entry
// to the next, which the test that starts Veltrix relies on.
constexpr DWORD kDuration = 1000;
// Veltrix is a process of its own, and a slow one under the sanitizers.
constexpr int kVeltrixPatienceMs = 60000;

// Reads a host file whole, as bytes. It is used to copy fixture files from the host into the
// device root.
std::string HostFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// HEADUNIT_MODULE, the running program's device path, for one test.
struct ModulePath : testing_support::ScopedEnv {
    // One is constructed for each case, so the TagExtractorPath call in that case reads the device
    // path given here.
    explicit ModulePath(const char* devicePath)
        : ScopedEnv(platform::kModuleVariable, devicePath) {}
};

class AudioPlayerTest : public SiblingTest {
protected:
    // The playlist puts plain.mp3 first and song.m4a second, so a player handed plain.mp3 reaches
    // the .m4a after one duration. \Temp is where the cover pictures are placed.
    void SetUp() override {
        SiblingTest::SetUp();
        root.WriteFile("\\USBDisk\\Music\\song.m4a",
                       HostFileBytes(VeltrixFixture("ffmpeg_tags.m4a")));
        root.WriteFile("\\USBDisk\\Music\\plain.mp3", "sound");
        WritePlaylist({u"\\USBDisk\\Music\\plain.mp3", u"\\USBDisk\\Music\\song.m4a"});
        root.MakeDir("\\Temp");
    }

    // Ink: pixels of a box of the screen that differ from the view's background.
    static int InkIn(const platform::Surface& screen, int left, int top, int right, int bottom) {
        // Counts the pixels in the half-open box [left,right) x [top,bottom) whose colour is not
        // exactly kBackground. A box the view has not drawn on gives 0.
        int ink = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                ink += screen.At(x, y) != kBackground ? 1 : 0;
            }
        }
        return ink;
    }

    static constexpr platform::Pixel kBackground = platform::MakePixel(24, 42, 86);
};

TEST_F(AudioPlayerTest, FindsTheTagExtractorBesideItself) {
    const struct {
        const char* module;
        std::u16string expected;
    } cases[] = {
        {"\\Programs\\Lumbra.exe", u"\\Programs\\Veltrix.exe"},
        {"\\Lumbra.exe", u"\\Veltrix.exe"},
    };
    // The extractor is looked for in the module's own folder: the folder part is kept and the file
    // name becomes Veltrix.exe, also when the module sits at the root.
    for (const auto& c : cases) {
        ModulePath module(c.module);
        EXPECT_EQ(siblings::TagExtractorPath(), c.expected) << c.module;
    }
    // Only a ".m4a" ending counts, in either letter case. A name that is just "m4a" without a dot
    // does not count, and neither does the empty path.
    for (const auto& [path, m4a] : std::vector<std::pair<std::u16string, bool>>{{u"\\a.m4a", true},
                                                                                {u"\\A.M4A", true},
                                                                                {u"\\a.mp3", false},
                                                                                {u"\\m4a", false},
                                                                                {u"", false}}) {
        EXPECT_EQ(siblings::IsM4aFile(path), m4a);
    }
}

TEST_F(AudioPlayerTest, StartsVeltrixForAnM4aFileOnly) {
    namespace stdfs = std::filesystem;
    // The real Veltrix program is copied to where TagExtractorPath will look, given the module
    // path set two lines below.
    root.MakeDir("\\Programs");
    stdfs::copy_file(VELTRIX_PROGRAM, root.HostOf("\\Programs\\Veltrix.exe"));
    ModulePath module("\\Programs\\Lumbra.exe");
    FakeCorvina corvina;
    AudioPlayer player(u"small", kDuration);
    ASSERT_NE(player.Create(), nullptr);

    SendPlayFile(player.Handle(), u"\\USBDisk\\Music\\plain.mp3");
    Pump(0);
    // A .mp3 starts no extractor, so nothing is logged as started.
    EXPECT_FALSE(LogHas("LUMBRA", "started"));
    Pump(kDuration); // steps to the .m4a file
    EXPECT_TRUE(LogHas("LUMBRA",
                       "started \"\\Programs\\Veltrix.exe\" with \"\\USBDisk\\Music\\song.m4a\""));

    // Veltrix runs as its own process (alone, it cannot reach this process's window): wait until
    // it has written the last key of its profile file, then deliver its message as it would.
    const std::vector<uint8_t> lastKey = testing_support::Utf16Le(u"year=2009\n");
    // The test matches the UTF-16LE bytes of the year line rather than waiting for the file to
    // exist. This waits until the last key is written, so the tags read next are complete.
    const bool written = testing_support::WaitUntil(
        [&] {
            const auto bytes = root.ReadFile("\\Windows\\m4a.ini");
            return bytes && std::search(bytes->begin(), bytes->end(), lastKey.begin(),
                                        lastKey.end()) != bytes->end();
        },
        kVeltrixPatienceMs);
    ASSERT_TRUE(written) << "Veltrix wrote no tags";
    // The wParam and lParam of 0 are what the log line checked below expects.
    PostMessageW(player.Handle(), WM_TAGS_READY, 0, 0);
    Pump(0);
    // These values come from the profile that Veltrix wrote from ffmpeg_tags.m4a.
    EXPECT_EQ(player.Tags().title, u"Morning Tide");
    EXPECT_EQ(player.Tags().artist, u"Lena Hart");
    EXPECT_EQ(player.Tags().album, u"Harbour Songs");
    EXPECT_EQ(player.Tags().year, u"2009");
    EXPECT_TRUE(LogHas("LUMBRA", "received WM_TAGS_READY wParam=0 lParam=0"));
}

TEST_F(AudioPlayerTest, ShowsTagsAndCoverOnTagsReady) {
    const platform::Pixel red = platform::MakePixel(255, 0, 0);
    const platform::Pixel blue = platform::MakePixel(0, 0, 255);
    struct Case {
        const char* label;
        bool jpeg;
        bool png;
        std::optional<platform::Pixel> cover;
    };
    // When both pictures are present the jpeg is shown. When neither is, HasCover is false and the
    // screen under the square is unchanged.
    const Case cases[] = {
        {"jpeg", true, false, red},
        {"png", false, true, blue},
        {"both: the jpeg", true, true, red},
        {"none", false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        // Each case starts with no windows and no cover files, so nothing left from the previous
        // case can show.
        platform::ui::ResetWindows();
        std::filesystem::remove(root.HostOf("\\Temp\\test.jpg"));
        std::filesystem::remove(root.HostOf("\\Temp\\test.png"));
        if (c.jpeg) {
            root.WriteFile("\\Temp\\test.jpg", HostFileBytes(VeltrixFixture("cover.jpg")));
        }
        if (c.png) {
            root.WriteFile("\\Temp\\test.png", HostFileBytes(VeltrixFixture("cover.png")));
        }
        // The tags are written to the profile directly, without Veltrix. The umlauts check that
        // non-ASCII text comes through, and the empty album checks that an empty value is
        // accepted.
        WriteProfileString(TAGS_SECTION, TAGS_KEY_TITLE, u"Grüße", FILE_TAGS);
        WriteProfileString(TAGS_SECTION, TAGS_KEY_ARTIST, u"Jürgen", FILE_TAGS);
        WriteProfileString(TAGS_SECTION, TAGS_KEY_ALBUM, u"", FILE_TAGS);
        WriteProfileString(TAGS_SECTION, TAGS_KEY_YEAR, u"2009", FILE_TAGS);

        FakeCorvina corvina;
        AudioPlayer player(u"small", kDuration);
        ASSERT_NE(player.Create(), nullptr);
        SendPlayFile(player.Handle(), u"\\USBDisk\\Music\\plain.mp3");
        Pump(0);
        // The screen is read before the tags message so that the cover and ink checks can compare
        // against the view without tags.
        const auto before = platform::ui::ReadScreen();
        PostMessageW(player.Handle(), WM_TAGS_READY, 0, 0);
        Pump(0);
        const auto after = platform::ui::ReadScreen();

        EXPECT_EQ(player.Tags().title, u"Grüße") << c.label;
        EXPECT_EQ(player.Tags().year, u"2009") << c.label;
        EXPECT_EQ(player.HasCover(), c.cover.has_value()) << c.label;
        // The cover's square: x 495-571, y 132-208 on the screen.
        if (c.cover) {
            // (533,170) is the square's centre: (495+571)/2 and (132+208)/2. (497,134) lies two
            // pixels in from the top-left corner, which a 16-pixel picture reaches only once
            // scaled to the 76-pixel square.
            EXPECT_TRUE(Near(after.At(533, 170), *c.cover)) << c.label;
            EXPECT_TRUE(Near(after.At(497, 134), *c.cover)) << c.label; // scaled to fill the square
        } else {
            EXPECT_EQ(after.At(533, 170), before.At(533, 170)) << c.label;
        }
        // Title and artist lines right of the cover: empty before, written after.
        EXPECT_EQ(InkIn(before, 580, 133, 718, 170), 0) << c.label;
        // The title line is y 133-150 and the artist line is y 152-169. Each must have more than
        // 20 inked pixels, so a few stray pixels do not pass.
        EXPECT_GT(InkIn(after, 580, 133, 718, 151), 20) << c.label;
        EXPECT_GT(InkIn(after, 580, 152, 718, 170), 20) << c.label;
    }
}

} // namespace
} // namespace siblings_test
