// The road of a typical request, with every program a real process on a headless head unit: the
// audio button starts the audio player and shows the list through which it shows; a tap on a file
// writes the playlist and hands the file to the player, which reports back, runs Veltrix and
// shows the title; the player's end of a folder plays the next folder's first file.
#include <gtest/gtest.h>

#include "corvina_fixture.h"
#include "platform/unicode.h"
#include "shared/headunit_interface.h"

namespace endtoend {
namespace {

using headunit_testing::WaitUntil;

// The audio player's view as its stand-in paints it: the background, and the line of the title
// right of the cover.
const platform::Pixel kPlayerBackground = platform::MakePixel(24, 42, 86);
constexpr int kTitleLeft = 577, kTitleTop = 132, kTitleRight = 722, kTitleBottom = 151;

std::string Utf16File(const std::optional<std::vector<uint8_t>>& bytes) {
    std::u16string units;
    for (size_t i = 0; bytes && i + 1 < bytes->size(); i += 2) {
        units.push_back(char16_t((*bytes)[i] | ((*bytes)[i + 1] << 8)));
    }
    return platform::Utf16ToUtf8(units);
}

class TypicalRequest : public CorvinaTest {};

TEST_F(TypicalRequest, FromTheAudioButtonToTheTitleOnTheScreen) {
    StartCorvina();
    const auto start = Settled();
    ASSERT_TRUE(start);

    // The audio button: the player with "small", the audio source, the list with the opening.
    const auto list = TapAndSettle(kAudioButton);
    ASSERT_TRUE(list);
    EXPECT_TRUE(WaitForLog("LUMBRA", "start command line \"small\""));
    EXPECT_TRUE(WaitForMcu("set 1110 [05 00 00 00 07 00 00 00] parameter 5 = 7 0 0 0"));
    EXPECT_GT(Differing(*start, *list, 160, 84, 489, 437), 20000) << "no list";
    const auto corvina = WindowOfClass(u"CORVINA");
    ASSERT_TRUE(corvina);
    EXPECT_TRUE(corvina->shaped);
    EXPECT_TRUE(WaitForPixel(600, 150, kPlayerBackground & 0xFFFFFF))
        << "the player does not show through";

    // Music, Road Trip, and its third track.
    ASSERT_TRUE(TapAndSettle(Row(0)));
    ASSERT_TRUE(TapAndSettle(Row(2)));
    Tap(Row(2));
    const std::string folder = "\\USBDisk\\Music\\Road Trip\\";
    const std::string coastline = folder + "03 Coastline.m4a";
    EXPECT_TRUE(WaitForLog("LUMBRA", "received WM_COPYDATA wParam=0 code=10024 bytes=520 path=\"" +
                                         coastline + "\""));
    // The playlist: every file of the folder in the list's order, one 520-byte record each.
    std::vector<std::u16string> expected;
    for (const char* name : {"01 Open Road", "02 Night Drive", "03 Coastline", "04 Tunnel Lights",
                             "05 Scratched Track", "06 Desert Wind", "07 Rest Stop",
                             "08 Mountain Pass", "09 Homeward"}) {
        expected.push_back(platform::Utf8ToUtf16(folder + name + ".m4a"));
    }
    EXPECT_EQ(root.ReadFile("\\Windows\\PlayList.lst")->size(),
              expected.size() * PATH_RECORD_BYTES);
    EXPECT_EQ(PathRecords("\\Windows\\PlayList.lst"), expected);

    // Its report reached Corvina, which took it; Veltrix ran and wrote the tags; the player shows
    // the title.
    EXPECT_TRUE(WaitForLog("LUMBRA", "sent WM_COPYDATA code=10025 wParam=0 path=\"" + coastline +
                                         "\" result=1"));
    EXPECT_TRUE(
        WaitForLog("LUMBRA", "started \"\\Programs\\Veltrix.exe\" with \"" + coastline + "\""));
    EXPECT_TRUE(WaitForLog("LUMBRA", "tags title=\"Coastline\" artist=\"The Long Roads\""));
    EXPECT_EQ(Utf16File(root.ReadFile("\\Windows\\m4a.ini")),
              "[M4A]\ntitle=Coastline\nartist=The Long Roads\nalbum=Road Trip\nyear=2021\n");
    std::optional<platform::Surface> coastlineShown;
    ASSERT_TRUE(WaitUntil([&] {
        coastlineShown = Control().Screenshot();
        return coastlineShown && Ink(*coastlineShown, kTitleLeft, kTitleTop, kTitleRight,
                                     kTitleBottom, kPlayerBackground) > 60;
    })) << "no title on the screen";

    // Another track, another title in the same place.
    Tap(Row(1));
    EXPECT_TRUE(WaitForLog("LUMBRA", "tags title=\"Night Drive\""));
    EXPECT_TRUE(WaitUntil([&] {
        const auto now = Control().Screenshot();
        return now &&
               Ink(*now, kTitleLeft, kTitleTop, kTitleRight, kTitleBottom, kPlayerBackground) >
                   60 &&
               Differing(*now, *coastlineShown, kTitleLeft, kTitleTop, kTitleRight, kTitleBottom) >
                   60;
    })) << "the title did not change";
}

TEST_F(TypicalRequest, ThePlayersEndOfAFolderPlaysTheNextFoldersFirstFile) {
    StartCorvina("700");
    ASSERT_TRUE(TapAndSettle(kAudioButton));
    ASSERT_TRUE(TapAndSettle(Row(0))); // Music
    ASSERT_TRUE(TapAndSettle(Row(0))); // Café Nocturne: Après minuit, Ölfarben, Ночной город
    Tap(Row(2));
    const std::string last = "\\USBDisk\\Music\\Café Nocturne\\Ночной город.m4a";
    EXPECT_TRUE(WaitForLog("LUMBRA", "playing \"" + last + "\" at 3 of 3"));
    EXPECT_TRUE(WaitForLog("LUMBRA", "posted WM_PLAY_NEXT_FOLDER"));
    // Concerts holds no file, only the folder two levels below Music: its first file is next, with
    // its own folder as the playlist.
    const std::string encore = "\\USBDisk\\Music\\Concerts\\Live at the Harbour\\Encore.m4a";
    EXPECT_TRUE(WaitForLog("LUMBRA", "received WM_COPYDATA wParam=2 code=10024 bytes=520 path=\"" +
                                         encore + "\""));
    EXPECT_TRUE(WaitForLog("LUMBRA", "playing \"" + encore + "\" at 1 of 2"));
}

} // namespace
} // namespace endtoend
