// The resource compiler's inputs: band tables and manifests, and the faults it must stop a build
// for instead of writing a wrong resource.
#include <gtest/gtest.h>

#include "manifest.h"
#include "platform/byte_order.h"
#include "region_table.h"

namespace {

using platform::ReadU32;

// A table has one "bounds left top right bottom" line and one "top bottom: spans" line per band,
// with # comments. The three bands give 1 + 2 + 1 = 4 rectangles.
TEST(RegionTable, CompilesBandsInOrder) {
    const std::string table = "# a frame\n"
                              "bounds 0 0 10 6\n"
                              "0 2: 0-10   # top bar\n"
                              "2 4: 0-3 7-10\n"
                              "4 6: 0-10\n";
    std::vector<uint8_t> data;
    std::string error;
    ASSERT_TRUE(rescomp::CompileRegionTable(table, data, error)) << error;
    ASSERT_EQ(data.size(), 32u + 4 * 16);
    // The same header layout as a region: 4 rectangles of 16 bytes give 64, and the bounds are 0,0
    // to 10,6.
    const uint32_t header[] = {32, 1, 4, 64, 0, 0, 10, 6};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(ReadU32(data, i * 4), header[i]) << i;
    }
    // The span 7-10 of band 2-4 becomes left 7, top 2, right 10, bottom 4.
    const uint32_t second[] = {7, 2, 10, 4}; // the third rectangle: right part of the middle band
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ReadU32(data, 32 + 2 * 16 + i * 4), second[i]);
    }
}

TEST(RegionTable, RefusesTablesThatDescribeAnotherShape) {
    const char* bad[] = {
        "0 2: 0-10\n",                                   // no bounds
        "bounds 0 0 10 4\n",                             // no bands
        "bounds 0 0 10 4\n0 2: 0-10\n1 4: 0-10\n",       // bands overlap
        "bounds 0 0 10 4\n2 4: 0-10\n0 2: 0-10\n",       // bands out of order
        "bounds 0 0 10 4\n0 4: 5-10 0-4\n",              // spans out of order
        "bounds 0 0 10 4\n0 4: 0-5 5-10\n",              // spans touch
        "bounds 0 0 10 4\n0 4: 3-3\n",                   // empty span
        "bounds 0 0 10 4\n4 0: 0-10\n",                  // empty band
        "bounds 0 0 10 4\n0 4:\n",                       // band without spans
        "bounds 0 0 10 4\n0 4: 0-11\n",                  // wider than the bounds
        "bounds 0 0 10 4\n0 3: 0-10\n",                  // shorter than the bounds
        "bounds 0 0 10 4\n0 4: 0-10 x\n",                // not a span
        "bounds 0 0 10 4\n0 4: 0-10\nbounds 0 0 10 4\n", // bounds twice
    };
    // Each bad table must both fail and give a reason in error.
    for (const char* table : bad) {
        std::vector<uint8_t> data;
        std::string error;
        EXPECT_FALSE(rescomp::CompileRegionTable(table, data, error)) << table;
        EXPECT_FALSE(error.empty()) << table;
    }
}

// Lines hold type, name and file. A quoted file may contain spaces, relative files are joined to
// "/base", absolute ones are kept, and a numeric type can carry a string name.
TEST(Manifest, ReadsTypesNamesAndFiles) {
    const std::string text = "# comment\n"
                             "\n"
                             "BITMAP 147 skin/147.bmp\n"
                             "  ICON 101   \"folder with space/101.ico\"  \n"
                             "RGN 177 /abs/window.rgn\n"
                             "40000 Welcome notes.txt\n";
    std::vector<rescomp::ManifestItem> items;
    std::string error;
    ASSERT_TRUE(rescomp::ParseManifest(text, "/base", items, error)) << error;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].kind, rescomp::ManifestItem::Kind::Bitmap);
    EXPECT_EQ(items[0].name.number, 147);
    EXPECT_EQ(items[0].file, "/base/skin/147.bmp");
    EXPECT_EQ(items[1].kind, rescomp::ManifestItem::Kind::Icon);
    EXPECT_EQ(items[1].file, "/base/folder with space/101.ico");
    EXPECT_EQ(items[2].type.text, u"RGN");
    EXPECT_EQ(items[2].file, "/abs/window.rgn");
    EXPECT_EQ(items[3].type.number, 40000);
    EXPECT_EQ(items[3].name.text, u"Welcome");
    EXPECT_EQ(items[3].line, 6);
}

// The refusals are: a missing file, name 0, name 65536, trailing letters, a hyphen in a name, a
// slash in a type, the same RGN 177 in another case, and a numeric type that equals BITMAP.
TEST(Manifest, RefusalsNameTheLine) {
    struct Case {
        std::string text;
        std::string line;
    };
    const Case cases[] = {
        {"BITMAP 147\n", "line 1"},
        {"# x\nBITMAP 0 a.bmp\n", "line 2"},
        {"BITMAP 65536 a.bmp\n", "line 1"},
        {"BITMAP 12abc a.bmp\n", "line 1"},
        {"BITMAP na-me a.bmp\n", "line 1"},
        {"RG/N 1 a.bin\n", "line 1"},
        {"RGN 177 a.rgn\nrgn 177 b.rgn\n", "line 2"},
        {"BITMAP 5 a.bmp\n2 5 b.bmp\n", "line 2"}, // type 2 is RT_BITMAP
    };
    for (const Case& c : cases) {
        std::vector<rescomp::ManifestItem> items;
        std::string error;
        EXPECT_FALSE(rescomp::ParseManifest(c.text, "/base", items, error)) << c.text;
        // rfind with position 0 is a prefix test: the message must begin with "line N:".
        EXPECT_EQ(error.rfind(c.line + ":", 0), 0u) << c.text << " -> " << error;
    }
}

} // namespace
