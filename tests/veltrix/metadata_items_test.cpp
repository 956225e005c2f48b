// The metadata pass: the report line of every value format, the capture of title, artist, album
// and year by item name, and the UTF-8 conversion's limits.
#include <gtest/gtest.h>

#include "mp4_builder.h"
#include "platform/unicode.h"
#include "veltrix/captured_tags.h"
#include "veltrix/metadata_items.h"
#include "veltrix/tag_extractor.h"
#include "veltrix/utf8_to_utf16.h"
#include "veltrix_harness.h"

namespace veltrix_test {
namespace {

// Writes a minimal file, ftyp then a moov holding only the user data, and runs just the metadata
// pass on it, so each case sees the report of its own items with no audio track around them.
std::string ReportOf(VeltrixHarness& harness, const std::string& items) {
    harness.Root().WriteFile(kInputPath, Ftyp() + Atom("moov", UserDataWithItems(items)));
    RunPass(PASS_METADATA, kInputDevicePath);
    return harness.Out();
}

// Turns a captured UTF-16 field back into UTF-8 so it can be compared with plain string literals.
std::string Utf8(const char16_t* text) {
    return platform::Utf16ToUtf8(text);
}

// One report case: the bytes placed inside ilst and the exact text the metadata pass should print
// for them.
struct ValueCase {
    const char* label;
    std::string items;
    const char* report;
};

TEST(MetadataItems, EveryValueFormatPrintsItsLine) {
    // Bytes 0 to 32: one more than a full hex line, so the dump wraps after eight groups of four
    // bytes and puts the 33rd byte, 0x20, on a line indented by three tabs.
    std::string hex33;
    for (int i = 0; i < 33; ++i) {
        hex33 += char(i);
    }
    // Worked zero fills: the five-byte disk reads 00 00 00 02 01, so the total takes 01 plus a
    // zero for the missing byte, 0x0100 = 256; the one-byte genre 05 reads 0x0500 = 1280. A genre
    // prints a name only for a two-byte payload from 1 to 126; the three-byte payload is out of
    // bound though its first two bytes read 5. An expected report with no newline means only the
    // prefix is printed, as for a track with no total or a three-byte integer.
    const ValueCase cases[] = {
        {"track", Atom("trkn", Data(0, U16(0) + U16(3) + U16(12) + U16(0))),
         "Atom \"trkn\" contains: 3 of 12\n"},
        {"track without total", Atom("trkn", Data(0, U16(0) + U16(3) + U16(0) + U16(0))),
         "Atom \"trkn\" contains: "},
        {"disk", Atom("disk", Data(0, U16(0) + U16(1) + U16(2))),
         "Atom \"disk\" contains: 1 of 2\n"},
        {"genre 1", Atom("gnre", Data(0, U16(1))), "Atom \"gnre\" contains: Blues\n"},
        {"genre 68", Atom("gnre", Data(0, U16(68))), "Atom \"gnre\" contains: Psychadelic\n"},
        {"genre 126", Atom("gnre", Data(0, U16(126))), "Atom \"gnre\" contains: Dance Hall\n"},
        {"genre 0", Atom("gnre", Data(0, U16(0))),
         "Atom \"gnre\" contains:  out of bound value - 0\n"},
        {"genre 127", Atom("gnre", Data(0, U16(127))),
         "Atom \"gnre\" contains:  out of bound value - 127\n"},
        {"genre, long payload", Atom("gnre", Data(0, U16(5) + "x")),
         "Atom \"gnre\" contains:  out of bound value - 5\n"},
        // Short values: what the payload lacks reads as zeros, never as what memory held.
        {"two-byte track", Atom("trkn", Data(0, U16(3))), "Atom \"trkn\" contains: "},
        {"five-byte disk", Atom("disk", Data(0, U16(0) + U16(2) + "\x01")),
         "Atom \"disk\" contains: 2 of 256\n"},
        {"one-byte genre", Atom("gnre", Data(0, "\x05")),
         "Atom \"gnre\" contains:  out of bound value - 1280\n"},
        {"empty genre", Atom("gnre", Data(0, "")),
         "Atom \"gnre\" contains:  out of bound value - 0\n"},
        {"podcast url", Atom("purl", Data(0, "http://a.example/feed")),
         "Atom \"purl\" contains: http://a.example/feed\n"},
        {"compilation 1", Atom("cpil", Data(21, "\x01")), "Atom \"cpil\" contains: true\n"},
        {"compilation 0", Atom("cpil", Data(21, std::string(1, '\0'))),
         "Atom \"cpil\" contains: false\n"},
        {"podcast 5", Atom("pcst", Data(21, "\x05")), "Atom \"pcst\" contains: false\n"},
        {"media kind", Atom("stik", Data(21, "\x09")), "Atom \"stik\" contains: Short Film\n"},
        {"media kind unknown", Atom("stik", Data(21, "\x03")),
         "Atom \"stik\" contains: Unknown value: 3\n"},
        {"rating clean", Atom("rtng", Data(21, "\x02")), "Atom \"rtng\" contains: Clean Content\n"},
        {"rating inoffensive", Atom("rtng", Data(21, std::string(1, '\0'))),
         "Atom \"rtng\" contains: Inoffensive\n"},
        {"rating explicit", Atom("rtng", Data(21, "\x04")),
         "Atom \"rtng\" contains: Explicit Content\n"},
        {"one byte", Atom("tmpo", Data(21, "\xC8")), "Atom \"tmpo\" contains: 200\n"},
        {"two bytes", Atom("tmpo", Data(21, U16(65535))), "Atom \"tmpo\" contains: 65535\n"},
        {"store", Atom("sfID", Data(21, U32(143443))),
         "Atom \"sfID\" contains: Germany (143443)\n"},
        {"store unknown", Atom("sfID", Data(21, U32(7))), "Atom \"sfID\" contains: Unknown (7)\n"},
        {"four bytes", Atom("cnID", Data(21, U32(4000000000u))),
         "Atom \"cnID\" contains: 4000000000\n"},
        {"eight bytes", Atom("plID", Data(21, U64(18000000000000000000ull))),
         "Atom \"plID\" contains: 18000000000000000000\n"},
        {"three-byte integer", Atom("tmpo", Data(21, "abc")), "Atom \"tmpo\" contains: "},
        {"five-byte integer is hex", Atom("tmpo", Data(21, "\x01\x02\x03\x04\x05")),
         "Atom \"tmpo\" contains: hex 0x01020304 05\n"},
        {"hex lines", Atom("xid ", Data(0, hex33)),
         "Atom \"xid \" contains: hex 0x00010203 04050607 08090A0B 0C0D0E0F 10111213 14151617 "
         "18191A1B "
         "1C1D1E1F \n\t\t\t20\n"},
        {"empty hex", Atom("xid ", Data(0, "")), "Atom \"xid \" contains: hex 0x"},
        {"value header only", Atom("\xA9nam", Atom("data", U32(1))),
         "Atom \"\xC2\xA9nam\" contains: \n"},
        {"type code not printed", Atom("\xA9nam", Data(13, "x")), ""},
        {"free-form", FreeForm("com.apple.iTunes", "MOOD", "calm"),
         "Atom \"----\" [MOOD] contains: calm\n"},
        {"text",
         Atom("\xA9"
              "cmt",
              Text("Gr\xC3\xBC\xC3\x9F"
                   "e")),
         "Atom \"\xC2\xA9"
         "cmt\" contains: Gr\xC3\xBC\xC3\x9F"
         "e\n"},
        {"text that does not convert",
         Atom("\xA9"
              "cmt",
              Text("\x80oops")),
         "Atom \"\xC2\xA9"
         "cmt\" contains: \n"},
        {"one picture", Atom("covr", Data(13, "\xFF\xD8\xFF\xE0")),
         "Atom \"covr\" contains: 1 piece of artwork\n"},
        {"two pictures in two items", Atom("covr", Data(13, "a")) + Atom("covr", Data(14, "b")),
         "Atom \"covr\" contains: 2 pieces of artwork\n"},
        {"short-form uuid text", Atom("uuid", "abcd" + U32(1) + U32(0) + "hello"),
         "Atom uuid=\"abcd\" contains: hello\n"},
    };
    // Each case runs in a fresh harness so no output carries over. Integers with type code 21
    // print in decimal for payloads of 1, 2, 4 or 8 bytes and as hex for 5, and a pcst byte of 5
    // prints false, so true is not just any nonzero byte.
    for (const ValueCase& c : cases) {
        VeltrixHarness harness;
        EXPECT_EQ(ReportOf(harness, c.items), c.report) << c.label;
    }
}

TEST(MetadataItems, CaptureFollowsTheItemNameNotTheListPosition) {
    VeltrixHarness harness;
    // In this layout the values are records 23, 25, 27, 29 and 31: a position rule would take
    // the encoder tool for the artist and drop the year.
    const std::string items = Atom("\xA9nam", Text("Title")) + Atom("\xA9too", Text("Encoder")) +
                              Atom("\xA9"
                                   "alb",
                                   Text("Album")) +
                              Atom("\xA9"
                                   "day",
                                   Text("2009")) +
                              Atom("\xA9"
                                   "ART",
                                   Text("Artist\nSecond line"));
    ASSERT_EQ(harness.Run(TypicalFile(items)), 0);
    // The newline inside the artist value becomes a space in the tags file, keeping each field on
    // one line.
    EXPECT_EQ(harness.TagsFile(),
              "[M4A]\ntitle=Title\nartist=Artist Second line\nalbum=Album\nyear=2009\n");
}

// Only the four items whose names start with the byte 0xA9 are captured: ffmpeg and mutagen
// write the album artist as aART, after the artist, and a compilation would otherwise show its
// album artist as every song's artist.
TEST(MetadataItems, OnlyTheCopyrightSignItemsAreCaptured) {
    // The third case changes only the first byte of nam, alb and day, so it would fail if capture
    // matched the last three letters alone.
    const struct {
        const char* label;
        std::string items;
        const char* tags;
    } cases[] = {
        {"album artist after the artist",
         Atom("\xA9"
              "ART",
              Text("Singer")) +
             Atom("aART", Text("Various Artists")),
         "[M4A]\ntitle=\nartist=Singer\nalbum=\nyear=\n"},
        {"album artist alone", Atom("aART", Text("Various Artists")),
         "[M4A]\ntitle=\nartist=\nalbum=\nyear=\n"},
        {"other first bytes",
         Atom("xnam", Text("a")) +
             Atom("\xA8"
                  "alb",
                  Text("b")) +
             Atom("Yday", Text("c")),
         "[M4A]\ntitle=\nartist=\nalbum=\nyear=\n"},
    };
    for (const auto& c : cases) {
        VeltrixHarness harness;
        ASSERT_EQ(harness.Run(TypicalFile(c.items)), 0) << c.label;
        EXPECT_EQ(harness.TagsFile(), c.tags) << c.label;
    }
}

TEST(MetadataItems, SecondValueOfAnItemIsNotCaptured) {
    VeltrixHarness harness;
    // Two data atoms under one item: both are printed in order, but only the first fills the
    // captured title.
    const std::string items = Atom("\xA9nam", Text("First") + Text("Second"));
    ASSERT_EQ(harness.Run(TypicalFile(items)), 0);
    EXPECT_EQ(harness.Out(),
              "Atom \"\xC2\xA9nam\" contains: First\nAtom \"\xC2\xA9nam\" contains: Second\n");
    EXPECT_EQ(Utf8(CapturedTags.title), "First");
}

TEST(MetadataItems, LongValuesAndFullDates) {
    VeltrixHarness harness;
    // 127 ASCII bytes fit the 127-unit limit of Utf8ToUtf16, while 128 fail to convert and leave
    // the album empty; the full date is kept whole, not cut to its year.
    const std::string items = Atom("\xA9nam", Text(std::string(127, 't'))) +
                              Atom("\xA9"
                                   "alb",
                                   Text(std::string(128, 'a'))) +
                              Atom("\xA9"
                                   "day",
                                   Text("2009-05-01T07:00:00Z"));
    ASSERT_EQ(harness.Run(TypicalFile(items)), 0);
    EXPECT_EQ(Utf8(CapturedTags.title), std::string(127, 't'));
    EXPECT_EQ(Utf8(CapturedTags.album), "");
    EXPECT_EQ(Utf8(CapturedTags.year), "2009-05-01T07:00:00Z");
}

TEST(MetadataItems, NothingIsPrintedWithoutAnOpenInput) {
    VeltrixHarness harness;
    harness.Root().WriteFile(kInputPath,
                             Ftyp() + Atom("moov", UserDataWithItems(Atom("\xA9nam", Text("x")))));
    // Clears the state of any earlier run before the pass, so the empty output comes from the
    // closed input alone.
    ResetVeltrix();
    RunPass(PASS_ARTWORK, kInputDevicePath); // scans and closes the input again
    PrintItemValue(7);                       // the value "x" of the item
    EXPECT_EQ(harness.Out(), "");
}

// A conversion case: the UTF-8 bytes, whether Utf8ToUtf16 reports success, and the UTF-16 text
// expected in the buffer either way.
struct Utf8Case {
    const char* label;
    std::string bytes;
    bool converts;
    std::u16string text;
};

TEST(Utf8ToUtf16, DecodesWithinItsLimits) {
    // The limit is 127 UTF-16 units and a surrogate pair counts as two: 126 + 2 = 128 fails, 125 +
    // 2 = 127 converts. In the stray byte case the expected text holds the low bits of C3, 0xC3 &
    // 0x1F = 3, as one unit, loses the A and goes on with b; a cut sequence and a code point above
    // U+10FFFF end the text but still count as success.
    const Utf8Case cases[] = {
        {"ASCII", "Hello", true, u"Hello"},
        {"two- and three-byte sequences", "\xC3\xA9\xE2\x82\xAC", true, u"\u00E9\u20AC"},
        {"four bytes make a surrogate pair", "\xF0\x9F\x8E\xB5", true, u"\U0001F3B5"},
        {"127 units", std::string(127, 'x'), true, std::u16string(127, u'x')},
        {"128 units", std::string(128, 'x'), false, u""},
        {"126 units and a pair", std::string(126, 'x') + "\xF0\x9F\x8E\xB5", false, u""},
        {"125 units and a pair", std::string(125, 'x') + "\xF0\x9F\x8E\xB5", true,
         std::u16string(125, u'x') + u"\U0001F3B5"},
        {"empty", "", false, u""},
        {"ends at the first zero byte", std::string("ab\0cd", 5), true, u"ab"},
        {"continuation byte as lead", "a\x80", false, u""},
        {"lead byte above F7", "a\xF8\x80\x80\x80", false, u""},
        {"sequence cut by the end", "ab\xE2\x82", true, u"ab"},
        {"stray byte ends a sequence",
         "\xC3"
         "Ab",
         true, u"\u0003b"},
        {"code point above U+10FFFF ends the text",
         "a\xF4\x90\x80\x80"
         "b",
         true, u"a"},
    };
    for (const Utf8Case& c : cases) {
        // The buffer is read as a zero-terminated string after every call, so Utf8ToUtf16 must
        // leave a terminator in it even when it fails, as the empty expected texts require.
        WCHAR out[UTF16_VALUE_UNITS];
        const BOOL converted =
            Utf8ToUtf16(reinterpret_cast<const BYTE*>(c.bytes.data()), DWORD(c.bytes.size()), out);
        // Compared against FALSE rather than TRUE so any nonzero success value counts.
        EXPECT_EQ(converted != FALSE, c.converts) << c.label;
        EXPECT_EQ(std::u16string(out), c.text) << c.label;
    }
}

} // namespace
} // namespace veltrix_test
