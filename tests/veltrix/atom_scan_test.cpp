// The atom scan: levels and kinds of a typical file, refused files, damaged sizes and the bounds of
// the list, the path buffer and the scan's progress.
#include <gtest/gtest.h>

#include <cstring>

#include "mp4_builder.h"
#include "veltrix/atom_list.h"
#include "veltrix/atom_scan.h"
#include "veltrix/known_atoms.h"
#include "veltrix_harness.h"

namespace veltrix_test {
namespace {

// Only the first four bytes of the record's name are read. uuid records keep a longer name, as
// UuidForms shows.
std::string NameOf(int index) {
    return std::string(reinterpret_cast<const char*>(atomList[index].name), 4);
}

struct Expected {
    const char* name;
    int level;
};

TEST(AtomScan, TypicalFileGivesLevelsKindsAndTypeCodes) {
    VeltrixHarness harness;
    const std::string items = Atom("\xA9nam", Text("Hello")) + Atom("trkn", Data(0, U64(0)));
    // Scan returns -1 when the scan ends without stopping the program. Refused files return an
    // exit code instead.
    ASSERT_EQ(harness.Scan(TypicalFile(items)), -1);

    // stsd is recorded but its sample entry is not; meta is entered after its version and flags.
    const Expected expected[] = {
        {"ftyp", 1}, {"moov", 1}, {"mvhd", 2}, {"trak", 2}, {"tkhd", 3},    {"mdia", 3},
        {"mdhd", 4}, {"hdlr", 4}, {"minf", 4}, {"smhd", 5}, {"dinf", 5},    {"dref", 6},
        {"stbl", 5}, {"stsd", 6}, {"stts", 6}, {"stsc", 6}, {"stsz", 6},    {"stco", 6},
        {"udta", 2}, {"meta", 3}, {"hdlr", 4}, {"ilst", 4}, {"\xA9nam", 5}, {"data", 6},
        {"trkn", 5}, {"data", 6}, {"mdat", 1},
    };
    ASSERT_EQ(atomCount, std::size(expected));
    // Records are numbered in file order. Each record's next points to the following record, and
    // the last one's next is 0.
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(NameOf(int(i)), expected[i].name) << "record " << i;
        EXPECT_EQ(atomList[i].level, expected[i].level) << "record " << i;
        EXPECT_EQ(atomList[i].number, short(i));
        EXPECT_EQ(atomList[i].next, i + 1 < std::size(expected) ? i + 1 : 0u);
    }
    EXPECT_EQ(FileKind(), FILE_KIND_MPEG4);
    // Going by the expected table, index 4 is tkhd, 22 is the first ilst item, 23 is its data atom
    // and 25 is the second item's data atom.
    EXPECT_EQ(atomList[4].typeCode, 7u) << "tkhd: version and flags";
    EXPECT_EQ(atomList[22].containerKind, CONTAINER_PARENT) << "every ilst child is an item";
    EXPECT_EQ(atomList[23].typeCode, 1u);
    EXPECT_EQ(atomList[23].boxKind, BOX_VERSIONED);
    EXPECT_EQ(atomList[23].containerKind, CONTAINER_CHILD);
    EXPECT_EQ(atomList[25].typeCode, 0u);
    // For the data record at its own level, ParentOf gives the item record at index 22.
    EXPECT_EQ(ParentOf(23, atomList[23].level), 22);

    char path[ATOM_PATH_BYTES];
    // The path joins the names of the record's ancestors and of the record itself with dots. ftyp
    // is not an ancestor, so the path starts at moov.
    AtomPath(22, path);
    EXPECT_STREQ(path, "moov.udta.meta.ilst.\xA9nam");

