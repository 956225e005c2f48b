/*
 * Tests the profile reader and writer, ReadProfileString and WriteProfileString, on UTF-16
 * little-endian INI files kept in a fresh TempDeviceRoot per case. ReadValue reads into a buffer
 * pre-filled with '#' so that any write past PROFILE_VALUE_UNITS shows up, and FileText decodes
 * the file's bytes back into text to compare whole files. The cases fix how a key is found: exact
 * case, no trimming, CR kept in the value, an empty line ending the scan, and a file size past
 * which neither side takes part. The write cases check that every byte around the changed line
 * survives and that what was written reads back.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "shared/profile.h"
#include "temp_device_root.h"

namespace {

using testing_support::TempDeviceRoot;
using testing_support::Utf16Le;

// The file that every test except the m4a.ini ones reads and writes.
const WCHAR* kPath = TEXT("\\Programs\\LastInfo.ini");

struct Read {
    std::u16string value;
    int length;
};

// The buffer is 8 units larger than PROFILE_VALUE_UNITS and filled with '#', so the check below
// catches a write past the allowed units. The default fallback is "dflt".
Read ReadValue(const WCHAR* section, const WCHAR* key, const WCHAR* fallback = TEXT("dflt")) {
    WCHAR out[PROFILE_VALUE_UNITS + 8];
    for (auto& c : out) {
        c = u'#'; // shows any write beyond the value
    }
    const int n = ReadProfileString(section, key, fallback, out, 0, kPath);
    EXPECT_EQ(out[PROFILE_VALUE_UNITS], u'#') << "wrote past the caller's 260 units";
    // value is taken up to the first zero unit, so the reader must end its output with one inside
    // the buffer.
    return {out, n};
}

// Returns "<missing>" when the file cannot be read, and joins byte pairs little-endian into units;
// an odd last byte is dropped.
std::u16string FileText(const TempDeviceRoot& root,
                        std::string_view path = "\\Programs\\LastInfo.ini") {
    auto bytes = root.ReadFile(path);
    if (!bytes) {
        return u"<missing>";
    }
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes->size(); i += 2) {
        text += char16_t((*bytes)[i] | ((*bytes)[i + 1] << 8));
    }
    return text;
}

TEST(ProfileRead, FollowsTheScanningRules) {
    struct Case {
        const char* what;
        std::u16string file;
        const WCHAR* section;
        const WCHAR* key;
        std::u16string expected;
    };
    // The cases show that a line not ending in a line feed is not read and that an empty line ends
    // the search within the section. They also show that "[A]" inside another section's value line
    // opens section A.
    const Case cases[] = {
        {"plain value", u"[AUDIO]\nFileName=\\USBDisk\\a.mp3\n", TEXT("AUDIO"), TEXT("FileName"),
         u"\\USBDisk\\a.mp3"},
        {"key before any section", u"x=1\n[A]\ny=2\n", TEXT("A"), TEXT("x"), u"dflt"},
        {"stops at the next section", u"[A]\nx=1\n[B]\ny=2\n[A]\ny=3\n", TEXT("A"), TEXT("y"),
         u"dflt"},
        {"keys are case-sensitive", u"[A]\nkey=1\n", TEXT("A"), TEXT("Key"), u"dflt"},
        {"nothing is trimmed: key+space", u"[A]\nkey = 5\n", TEXT("A"), TEXT("key "), u" 5"},
        {"nothing is trimmed: key", u"[A]\nkey = 5\n", TEXT("A"), TEXT("key"), u"dflt"},
        {"CR belongs to the value", u"[A]\r\nkey=5\r\n", TEXT("A"), TEXT("key"), u"5\r"},
        {"last line without line feed", u"[A]\nkey=5", TEXT("A"), TEXT("key"), u"dflt"},
        {"empty line hides the next key", u"[A]\n\nkey=5\nother=6\n", TEXT("A"), TEXT("key"),
         u"dflt"},
        {"comment lines are skipped", u";[A]\n[A]\n;key=1\nkey=2\n", TEXT("A"), TEXT("key"), u"2"},
        {"a [ in another section opens one", u"[B]\nv=[A]\nkey=7\n", TEXT("A"), TEXT("key"), u"7"},
        {"empty value is found", u"[M4A]\ntitle=\n", TEXT("M4A"), TEXT("title"), u""},
        {"text after ] is ignored", u"[A] ; note\nkey=1\n", TEXT("A"), TEXT("key"), u"1"},
        {"byte-order mark is harmless", u"\xFEFF[A]\nkey=1\n", TEXT("A"), TEXT("key"), u"1"},
        {"section names are exact", u"[a]\nkey=1\n", TEXT("A"), TEXT("key"), u"dflt"},
    };
    for (const auto& c : cases) {
        // A fresh root for each case, so no file carries over between cases.
        TempDeviceRoot root;
        root.WriteFile("\\Programs\\LastInfo.ini", Utf16Le(c.file));
        const Read r = ReadValue(c.section, c.key);
        EXPECT_EQ(r.value, c.expected) << c.what;
        EXPECT_EQ(r.length, int(c.expected.size())) << c.what;
    }
}

TEST(ProfileRead, MissingFileGivesTheDefault) {
    TempDeviceRoot root;
    const Read r = ReadValue(TEXT("VIDEO"), TEXT("MiniMode"), TEXT("1"));
    EXPECT_EQ(r.value, u"1");
    EXPECT_EQ(r.length, 1);
}

TEST(ProfileRead, ValuesTooLongForTheBufferAreNotFoundAndNeverOverrun) {
    const std::u16string longValue(300, u'v');
    const std::u16string longName(300, u'n');
    // 259 units must come back whole, while 300 units do not fit and give the default.
    const std::u16string fits(259, u'f');
    struct Case {
        std::u16string file;
        std::u16string section;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"[A]\nkey=" + longValue + u"\n", u"A", u"dflt"},
        {u"[A]\nkey=" + fits + u"\n", u"A", fits},
        {u"[A]\n" + longName + u"=1\nkey=2\n", u"A", u"2"},
        {u"[" + longName + u"]\nkey=1\n[A]\nkey=3\n", u"A", u"3"},
        {u"[" + longName + u"]\nkey=1\n", longName,
         u"1"}, // names are compared in place, at any length
    };
    for (const auto& c : cases) {
        TempDeviceRoot root;
        root.WriteFile("\\Programs\\LastInfo.ini", Utf16Le(c.file));
        EXPECT_EQ(ReadValue(c.section.c_str(), TEXT("key")).value, c.expected);
    }
    // A default longer than the buffer is cut to it.
    TempDeviceRoot root;
    const std::u16string longDefault(400, u'd');
    // The 400-unit default is cut to PROFILE_VALUE_UNITS - 1 units, leaving room for the ending
    // zero.
    EXPECT_EQ(ReadValue(TEXT("A"), TEXT("key"), longDefault.c_str()).length,
              PROFILE_VALUE_UNITS - 1);
}

// The reader sees the text the writer sees: a key the writer put beyond the first 4000 bytes is
// read back, instead of being reported written and then read as the default. A file larger than
// the writer would rewrite is one neither takes part in.
TEST(ProfileRead, SeesWhatTheWriterSees) {
    TempDeviceRoot root;
    // 1 + 2500 + 1 = 2502 units, 5004 bytes, so a section written after it lies past 4000 bytes.
    const std::u16string filler = u";" + std::u16string(2500, u'x') + u"\n"; // 5 KB
    root.WriteFile("\\Programs\\LastInfo.ini", Utf16Le(u"[A]\nkey=1\n" + filler));
    WriteProfileString(TEXT("B"), TEXT("FileName"), TEXT("\\USBDisk\\a.mp3"), kPath);
    // More than 2000 units in means more than 4000 bytes in, where the reader must still find it.
    EXPECT_GT(FileText(root).find(u"[B]\nFileName="), 2000u);
    EXPECT_EQ(ReadValue(TEXT("B"), TEXT("FileName")).value, u"\\USBDisk\\a.mp3");
    WriteProfileString(TEXT("A"), TEXT("key"), TEXT("2"), kPath);
    EXPECT_EQ(ReadValue(TEXT("A"), TEXT("key")).value, u"2");

    // 512 * 1024 units are 1 MiB of bytes, so with the header the file is past the size both sides
    // take part in.
    const std::u16string huge = u"[A]\nkey=1\n" + std::u16string(512 * 1024, u'x') + u"\n";
    root.WriteFile("\\Programs\\LastInfo.ini", Utf16Le(huge));
    WriteProfileString(TEXT("A"), TEXT("key"), TEXT("2"), kPath);
    EXPECT_EQ(FileText(root), huge) << "beyond 1 MiB a file is left alone";
    EXPECT_EQ(ReadValue(TEXT("A"), TEXT("key")).value, u"dflt") << "and not read either";
}

TEST(ProfileWrite, CreatesAndExtendsFilesByteForByte) {
    TempDeviceRoot root;
    root.MakeDir("\\Windows");
    const WCHAR* path = TEXT("\\Windows\\m4a.ini");
    // The file is created with no byte-order mark, and each new key is added at the end of its
    // section in call order.
    WriteProfileString(TEXT("M4A"), TEXT("title"), TEXT("x"), path);
    EXPECT_EQ(*root.ReadFile("\\Windows\\m4a.ini"), Utf16Le(u"[M4A]\ntitle=x\n"))
        << "no byte-order mark";
    WriteProfileString(TEXT("M4A"), TEXT("artist"), TEXT("y"), path);
    WriteProfileString(TEXT("M4A"), TEXT("album"), TEXT(""), path);
    EXPECT_EQ(FileText(root, "\\Windows\\m4a.ini"), u"[M4A]\ntitle=x\nartist=y\nalbum=\n");
    WCHAR out[PROFILE_VALUE_UNITS];
    // The return is the value's length in units: 0 for the empty album, 1 for "y".
    EXPECT_EQ(ReadProfileString(TEXT("M4A"), TEXT("album"), TEXT("d"), out, 0, path), 0);
    EXPECT_EQ(ReadProfileString(TEXT("M4A"), TEXT("artist"), TEXT("d"), out, 0, path), 1);
    EXPECT_EQ(std::u16string(out), u"y");
}

TEST(ProfileWrite, RewritesFollowTheScanningRules) {
    struct Case {
        const char* what;
        std::u16string before;
        const WCHAR* section;
        const WCHAR* key;
        const WCHAR* value;
        std::u16string after;
    };
    // Replacing a value rewrites its whole line, so "key=old\r\n" becomes "key=new\n". A missing
    // section goes at the end, after a line feed is added to an unterminated last line.
    const Case cases[] = {
        {"replaces only the value", u"[A]\nkey=old\r\nnext=1\n", TEXT("A"), TEXT("key"),
         TEXT("new"), u"[A]\nkey=new\nnext=1\n"},
        {"inserts before the next section", u"[A]\nx=1\n[B]\ny=2\n", TEXT("A"), TEXT("k"),
         TEXT("v"), u"[A]\nx=1\nk=v\n[B]\ny=2\n"},
        {"adds a line feed, then the lines", u"[B]\ny=2", TEXT("A"), TEXT("k"), TEXT("v"),
         u"[B]\ny=2\n[A]\nk=v\n"},
        {"appends into the last section", u"[B]\ny=2\n[A]\nx=1\n", TEXT("A"), TEXT("k"), TEXT("v"),
         u"[B]\ny=2\n[A]\nx=1\nk=v\n"},
        {"keeps a byte-order mark", u"\xFEFF[A]\nx=1\n", TEXT("A"), TEXT("x"), TEXT("2"),
         u"\xFEFF[A]\nx=2\n"},
        // The key's own line is the last and lacks its line feed: replaced there, not added twice.
        {"value on an unterminated last line", u"[A]\nkey=old", TEXT("A"), TEXT("key"), TEXT("new"),
         u"[A]\nkey=new\n"},
    };
    for (const auto& c : cases) {
        TempDeviceRoot root;
        root.WriteFile("\\Programs\\LastInfo.ini", Utf16Le(c.before));
        // WriteProfileString returns 1 in every case.
        EXPECT_EQ(WriteProfileString(c.section, c.key, c.value, kPath), 1);
        EXPECT_EQ(FileText(root), c.after) << c.what;
        EXPECT_EQ(ReadValue(c.section, c.key).value, std::u16string(c.value))
            << c.what << ": read back";
    }
}

TEST(ProfileWrite, LongFilesAndLongValuesLoseNothing) {
    TempDeviceRoot root;
    const std::u16string tail = u"[Z]\n" + std::u16string(5000, u'z') + u"\n";
    const std::u16string longValue(3000, u'v');
    root.WriteFile("\\Programs\\LastInfo.ini", Utf16Le(u"[A]\nkey=1\n" + tail));
    WriteProfileString(TEXT("A"), TEXT("key"), longValue.c_str(), kPath);
    // The 3000-unit value is more than a value read can hold, and the 5000-unit tail must follow
    // it unchanged.
    EXPECT_EQ(FileText(root), u"[A]\nkey=" + longValue + u"\n" + tail);
    // Data after a zero unit is kept too.
    root.WriteFile("\\Programs\\LastInfo.ini", Utf16Le(std::u16string(u"[A]\nx=1\n\0junk", 13)));
    WriteProfileString(TEXT("A"), TEXT("y"), TEXT("2"), kPath);
    EXPECT_EQ(FileText(root), std::u16string(u"[A]\nx=1\ny=2\n\0junk", 17));
}

TEST(ProfileWrite, AFileThatCannotBeReadIsLeftAlone) {
    TempDeviceRoot root;
    root.WriteFile("\\Windows\\m4a.ini", Utf16Le(u"[M4A]\ntitle=keep\n"));
    // The holder allows others only to read, so the writer cannot change the file; the call still
    // returns 1 and the text stays.
    HANDLE holder = CreateFileW(TEXT("\\Windows\\m4a.ini"), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(
        WriteProfileString(TEXT("M4A"), TEXT("title"), TEXT("lost?"), TEXT("\\Windows\\m4a.ini")),
        1);
    CloseHandle(holder);
    EXPECT_EQ(FileText(root, "\\Windows\\m4a.ini"), u"[M4A]\ntitle=keep\n");
    // A folder where the file should be is not touched either; a missing folder writes nothing.
    root.MakeDir("\\Windows\\dir.ini");
    EXPECT_EQ(WriteProfileString(TEXT("A"), TEXT("k"), TEXT("v"), TEXT("\\Windows\\dir.ini")), 1);
    EXPECT_TRUE(root.IsDir("\\Windows\\dir.ini"));
    // Writing under a missing folder still returns 1 and creates neither the folder nor the file.
    EXPECT_EQ(WriteProfileString(TEXT("A"), TEXT("k"), TEXT("v"), TEXT("\\Nowhere\\x.ini")), 1);
    EXPECT_FALSE(root.Exists("\\Nowhere"));
}

} // namespace
