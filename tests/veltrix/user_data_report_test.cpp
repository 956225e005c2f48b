// The 3GPP report: one line per asset atom in the movie's user data, and nothing captured.
#include <gtest/gtest.h>

#include "mp4_builder.h"
#include "veltrix/text_printers.h"
#include "veltrix/user_data_report.h"
#include "veltrix_harness.h"

namespace veltrix_test {
namespace {

const std::string kEnglish = U16(0x15C7); // "eng"

// Every asset here is a FullAtom built with 0 as its second argument, so the cases differ only by
// the name and the body.
std::string Asset(std::string_view name, std::string_view body) {
    return FullAtom(name, 0, body);
}

// The label tags any failure, the children are the udta contents, and the report is the exact text
// expected on the output stream.
struct ReportCase {
    const char* label;
    std::string children;
    const char* report;
};

TEST(UserDataReport, PrintsOneLinePerAsset) {
    // Built with an explicit length of 12 so that the embedded NUL bytes stay in; a plain const
    // char* constructor would stop at the first one.
    const std::string utf16Title = std::string("\xFE\xFF\0S\0o\0n\0g\0\0", 12);
    // Taken together, the cases show that a trailing NUL is not printed and that text running to
    // the end of the atom ends there. An album's track number is printed only when a byte follows
    // the NUL. A keyword whose length byte is larger than the bytes left prints just the bytes
    // that are there. A loci body that is cut short prints zeros for its missing numbers. Text
    // that does not convert prints as empty.
    const ReportCase cases[] = {
        {"title", Asset("titl", kEnglish + "Song"),
         "User data \"titl\" [lang=eng (utf8)] : Song\n"},
        {"title with its terminator", Asset("titl", kEnglish + std::string("Song\0", 5)),
         "User data \"titl\" [lang=eng (utf8)] : Song\n"},
        {"UTF-16 title", Asset("titl", kEnglish + utf16Title),
         "User data \"titl\" [lang=eng (utf16)] : Song\n"},
        {"UTF-16 text without terminator ends with the atom",
         Asset("auth", kEnglish + std::string("\xFE\xFF\0A\0n\0n", 8)),
         "User data \"auth\" [lang=eng (utf16)] : Ann\n"},
        // The report is UTF-8 on every build: a pair is one character, and a lone surrogate
        // (here one that the platform's host-name escape would print as the raw byte 0x80) is
        // U+FFFD.
        {"UTF-16 text beyond ASCII",
         Asset("titl", kEnglish + std::string("\xFE\xFF\0\xE9\x6B\x66\xD8\x3C\xDF\xB5", 10)),
         "User data \"titl\" [lang=eng (utf16)] : \xC3\xA9\xE6\xAD\xA6\xF0\x9F\x8E\xB5\n"},
        {"UTF-16 text with lone surrogates",
         Asset("titl", kEnglish + std::string("\xFE\xFF\xDC\x80\0a\xD8\x3C\0b", 10)),
         "User data \"titl\" [lang=eng (utf16)] : \xEF\xBF\xBD"
         "a\xEF\xBF\xBD"
         "b\n"},
        {"album with a track", Asset("albm", kEnglish + std::string("Tides\0\x07", 7)),
         "User data \"albm\" [lang=eng (utf8)] : Tides  |  Track: 7\n"},
        {"album without a track", Asset("albm", kEnglish + std::string("Tides\0", 6)),
         "User data \"albm\" [lang=eng (utf8)] : Tides\n"},
        {"year", Asset("yrrc", U16(2009)), "User data \"yrrc\" : 2009\n"},
        {"no keywords", Asset("kywd", kEnglish + std::string(1, '\0')),
         "User data \"kywd\" [Keyword count=0 lang=eng]\n"},
        {"two keywords", Asset("kywd", kEnglish + "\x02" + "\x03" + "sea" + "\x04" + "wind"),
         "User data \"kywd\" [Keyword count=2 lang=eng] (utf8): sea (utf8): wind\n"},
        {"keyword running past the atom", Asset("kywd", kEnglish + "\x01" + "\x50" + "abc"),
         "User data \"kywd\" [Keyword count=1 lang=eng] (utf8): abc\n"},
        {"classification", Asset("clsf", "ABCD" + U16(12) + kEnglish + "kids"),
         "User data \"clsf\" [Classification Entity=ABCD | Index=12 lang=eng (utf8)] : kids\n"},
        {"rating", Asset("rtng", "BBFC" + std::string("PG  ") + kEnglish + "mild"),
         "User data \"rtng\" [Rating Entity=BBFC | Criteria=PG   lang=eng (utf8)] : mild\n"},
        {"location",
         Asset("loci", kEnglish + std::string("Pier\0", 5) + "\x01" + U32(0xFFFE8000) +
                           U32(0x00328000) + U32(0x00010000) + std::string("Earth\0", 6) +
                           std::string("calm sea\0", 9)),
         "User data \"loci\" [lang=eng] (utf8) Location: Pier (Role: real location) [Long "
         "-1.500000 Lat 50.500000 "
         "Alt 1.000000  Body: Earth] Notes: calm sea\n"},
        {"UTF-16 location",
         Asset("loci",
               kEnglish + std::string("\xFE\xFF\0P\0\0", 6) + "\x07" + U32(0) + U32(0) + U32(0)),
         "User data \"loci\" [lang=eng] (utf16) Location: P (Role: [reserved]) [Long 0.000000 Lat "
         "0.000000 Alt 0.000000 ]\n"},
        {"location cut short", Asset("loci", kEnglish + "Unterminated name"),
         "User data \"loci\" [lang=eng] (utf8) Location: Unterminated name (Role: shooting "
         "location) [Long 0.000000 "
         "Lat 0.000000 Alt 0.000000 ]\n"},
        {"other names print nothing",
         Asset("perf", kEnglish + "Band") + Atom("zzzz", "x") + Asset("dscp", kEnglish + "About"),
         "User data \"perf\" [lang=eng (utf8)] : Band\nUser data \"dscp\" [lang=eng (utf8)] : "
         "About\n"},
        {"text that does not convert", Asset("cprt", kEnglish + "\xBF"),
         "User data \"cprt\" [lang=eng (utf8)] : \n"},
    };
    // Each case gets a fresh harness, so neither the output nor the tags file carries over from an
    // earlier case.
    for (const ReportCase& c : cases) {
        VeltrixHarness harness;
        // The file is a 3gp5 ftyp followed by a moov holding a zero-filled 96-byte mvhd body and
        // then the udta under test.
        const std::string file =
            Ftyp("3gp5") +
            Atom("moov", FullAtom("mvhd", 0, std::string(96, '\0')) + Atom("udta", c.children));
        ASSERT_EQ(harness.Run(file), 0) << c.label;
        EXPECT_EQ(harness.Out(), c.report) << c.label;
        // Even a titl asset leaves every field of the tags file empty.
        EXPECT_EQ(harness.TagsFile(), "[M4A]\ntitle=\nartist=\nalbum=\nyear=\n") << c.label;
    }
}

TEST(UserDataReport, FindsTheUserDataByPath) {
    VeltrixHarness harness;
    const std::string noUserData =
        Ftyp("3gp4") +
        Atom("moov", FullAtom("mvhd", 0, std::string(96, '\0')) +
                         Atom("trak", Atom("udta", Asset("titl", kEnglish + "Track title"))));
    ASSERT_EQ(harness.Run(noUserData), 0);
    // In scan order the records are ftyp 0, moov 1, mvhd 2, trak 3 and the trak's udta 4, which
    // gives the 1 here and the 4 two lines below.
    EXPECT_EQ(FindAtom("moov.udta", 0), 1)
        << "without the movie's udta the moov record is the answer";
    // The path is matched from the top level, so a path starting at trak finds nothing.
    EXPECT_EQ(FindAtom("trak.udta", 0), -1);
    EXPECT_EQ(FindAtom("moov.trak.udta", 0), 4);
    // The only titl sits under the trak, so the movie-level report prints nothing.
    EXPECT_EQ(harness.Out(), "") << "a track's user data is not the movie's";
}

TEST(UserDataReport, FixedPointValuesAreExact) {
    // The raw values are signed 16.16 fixed point. 0x00018000 is an integer part of 1 plus
    // 0x8000/65536, giving 1.5. 0xFFFFFFFF is -1 as a signed value, giving -1/65536. 0x80000000 is
    // the most negative value, -32768.
    const std::pair<DWORD, double> values[] = {
        {0x00018000, 1.5},
        {0xFFFE8000, -1.5},
        {0xFFFFFFFF, -1.0 / 65536},
        {0x80000000, -32768.0},
        {0x7FFFFFFF, 32767.0 + 65535.0 / 65536},
        {0, 0.0},
    };
    for (const auto& [raw, value] : values) {
        // Exact equality is used on purpose: a 32-bit integer divided by 65536 is always exactly
        // representable as a double.
        EXPECT_EQ(FixedPointValue(raw), value) << std::hex << raw;
    }
}

} // namespace
} // namespace veltrix_test