    // One scan per process: a second call changes nothing.
    harness.Root().WriteFile(kInputPath, "not an mpeg-4 file at all");
    ScanAtoms(kInputDevicePath);
    EXPECT_EQ(atomCount, std::size(expected));
}

TEST(AtomScan, DataOutsideTheItemPathIsNotAValue) {
    VeltrixHarness harness;
    const std::string file =
        Ftyp() + Atom("moov", Atom("udta", Atom("data", U32(1) + U32(0) + "x")));
    ASSERT_EQ(harness.Scan(file), -1);
    // The four records are ftyp, moov, udta and data.
    ASSERT_EQ(atomCount, 4);
    EXPECT_EQ(NameOf(3), "data");
    EXPECT_EQ(atomList[3].containerKind, CONTAINER_UNRECOGNISED);
    EXPECT_EQ(atomList[3].typeCode, 0u);
}

TEST(AtomScan, CorruptedDataIsCutToItsItem) {
    VeltrixHarness harness;
    // The data atom claims 200 bytes inside an item of 40.
    const std::string item = Atom("\xA9"
                                  "alb",
                                  AtomWithSize(200, "data", U32(1) + U32(0) + "Album!!!!!!!!!!!"));
    // The item is 8 header bytes plus a 32-byte data atom: 8 for the header, 4 for the type, 4
    // more and 16 of text. The 300 padding bytes keep the claimed 200 inside the file, so the cut
    // comes from the item and not from the end of the file.
    ASSERT_EQ(harness.Scan(Ftyp() + Atom("moov", UserDataWithItems(item)) + std::string(300, '\0')),
              -1);
    EXPECT_EQ(harness.Out(), "Zeltorn warning: the 'data' child of the '\xC2\xA9"
                             "alb' atom seems to be corrupted.\n");
    int data = -1;
    for (int i = 0; i < atomCount; ++i) {
        if (NameOf(i) == "data") {
            data = i;
        }
    }
    ASSERT_GT(data, 0);
    // The data record is cut to its item's length minus the item's 8-byte header: 40 - 8 = 32.
    EXPECT_EQ(atomList[data].length, atomList[data - 1].length - 8);
    // Once it has been cut, the data atom is no longer read as a versioned value, so its type code
    // stays 0.
    EXPECT_EQ(atomList[data].boxKind, BOX_SIMPLE);
    EXPECT_EQ(atomList[data].typeCode, 0u);
}

// code is the exit code the scan returns. out and err are the exact standard output and standard
// error texts.
struct Refusal {
    const char* label;
    std::string file;
    int code;
    const char* out;
    const char* err;
};

TEST(AtomScan, RefusedFilesEndTheProgram) {
    // Text and empty files fail the ftyp check with code 1 and a message on standard error.
    // QuickTime and unknown brands stop with code 2 and a message on standard output. A size field
    // of 1 announces a 64-bit size. An mdat declaring the limit or more is refused on the declared
    // size alone, and the message prints that size, so 0x100000010 appears as 4294967312.
    const Refusal cases[] = {
        {"text file", "This is plainly a text file.\n", 1, "",
         "\nZeltorn error: bad mpeg4 file (ftyp atom missing or alignment error).\n\n"},
        {"empty file", "", 1, "",
         "\nZeltorn error: bad mpeg4 file (ftyp atom missing or alignment error).\n\n"},
        {"QuickTime", Ftyp("qt  ") + Atom("moov"), 2,
         "Zeltorn error: Quicktime movie files are not supported.\n", ""},
        {"unknown brand", Ftyp("abcd") + Atom("moov"), 2,
         "Zeltorn error: unsupported MPEG-4 file brand found 'abcd'\n", ""},
        {"64-bit mdat at the limit",
         Ftyp() + U32(1) + "mdat" + U64(4264967296ULL) + std::string(8, 'x'), 2,
         "You must be off your block thinking I'm going to tag a file that is at LEAST 4264967296 "
         "bytes long.\nZeltorn doesn't have full 64-bit support",
         ""},
        {"64-bit mdat beyond 32 bits",
         Ftyp() + U32(1) + "mdat" + U64(0x100000010ULL) + std::string(8, 'x'), 2,
         "You must be off your block thinking I'm going to tag a file that is at LEAST 4294967312 "
         "bytes long.\nZeltorn doesn't have full 64-bit support",
         ""},
    };
    for (const Refusal& c : cases) {
        VeltrixHarness harness;
        EXPECT_EQ(harness.Scan(c.file), c.code) << c.label;
        EXPECT_EQ(harness.Out(), c.out) << c.label;
        EXPECT_EQ(harness.Err(), c.err) << c.label;
    }
}

TEST(AtomScan, BrandsGiveFileKinds) {
    const std::pair<const char*, int> brands[] = {
        {"M4A ", FILE_KIND_MPEG4}, {"isom", FILE_KIND_MPEG4}, {"MSNV", FILE_KIND_MPEG4},
        {"3gp5", FILE_KIND_3GPP},  {"mmp4", FILE_KIND_3GPP},  {"3gg6", FILE_KIND_3GPP_RELEASE6},
        {"3g2a", FILE_KIND_3GPP2}, {"kddi", FILE_KIND_3GPP2},
    };
    for (const auto& [brand, kind] : brands) {
        VeltrixHarness harness;
        // A fresh harness is used for each brand because the atom list fills only once. The free
        // atom gives the scan something to step over after ftyp.
        EXPECT_EQ(harness.Scan(Ftyp(brand) + Atom("free", "abcd")), -1) << brand;
        EXPECT_EQ(FileKind(), kind) << brand;
    }
}

TEST(AtomScan, LongMediaDataBelowTheLimitIsSteppedOver) {
    VeltrixHarness harness;
    // The mdat's 64-bit size of 40 covers its 16-byte header and 24 bytes of content, so moov
    // starts right after it.
    const std::string file = Ftyp() + U32(1) + "mdat" + U64(40) + std::string(24, 'm') +
                             Atom("moov", Atom("udta", "abcd"));
    ASSERT_EQ(harness.Scan(file), -1);
    ASSERT_EQ(atomCount, 4);
    // length keeps the 1 that announced the 64-bit size, and the real size is held in
    // longLengthLow.
    EXPECT_EQ(atomList[1].length, 1u);
    EXPECT_EQ(atomList[1].longLengthLow, 40u);
    EXPECT_EQ(NameOf(2), "moov");
    // udta's four bytes produce no child record, which leaves four records: ftyp, mdat, moov and
    // udta.
    EXPECT_EQ(atomList[3].level, 2);
}

TEST(AtomScan, UuidForms) {
    VeltrixHarness harness;
    // This 16-byte uuid starts with a four-character name and a 32-bit type code of 1, followed by
    // zeros.
    const std::string shortForm = "abcd" + U32(1) + std::string(8, '\0');
    // This one has the same layout with a type code of 30.
    const std::string bigType = "wxyz" + U32(30) + std::string(8, '\0');
    std::string version5 = "\x01\x02\x03\x04\x05\x06\x57\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10";
    std::string version4 = version5;
    // version4 differs from version5 only in byte 6.
    version4[6] = 0x47;
    const std::string file = Ftyp() + Atom("uuid", shortForm + "value") + Atom("uuid", bigType) +
                             Atom("uuid", version5) + Atom("uuid", version4);
    ASSERT_EQ(harness.Scan(file), -1);
    ASSERT_EQ(atomCount, 5);
    // The short form is recorded under its four-character name.
    EXPECT_EQ(NameOf(1), "abcd");
    EXPECT_EQ(atomList[1].uuidForm, UUID_FORM_SHORT);
    EXPECT_EQ(atomList[1].typeCode, 1u);
    EXPECT_EQ(atomList[1].boxKind, BOX_UUID);
    EXPECT_EQ(atomList[2].typeCode, 0u) << "type codes from 22 on are dropped";
    EXPECT_EQ(atomList[3].uuidForm, UUID_FORM_VERSION5);
    // In the stored name the first four bytes are reversed, the next two pairs are each swapped,
    // and the last eight bytes keep their order.
    const unsigned char swapped[16] = {4, 3, 2, 1, 6, 5, 8, 0x57, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(memcmp(atomList[3].name, swapped, 16), 0);
    EXPECT_EQ(atomList[4].uuidForm, UUID_FORM_OTHER);
}

TEST(AtomScan, FreeFormItemNameIsKept) {
    VeltrixHarness harness;
    // The first item comes from FreeForm with the name MOOD. The second is built by hand with a
    // name atom of 8 header bytes plus one. Name atoms of at least 12 bytes carry text, and the
    // 9-byte one does not.
    const std::string items =
        FreeForm("com.apple.iTunes", "MOOD", "calm") +
        Atom("----", FullAtom("mean", 0, "m") + Atom("name", "x") + Text("v"));
    ASSERT_EQ(harness.Scan(Ftyp() + Atom("moov", UserDataWithItems(items))), -1);
    int named = 0;
    for (int i = 0; i < atomCount; ++i) {
        if (NameOf(i) != "name") {
            continue;
        }
        ++named;
        if (atomList[i].length >= 12) {
            ASSERT_NE(atomList[i].itemName, nullptr);
            EXPECT_STREQ(atomList[i].itemName, "MOOD");
        } else {
            EXPECT_EQ(atomList[i].itemName, nullptr) << "a name atom of 9 bytes holds no text";
        }
    }
    // Both name atoms are visited, so each branch of the check above runs once.
    EXPECT_EQ(named, 2);
}

struct BoundCase {
    const char* label;
    std::string file;
    int records;
};

TEST(AtomScan, DamagedSizesEndTheScanWithWhatItHas) {
    // Each case cuts or stops the scan but still returns -1, and records counts what was kept. A
    // level-1 moov with a 64-bit size of 24 (a 16-byte header plus an 8-byte udta) is skipped
    // whole, which gives ftyp, moov and free but not udta. Below level 1 the 64-bit mdat is
    // skipped and free follows it, which gives ftyp, moov, mdat and free. A 64-bit size below its
    // own 16-byte header, such as 8, leaves only ftyp.
    const BoundCase cases[] = {
        {"trailing zero bytes", Ftyp() + Atom("free", "ab") + std::string(32, '\0'), 2},
        {"header cut by the end of the file", Ftyp() + Atom("free", "ab") + U32(40) + "moov", 2},
        {"atom shorter than its header",
         Ftyp() + Atom("free", "ab") + U32(5) + "skip" + std::string(20, 's'), 2},
        {"64-bit size on a level-1 atom other than mdat is stepped over",
         Ftyp() + U32(1) + "moov" + U64(24) + Atom("udta") + Atom("free", "abcd"), 3},
        {"64-bit mdat below level 1 is stepped over",
         Ftyp() + Atom("moov", U32(1) + std::string("mdat") + U64(24) + std::string(8, 'f') +
                                   Atom("free", "abcd")),
         4},
        {"64-bit size beyond 32 bits below level 1",
         Ftyp() +
             Atom("moov", U32(1) + std::string("free") + U64(1ull << 32) + std::string(8, 'f')),
         2},
        {"64-bit size smaller than its header",
         Ftyp() + U32(1) + "free" + U64(8) + std::string(8, 'f'), 1},
        {"64-bit mdat smaller than its header",
         Ftyp() + U32(1) + "mdat" + U64(8) + std::string(8, 'f'), 1},
        {"size 0 ends after its atom", Ftyp() + U32(0) + "mdat" + std::string(20, 'x'), 2},
        {"ftyp shorter than a header", U32(4) + "ftypM4A " + std::string(20, 'x'), 1},
        {"size beyond the file is cut to it", Ftyp() + AtomWithSize(5000, "free", "abcdefgh"), 2},
    };
    for (const BoundCase& c : cases) {
        VeltrixHarness harness;
        EXPECT_EQ(harness.Scan(c.file), -1) << c.label;
        EXPECT_EQ(atomCount, c.records) << c.label;
    }
}

TEST(AtomScan, ListHoldsAtMost1024Atoms) {
    VeltrixHarness harness;
    std::string file = Ftyp();
    // There are more atoms than the list holds, and the extra ones are dropped without an error.
    for (int i = 0; i < 1100; ++i) {
        file += Atom("free");
    }
    ASSERT_EQ(harness.Scan(file), -1);
    EXPECT_EQ(atomCount, ATOM_LIST_CAPACITY);
    // The last record kept ends the chain, as the last record does in a complete scan.
    EXPECT_EQ(atomList[ATOM_LIST_CAPACITY - 1].next, 0u);
}

// Items whose name starts with a zero byte match every parent name, so a file can nest
// moov.udta.meta.ilst.item chains without end; paths deeper than the buffer are cut.
TEST(AtomScan, DeepNestingCutsPathsWithoutOverrun) {
    VeltrixHarness harness;
    std::string inner = Atom("\xA9nam", Text("deep"));
    // Each pass wraps the chain in an item whose name starts with a zero byte, a moov and a
    // user-data chain. Twelve passes therefore nest well past sixty levels.
    for (int i = 0; i < 12; ++i) {
        inner = Atom(std::string("\0abc", 4), Atom("moov", UserDataWithItems(inner)));
    }
    ASSERT_EQ(harness.Scan(Ftyp() + Atom("moov", UserDataWithItems(inner))), -1);
    int deepest = 0;
    for (int i = 0; i < atomCount; ++i) {
        if (atomList[i].level > atomList[deepest].level) {
            deepest = i;
        }
    }
    EXPECT_GT(atomList[deepest].level, 60);
    char path[ATOM_PATH_BYTES];
    AtomPath(deepest, path);
    // The path is cut to fit the buffer and still ends in a terminator. The cut keeps the start of
    // the path.
    EXPECT_EQ(path[ATOM_PATH_BYTES - 1], '\0');
    EXPECT_EQ(std::string(path, 5), "moov.");
}

TEST(KnownAtoms, LookupRules) {
    struct Lookup {
        const char* name;
        const char* parent;
        const char* path;
        const char* row;
        int container;
        int box;
    };
    // KnownAtomIndex picks a row by name and parent, and for data also by the full path. An ilst
    // item matches the row named (..). data counts as a value only on an item path. mvhd under
    // trak, an unknown name in moov and data under udta all fall to the <()> row with BOX_ANY.
    const Lookup lookups[] = {
        {"hdlr", "meta", nullptr, "hdlr", CONTAINER_CHILD, BOX_VERSIONED},
        {"stsd", "stbl", nullptr, "stsd", CONTAINER_DUAL, BOX_VERSIONED},
        {"schi", "sinf", nullptr, "schi", CONTAINER_DUAL, BOX_SIMPLE},
        {"sbgp", "traf", nullptr, "sbgp", CONTAINER_CHILD, BOX_VERSIONED},
        {"loci", "udta", nullptr, "loci", CONTAINER_CHILD, BOX_PACKED_LANGUAGE},
        {"yrrc", "udta", nullptr, "yrrc", CONTAINER_CHILD, BOX_VERSIONED},
        {"free", "stbl", nullptr, "free", CONTAINER_CHILD, BOX_SIMPLE},
        {"uuid", "ilst", nullptr, "uuid", CONTAINER_CHILD, BOX_UUID},
        {"\xA9nam", "ilst", nullptr, "(..)", CONTAINER_PARENT, BOX_SIMPLE},
        {"name", "----", nullptr, "name", CONTAINER_CHILD, BOX_VERSIONED},
        {"alac", "alac", nullptr, "alac", CONTAINER_CHILD, BOX_SIMPLE},
        {"moov", "FILE_LEVEL", nullptr, "moov", CONTAINER_PARENT, BOX_SIMPLE},
        {"data", "\xA9nam", "moov.udta.meta.ilst.\xA9nam", "data", CONTAINER_CHILD, BOX_VERSIONED},
        {"data", "udta", "moov.udta", "<()>", CONTAINER_UNRECOGNISED, BOX_ANY},
        {"mvhd", "trak", nullptr, "<()>", CONTAINER_UNRECOGNISED, BOX_ANY},
        {"zzzz", "moov", nullptr, "<()>", CONTAINER_UNRECOGNISED, BOX_ANY},
    };
    for (const Lookup& l : lookups) {
        const int row =
            KnownAtomIndex(reinterpret_cast<const BYTE*>(l.name), l.parent, TRUE, l.path);
        // Only the first four characters of the row's name are compared, since the expected
        // strings are given as four-character names.
        EXPECT_EQ(std::string(knownAtoms[row].name, 4), l.row) << l.name << " in " << l.parent;
        EXPECT_EQ(knownAtoms[row].containerKind, l.container) << l.name << " in " << l.parent;
        EXPECT_EQ(knownAtoms[row].boxKind, l.box) << l.name << " in " << l.parent;
    }
    // These two checks fix the layout of the table's last rows.
    EXPECT_STREQ(knownAtoms[KNOWN_ATOM_ROWS - 1].name, "data");
    EXPECT_STREQ(knownAtoms[KNOWN_ATOM_ROWS - 3].name, "esds");
}

} // namespace
} // namespace veltrix_test
