// The path record of the play-file message and the playlist that holds such records.
#include <gtest/gtest.h>

#include "headunit/siblings/path_record.h"
#include "headunit/siblings/playlist.h"
#include "shared/headunit_interface.h"
#include "temp_device_root.h"

namespace siblings_test {
namespace {

using testing_support::PathRecordBytes;
using testing_support::TempDeviceRoot;

// Encodes count copies of one UTF-16 unit as little-endian bytes with no terminator; Units(u'q',
// 3) gives 6 bytes that decode to "qqq".
std::vector<uint8_t> Units(char16_t unit, size_t count) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i) {
        bytes.push_back(uint8_t(unit & 0xFF));
        bytes.push_back(uint8_t(unit >> 8));
    }
    return bytes;
}

TEST(PathRecord, DecodesTheTextAtTheStartOfARecord) {
    std::vector<uint8_t> oddTail = Units(u'a', 2);
    // The odd final byte is still read as a unit, so these 5 bytes give "aab".
    oddTail.push_back('b'); // a read that stopped inside a unit
    std::vector<uint8_t> noTerminator = Units(u'x', PATH_RECORD_UNITS); // 520 bytes, no zero unit
    std::vector<uint8_t> longer = Units(u'y', 300);                     // more than one record
    std::vector<uint8_t> afterZero = PathRecordBytes(u"\\A");
    // Bytes 4 and 5 are the terminator of \A; byte 10 lies in the padding after it, so decoding
    // must stop at the first zero unit.
    afterZero[10] = 'Z'; // bytes after the terminator are not text

    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        std::u16string text;
    };
    // A record's last unit is dropped when no zero unit comes before it, so both unterminated
    // cases give PATH_RECORD_UNITS - 1 units. Bytes past the first record are ignored.
    const Case cases[] = {
        {"whole record", PathRecordBytes(u"\\USBDisk\\Müsik\\a.mp3"), u"\\USBDisk\\Müsik\\a.mp3"},
        {"short record", Units(u'q', 3), u"qqq"},
        {"odd last byte", oddTail, u"aab"},
        {"no terminator", noTerminator, std::u16string(PATH_RECORD_UNITS - 1, u'x')},
        {"longer than a record", longer, std::u16string(PATH_RECORD_UNITS - 1, u'y')},
        {"text after the terminator", afterZero, u"\\A"},
        {"nothing", {}, u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(siblings::PathInRecord(c.bytes), c.text) << c.label;
    }
}

// Five records back to back. The empty one is passed over, the unterminated one gives
// PATH_RECORD_UNITS - 1 units, and the 10-byte tail gives "wwwww".
TEST(Playlist, ReadsRecordsIncludingAShortLastOne) {
    TempDeviceRoot root;
    std::vector<uint8_t> bytes;
    for (const char16_t* path : {u"\\USBDisk\\One.mp3", u"", u"\\USBDisk\\Two.mp3"}) {
        const auto record = PathRecordBytes(path);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    const auto unterminated = Units(u'z', PATH_RECORD_UNITS);
    bytes.insert(bytes.end(), unterminated.begin(), unterminated.end());
    const auto last = Units(u'w', 5); // a short final block
    bytes.insert(bytes.end(), last.begin(), last.end());
    root.WriteFile("\\Windows\\PlayList.lst", bytes);

    // FILE_PLAYLIST has to name the \Windows\PlayList.lst written above for these records to come
    // back.
    const siblings::Playlist list = siblings::ReadPlaylist(FILE_PLAYLIST);
    const std::vector<std::u16string> expected{u"\\USBDisk\\One.mp3", u"\\USBDisk\\Two.mp3",
                                               std::u16string(PATH_RECORD_UNITS - 1, u'z'),
                                               u"wwwww"};
    EXPECT_EQ(list.paths, expected); // the empty record is passed over
    // IndexOf ignores case but needs the whole path. Two is at index 1 because the empty record
    // takes no index, and a prefix of a path is not found.
    EXPECT_EQ(list.IndexOf(u"\\usbdisk\\TWO.MP3"), 1);
    EXPECT_EQ(list.IndexOf(u"\\USBDisk\\Two"), -1);

    // A missing file gives an empty list.
    EXPECT_TRUE(siblings::ReadPlaylist(u"\\Windows\\Absent.lst").paths.empty());
}

} // namespace
} // namespace siblings_test
