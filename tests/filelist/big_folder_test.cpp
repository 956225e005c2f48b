// A folder as big as a whole collection's stick gives one: 20,000 songs and a fail list at its
// bound of 65,536 records, of which 1,000 name songs of the folder. Opening it greys exactly those
// songs, and a tap hands off a playlist of every other song, in display order, byte for byte.
// Not timed: the benchmarks in bench/big_stick measure the cost.
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "corvina/media/media_paths.h"
#include "file_list_fixture.h"

namespace filelist_test {
namespace {

constexpr int kSongs = 20000;
constexpr int kFailRecords = 65536; // the fail list's own bound
constexpr int kFailedEvery = 20;    // every 20th song failed: 1,000 of them

// Words of the names, as host (UTF-8) and device (UTF-16) text; some beyond ASCII.
const std::pair<const char*, const char16_t*> kWords[] = {
    {"night", u"night"},       {"Drive", u"Drive"}, {"Café", u"Café"},       {"road", u"road"},
    {"Ölfarben", u"Ölfarben"}, {"Ночь", u"Ночь"},   {"Harbour", u"Harbour"}, {"lights", u"lights"},
};

struct Song {
    std::string host;    // the name as the host's file system has it
    std::u16string path; // \USBDisk\Full\name
};

// Songs "00000 ...", so that display order is their number; names of 16 to about 60 units.
std::vector<Song> Songs() {
    std::vector<Song> songs;
    songs.reserve(kSongs);
    const char* extensions[] = {"mp3", "flac", "m4a", "wma"};
    for (int i = 0; i < kSongs; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%05d", i);
        Song song{number, u"\\USBDisk\\Full\\"};
        song.path.append(number, number + 5);
        for (int w = 0; w <= i % 7; ++w) {
            const auto& word = kWords[(i / 7 + w * 3) % std::size(kWords)];
            song.host += std::string(" ") + word.first;
            song.path += u" " + std::u16string(word.second);
        }
        const std::string extension = extensions[i % std::size(extensions)];
        song.host += "." + extension;
        song.path += u"." + std::u16string(extension.begin(), extension.end());
        songs.push_back(std::move(song));
    }
    return songs;
}

// Only a to z: the fail list matches in any letter case.
std::u16string AsciiUpper(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'a' && c <= u'z') {
            c = char16_t(c - u'a' + u'A');
        }
    }
    return text;
}

// The fail list: every 20th song (every 100th in capitals, the first 20 of them twice) and, up to
// its bound, songs that are gone from the folder; shuffled, so that no order helps a lookup.
std::vector<uint8_t> FailList(const std::vector<Song>& songs) {
    std::vector<std::u16string> records;
    for (int i = 0; i < kSongs; i += kFailedEvery) {
        records.push_back(i % 100 == 0 ? AsciiUpper(songs[i].path) : songs[i].path);
    }
    for (int i = 0; i < 20; ++i) {
        records.push_back(records[i]);
    }
    for (int gone = kSongs; int(records.size()) < kFailRecords; ++gone) {
        // Beside the folder's names: a song of it under another number or another type.
        const std::u16string& beside = songs[gone % kSongs].path;
        records.push_back(gone % 2 == 0 ? std::u16string(beside).insert(14, u"9")
                                        : beside + u".old");
    }
    std::mt19937 random(21);
    for (size_t i = records.size() - 1; i > 0; --i) {
        std::swap(records[i], records[random() % (i + 1)]);
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(records.size() * PATH_RECORD_BYTES);
    for (const std::u16string& record : records) {
        const auto one = testing_support::PathRecordBytes(record);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

class BigFolderTest : public FileListTest {};

TEST_F(BigFolderTest, AFullFailListGreysItsSongsAndATapHandsOffEveryOtherSongInOrder) {
    const std::vector<Song> songs = Songs();
    root.MakeDir("\\USBDisk\\Full");
    const std::string folder = root.HostOf("\\USBDisk\\Full");
    for (const Song& song : songs) {
        std::ofstream(folder + "/" + song.host).put('x');
    }
    root.WriteFile("\\USBDisk\\Full\\Fail.lst", FailList(songs));
    Open();
    TapRow(0); // the folder's row
    MediaFolder* model = list->current;
    ASSERT_TRUE(PathEquals(model->folder, u"\\USBDisk\\Full"));
    ASSERT_EQ(model->entries.count, kSongs);

    std::vector<int> failed;
    for (int i = 0; i < kSongs; ++i) {
        ASSERT_EQ(EntryPath(i), songs[i].path) << "display order at " << i;
        if (model->EntryAt(i)->failed) {
            failed.push_back(i);
        }
    }
    std::vector<int> expected;
    for (int i = 0; i < kSongs; i += kFailedEvery) {
        expected.push_back(i);
    }
    EXPECT_EQ(failed, expected);

    // The page from song 19,980: its first row greyed, the others not.
    model->top = kSongs - kFailedEvery;
    list->Refresh();
    for (int slot = 0; slot < FILE_ROW_COUNT; ++slot) {
        EXPECT_EQ(Row(slot)->state == Disabled, slot == 0) << "row " << slot;
    }

    TapRow(2);
    const int tapped = kSongs - kFailedEvery + 2;
    ASSERT_EQ(audioPlayer->Received().size(), 1u);
    EXPECT_EQ(audioPlayer->Received()[0].path, songs[tapped].path);
    std::vector<uint8_t> playlist;
    for (int i = 0; i < kSongs; ++i) {
        if (i % kFailedEvery != 0) {
            const auto record = testing_support::PathRecordBytes(songs[i].path);
            playlist.insert(playlist.end(), record.begin(), record.end());
        }
    }
    const auto written = root.ReadFile("\\Windows\\PlayList.lst");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->size(), size_t(kSongs - kSongs / kFailedEvery) * PATH_RECORD_BYTES);
    EXPECT_TRUE(*written == playlist) << "the playlist's bytes differ";
}

} // namespace
} // namespace filelist_test
