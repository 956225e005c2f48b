#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "corvina/media/fail_list.h"
#include "corvina/media/media_paths.h"
#include "platform/unicode.h"
#include "shared/path_record.h"
#include "platform/clock.h"
#include "temp_device_root.h"

namespace {

using testing_support::PathRecordBytes;
using testing_support::TempDeviceRoot;
using testing_support::Utf16Le;

using Bytes = std::vector<uint8_t>;

Bytes Records(std::initializer_list<std::u16string_view> paths) {
    Bytes out;
    for (auto path : paths) {
        const Bytes record = PathRecordBytes(path);
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

std::vector<std::u16string> Strings(const FailList& list) {
    std::vector<std::u16string> out;
    for (int i = 0; i < list.Count(); ++i) {
        out.emplace_back(list.RecordAt(i));
    }
    return out;
}

// Runs the purge on the virtual clock; answers the virtual milliseconds it took.
platform::clock::Millis TimedPurge() {
    platform::clock::UseVirtual();
    const auto start = platform::clock::Now();
    PurgeFailLists();
    const auto spent = platform::clock::Now() - start;
    platform::clock::UseReal();
    return spent;
}

TEST(FailList, AppendFailureWritesBothFilesRecordByRecord) {
    TempDeviceRoot root;
    for (const char* file :
         {"\\USBDisk\\A\\one.mp3", "\\USBDisk\\A\\two.mp3", "\\USBDisk\\B\\three.mp3"}) {
        root.WriteFile(file, "");
    }
    EXPECT_TRUE(AppendFailure(u"\\USBDisk\\A", u"\\USBDisk\\A\\one.mp3"));
    EXPECT_TRUE(AppendFailure(u"\\USBDisk\\B", u"\\USBDisk\\B\\three.mp3"));
    EXPECT_TRUE(AppendFailure(u"\\USBDisk\\A", u"\\USBDisk\\A\\two.mp3"));
    // A file that vanished, or a folder that does not exist, records nothing.
    EXPECT_FALSE(AppendFailure(u"\\USBDisk\\A", u"\\USBDisk\\A\\gone.mp3"));
    EXPECT_FALSE(AppendFailure(u"\\USBDisk\\C", u"\\USBDisk\\A\\one.mp3"));

    EXPECT_EQ(root.ReadFile("\\USBDisk\\A\\Fail.lst"),
              Records({u"\\USBDisk\\A\\one.mp3", u"\\USBDisk\\A\\two.mp3"}));
    EXPECT_EQ(root.ReadFile("\\USBDisk\\B\\Fail.lst"), Records({u"\\USBDisk\\B\\three.mp3"}));
    EXPECT_EQ(
        root.ReadFile("\\USBDisk\\FailList.lst"),
        Records({u"\\USBDisk\\A\\Fail.lst", u"\\USBDisk\\B\\Fail.lst", u"\\USBDisk\\A\\Fail.lst"}));

    FailList list;
    ASSERT_TRUE(list.Load(u"\\USBDisk\\A"));
    EXPECT_TRUE(list.Contains(u"\\USBDISK\\A\\ONE.MP3"));
    EXPECT_FALSE(list.Contains(u"\\USBDisk\\A\\one.mp"));
    EXPECT_FALSE(list.Contains(u"\\USBDisk\\B\\three.mp3"));

    // The purge deletes both lists, then the index, without waiting.
    EXPECT_EQ(TimedPurge(), 0u);
    EXPECT_FALSE(root.Exists("\\USBDisk\\A\\Fail.lst"));
    EXPECT_FALSE(root.Exists("\\USBDisk\\B\\Fail.lst"));
    EXPECT_FALSE(root.Exists("\\USBDisk\\FailList.lst"));
    EXPECT_TRUE(root.Exists("\\USBDisk\\A\\one.mp3"));

    // Without an index the purge looks once more after 500 ms and gives up.
    EXPECT_EQ(TimedPurge(), 500u);
}

TEST(FailList, PurgeDeletesOnlyFailListsOnTheDisk) {
    TempDeviceRoot root;
    const char* kept[] = {
        "\\Windows\\Corvina.exe", "\\Windows\\Fail.lst",        "\\Programs\\Fail.lst",
        "\\USBDisk\\song.mp3",    "\\USBDisk\\x\\Fail.lst.bak",
    };
    for (const char* file : kept) {
        root.WriteFile(file, "keep");
    }
    root.MakeDir("\\USBDisk\\Dir\\Fail.lst"); // a folder, not a file
    root.MakeDir("\\USBDisk\\x");
    root.WriteFile("\\USBDisk\\Fail.lst", "1");
    root.WriteFile("\\USBDisk\\deep\\er\\FAIL.LST", "2");
    // A FAT disk holds no links; one on the simulated disk is not followed.
    symlink("../Windows", root.HostOf("\\USBDisk\\link").c_str());

    Bytes index = Records({
        u"\\Windows\\Corvina.exe",
        u"\\USBDisk\\..\\Windows\\Fail.lst",
        u"\\USBDisk\\x\\..\\..\\Programs\\Fail.lst",
        u"\\USBDisk/../Windows/Fail.lst",
        u"\\USBDisk\\x/../../Programs/Fail.lst",
        u"\\USBDisk\\link\\Fail.lst",
        u"\\USBDisk\\song.mp3",
        u"\\USBDisk\\x\\Fail.lst.bak",
        u"\\USBDisk\\Dir\\Fail.lst",
        u"\\USBDisk\\Fail.lst",
        u"\\usbdisk\\DEEP\\er\\fail.lst",
        u"\\USBDisk\\nothing\\Fail.lst",
        u"",
    });
    // A record without a terminating zero, then a short last record.
    const Bytes noZero = Utf16Le(std::u16string(260, u'W'));
    index.insert(index.end(), noZero.begin(), noZero.end());
    const Bytes shortRecord = Utf16Le(u"\\Windows\\Corvina.exe");
    index.insert(index.end(), shortRecord.begin(), shortRecord.end());
    root.WriteFile("\\USBDisk\\FailList.lst", index);

    PurgeFailLists();
    for (const char* file : kept) {
        EXPECT_EQ(root.ReadFile(file), Bytes({'k', 'e', 'e', 'p'})) << file;
    }
    EXPECT_TRUE(root.IsDir("\\USBDisk\\Dir\\Fail.lst"));
    EXPECT_FALSE(root.Exists("\\USBDisk\\Fail.lst"));
    EXPECT_FALSE(root.Exists("\\USBDisk\\deep\\er\\FAIL.LST"));
    EXPECT_FALSE(root.Exists("\\USBDisk\\FailList.lst"));
}

struct LoadCase {
    const char* what;
    Bytes file;
    std::vector<std::u16string> strings;
};

TEST(FailList, LoadReadsEachRecordsText) {
    Bytes thousand = Records({u"\\USBDisk\\a.mp3"});
    const Bytes tail = Utf16Le(u"\\USBDisk\\b.mp3");
    thousand.insert(thousand.end(), tail.begin(), tail.end());
    thousand.resize(1000, 0);
    Bytes odd = Utf16Le(u"AB");
    odd.pop_back(); // 'A', 0, 'B': the last unit is cut after its low byte
    // A record without a zero unit, whose first 259 units name a real file: read as 259 units it
    // would mark that other file failed. The record after it is still read.
    const std::u16string named = u"\\USBDisk\\" + std::u16string(246, u'x') + u".mp3";
    Bytes unended = Utf16Le(named + u"3"); // 260 units: one record
    ASSERT_EQ(unended.size(), 520u);
    const Bytes after = Records({u"\\USBDisk\\c.mp3"});
    unended.insert(unended.end(), after.begin(), after.end());
    Bytes longest = Utf16Le(std::u16string(259, u'y')); // 259 units and the zero: whole
    longest.resize(520, 0);
    Bytes shortUnended = Utf16Le(std::u16string(259, u'z'));
    shortUnended.push_back('z'); // a short last block of 519 bytes: a 260th unit

    const LoadCase cases[] = {
        {"a full record and a short last read",
         thousand,
         {u"\\USBDisk\\a.mp3", u"\\USBDisk\\b.mp3"}},
        {"no zero unit: passed over", unended, {u"\\USBDisk\\c.mp3"}},
        {"259 units and the zero", longest, {std::u16string(259, u'y')}},
        {"a short last block of more than 259 units: passed over", shortUnended, {}},
        {"an odd short record", odd, {u"AB"}},
        {"text after the zero unit is not read", Utf16Le(std::u16string(u"ab\0cd", 5)), {u"ab"}},
        {"an empty file", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDeviceRoot root;
        root.WriteFile("\\USBDisk\\Fail.lst", c.file);
        FailList list;
        EXPECT_TRUE(list.Load(u"\\USBDisk"));
        EXPECT_EQ(Strings(list), c.strings);
    }
}

TEST(FailList, LoadWithoutAFileKeepsTheList) {
    TempDeviceRoot root;
    root.WriteFile("\\USBDisk\\A\\Fail.lst", Records({u"\\USBDisk\\A\\x.mp3"}));
    root.MakeDir("\\USBDisk\\B");
    root.MakeDir("\\USBDisk\\C\\Fail.lst");
    FailList list;
    ASSERT_TRUE(list.Load(u"\\USBDisk\\A"));
    EXPECT_FALSE(list.Load(u"\\USBDisk\\B"));
    EXPECT_FALSE(list.Load(u"\\USBDisk\\C"));
    EXPECT_FALSE(list.Load(u"\\USBDisk\\Missing"));
    EXPECT_EQ(Strings(list), std::vector<std::u16string>{u"\\USBDisk\\A\\x.mp3"});
    // A second load replaces the records.
    root.WriteFile("\\USBDisk\\B\\Fail.lst", Records({u"\\USBDisk\\B\\y.mp3"}));
    ASSERT_TRUE(list.Load(u"\\USBDisk\\B"));
    EXPECT_EQ(Strings(list), std::vector<std::u16string>{u"\\USBDisk\\B\\y.mp3"});
}

// The list as the straightforward method has it: one record read at a time, up to the bound.
std::vector<std::u16string> ReadOneAtATime(const char16_t* name) {
    std::vector<std::u16string> out;
    HANDLE file = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    for (int i = 0; file != INVALID_HANDLE_VALUE && i < FAIL_LIST_MAX_RECORDS; ++i) {
        WCHAR text[MAX_PATH];
        const PathRecordRead read = ReadPathRecord(file, text);
        if (read == PATH_RECORD_END || read == PATH_RECORD_READ_FAILED) {
            break;
        }
        if (read == PATH_RECORD_READ) {
            out.emplace_back(text);
        }
    }
    CloseHandle(file);
    return out;
}

std::u16string Cased(const std::u16string& text, bool upper) {
    std::u16string out;
    for (char16_t unit : text) {
        out += upper ? char16_t(towupper(unit)) : char16_t(towlower(unit));
    }
    return out;
}

// Records are read in blocks and found through an index: the records, and the answer of Contains
// for each path asked, are those of reading one record at a time and comparing the path with
// every record.
TEST(FailList, BlocksAndTheIndexGiveTheRecordsAndAnswersOfTheStraightforwardMethod) {
    const auto song = [](int i) {
        return u"\\USBDisk\\A\\" + platform::Utf8ToUtf16(std::to_string(i)) + u" Song.mp3";
    };
    const auto songs = [&](int from, int to) {
        std::vector<std::u16string> out;
        for (int i = from; i < to; ++i) {
            out.push_back(song(i));
        }
        return out;
    };
    const auto file = [](const std::vector<std::u16string>& paths) {
        Bytes out;
        for (const auto& path : paths) {
            const Bytes record = PathRecordBytes(path);
            out.insert(out.end(), record.begin(), record.end());
        }
        return out;
    };
    const auto unended = [](Bytes bytes, size_t at) { // record number at gets no zero unit
        const Bytes full = Utf16Le(std::u16string(260, u'q'));
        std::copy(full.begin(), full.end(), bytes.begin() + std::ptrdiff_t(at * 520));
        return bytes;
    };
    Bytes shortTail = file(songs(0, 64));
    const Bytes tail = Utf16Le(u"\\USBDisk\\A\\t.mp3");
    shortTail.insert(shortTail.end(), tail.begin(), tail.end() - 1); // odd: cut after a low byte
    Bytes oneByteTail = file(songs(0, 64));
    oneByteTail.push_back('x');
    const std::vector<std::u16string> beyondAscii = {
        u"\\USBDisk\\Ä\\Ölfarben.m4a",
        u"\\USBDisk\\Ä\\ölfarben.M4A",
        u"\\USBDisk\\Ночной город.m4a",
        u"\\USBDisk\\Θάλασσα.mp3",
        u"\\USBDisk\\Straße ẞ.mp3",
        u"\\USBDisk\\\U0001F3B5 Song.mp3",
        u"",
        u"\\USBDisk\\A\\1 Song.mp3",
    };
    // Texts of every length from one unit to nine, letters and their neighbours ('@', '[', '`',
    // '{') at each place of a group of four units, some beside units beyond ASCII.
    std::vector<std::u16string> shortTexts;
    const std::u16string letters = u"aZ@[`{mQ";
    for (size_t length = 1; length <= 9; ++length) {
        std::u16string text;
        for (size_t i = 0; i < length; ++i) {
            text += letters[(i + length) % letters.size()];
        }
        shortTexts.push_back(text);
        shortTexts.push_back(text + u"\u00c4" + text);
    }
    std::vector<std::u16string> beyondBound = songs(0, FAIL_LIST_MAX_RECORDS);
    beyondBound.push_back(u"\\USBDisk\\A\\past the bound.mp3");

    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"fewer records than a block", file(songs(0, 10))},
        {"a block and a short last record", shortTail},
        {"a block and a last record of one byte", oneByteTail},
        {"records without a zero unit at a block's end and the next block's start",
         unended(unended(file(songs(0, 130)), 63), 64)},
        {"names beyond ASCII, in other case, and an empty record", file(beyondAscii)},
        {"short texts of every length, letters at every place", file(shortTexts)},
        {"more records than the bound", file(beyondBound)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDeviceRoot root;
        root.WriteFile("\\USBDisk\\A\\Fail.lst", c.bytes);
        const std::vector<std::u16string> expected = ReadOneAtATime(u"\\USBDisk\\A\\Fail.lst");
        FailList list;
        ASSERT_TRUE(list.Load(u"\\USBDisk\\A"));
        ASSERT_EQ(Strings(list), expected);

        std::vector<std::u16string> asked = {u"\\USBDisk\\A\\nothing.mp3", u"\\USBDisk\\A",
                                             u"\\USBDisk\\A\\past the bound.mp3"};
        // Every record of a small list; of the largest, one in 8,191.
        for (size_t i = 0; i < expected.size(); i += expected.size() < 200 ? 1 : 8191) {
            const std::u16string& text = expected[i];
            asked.insert(asked.end(), {text, Cased(text, true), Cased(text, false), text + u"x",
                                       text.substr(0, text.size() / 2)});
        }
        for (const auto& path : asked) {
            const bool anyEqual = std::any_of(expected.begin(), expected.end(), [&](auto& text) {
                return PathEquals(text.c_str(), path.c_str());
            });
            EXPECT_EQ(list.Contains(path.c_str()) != FALSE, anyEqual)
                << platform::Utf16ToUtf8(path);
        }
    }
}

} // namespace
