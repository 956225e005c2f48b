// The demo disk as the programs meet it: Corvina's media library lists what a person browses (pages
// that turn, a folder two levels down, names beyond ASCII, the track no player can play, no fail
// list left from anywhere), and Veltrix reads each track's own tags and cover.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "corvina/media/media_folder.h"
#include "headunit/server/demo_disk.h"
#include "platform/unicode.h"
#include "veltrix_harness.h"

namespace {

namespace fs = std::filesystem;

// The names a model lists in its folder, in order (folders end in '\').
std::vector<std::string> Listed(const MediaFolder& model) {
    std::vector<std::string> names;
    for (int i = 0; i < model.entries.count; ++i) {
        const MediaEntry* entry = model.EntryAt(i);
        const std::u16string path = entry->path;
        std::string name = platform::Utf16ToUtf8(path.substr(path.rfind(u'\\') + 1));
        names.push_back(entry->isFile ? name : name + "\\");
    }
    return names;
}

TEST(DemoDisk, CorvinasLibraryListsFoldersWorthBrowsing) {
    testing_support::TempDeviceRoot root;
    ASSERT_TRUE(headunit::MakeDemoDisk(root.HostOf("\\USBDisk")));

    struct Case {
        int kind;
        const char16_t* folder;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {KIND_INDEX_AUDIO, u"\\USBDisk", {"Music\\", "Photos\\", "Video\\"}},
        {KIND_INDEX_AUDIO,
         u"\\USBDisk\\Music",
         {"Café Nocturne\\", "Concerts\\", "Road Trip\\", "Singles\\"}},
        {KIND_INDEX_AUDIO,
         u"\\USBDisk\\Music\\Road Trip",
         {"01 Open Road.m4a", "02 Night Drive.m4a", "03 Coastline.m4a", "04 Tunnel Lights.m4a",
          "05 Scratched Track.m4a", "06 Desert Wind.m4a", "07 Rest Stop.m4a",
          "08 Mountain Pass.m4a", "09 Homeward.m4a"}},
        {KIND_INDEX_AUDIO,
         u"\\USBDisk\\Music\\Café Nocturne",
         {"Après minuit.m4a", "Ölfarben.m4a", "Ночной город.m4a"}},
        {KIND_INDEX_AUDIO,
         u"\\USBDisk\\Music\\Concerts\\Live at the Harbour",
         {"Encore.m4a", "Harbour Lights (live).m4a"}},
        {KIND_INDEX_AUDIO,
         u"\\USBDisk\\Music\\Singles",
         {"A Very Long Song Title That Does Not Fit In Its Row.m4a", "Overture.mp3"}},
        {KIND_INDEX_VIDEO, u"\\USBDisk\\Video\\Clips", {"City Lights.avi", "Sunrise.mp4"}},
        {KIND_INDEX_VIDEO, u"\\USBDisk\\Video\\Trailers", {"Teaser.mkv"}},
        {KIND_INDEX_PHOTO, u"\\USBDisk\\Photos", {"Holiday\\", "Sunset.bmp"}},
        {KIND_INDEX_PHOTO,
         u"\\USBDisk\\Photos\\Holiday",
         {"Beach.jpg", "Gradient.bmp", "Harbour.png"}},
    };
    for (const Case& c : cases) {
        MediaFolder model(u"\\USBDisk", c.kind, 6);
        ASSERT_TRUE(model.OpenFolder(c.folder, FALSE)) << platform::Utf16ToUtf8(c.folder);
        EXPECT_EQ(Listed(model), c.names) << platform::Utf16ToUtf8(c.folder);
        for (int i = 0; i < model.entries.count; ++i) {
            EXPECT_EQ(model.EntryAt(i)->failed, 0);
        }
    }
    // The one track a player cannot play, and a start without fail lists.
    EXPECT_EQ(root.ReadFile("\\USBDisk\\Music\\Road Trip\\05 Scratched Track.m4a")->size(), 0u);
    for (const auto& file : fs::recursive_directory_iterator(root.HostOf("\\USBDisk"))) {
        EXPECT_NE(file.path().filename(), "Fail.lst");
        EXPECT_NE(file.path().filename(), "FailList.lst");
    }
}

TEST(DemoDisk, EveryTrackCarriesItsOwnTitleAndItsAlbumsCover) {
    std::vector<std::pair<std::string, std::string>> tracks; // name, bytes
    for (const headunit::EmbeddedFile& file : headunit::DemoMedia()) {
        const std::string name = file.name;
        if (name.ends_with(".m4a") && !file.bytes.empty()) {
            tracks.emplace_back(name, std::string(file.bytes.begin(), file.bytes.end()));
        }
    }
    ASSERT_EQ(tracks.size(), 14u);
    for (const auto& [name, bytes] : tracks) {
        veltrix_test::VeltrixHarness veltrix;
        ASSERT_EQ(veltrix.Run(bytes), 0) << name;
        // The file's name without its folder, track number and extension.
        std::string title = name.substr(name.rfind('/') + 1);
        title = title.substr(0, title.size() - 4);
        if (title.size() > 3 && std::isdigit(static_cast<unsigned char>(title[0])) &&
            title[2] == ' ') {
            title = title.substr(3);
        }
        const std::string tags = veltrix.TagsFile();
        EXPECT_TRUE(tags.starts_with("[M4A]\ntitle=" + title + "\nartist="))
            << name << ": " << tags;
        const bool single = name.starts_with("Music/Singles/");
        EXPECT_EQ(veltrix.Root().Exists("\\Temp\\test.jpg"), !single) << name;
    }
}

} // namespace
