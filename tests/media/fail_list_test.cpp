#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvina/media/fail_list.h"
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
    for (ItemNode* node = list.paths.head; node != nullptr; node = node->next) {
        out.emplace_back(static_cast<const WCHAR*>(node->item));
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

    Bytes index = Records({
        u"\\Windows\\Corvina.exe",
        u"\\USBDisk\\..\\Windows\\Fail.lst",
        u"\\USBDisk\\x\\..\\..\\Programs\\Fail.lst",
        u"\\USBDisk/../Windows/Fail.lst",
        u"\\USBDisk\\x/../../Programs/Fail.lst",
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

} // namespace
