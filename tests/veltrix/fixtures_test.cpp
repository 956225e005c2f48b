// Real files made by ffmpeg and mutagen: Veltrix's outputs against what those tools say the files
// hold (NAME.expected, written by make_fixtures.sh).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "mp4_builder.h"
#include "veltrix/atom_list.h"
#include "veltrix_harness.h"

namespace veltrix_test {
namespace {

// Reads the fixture named name from the directory given by VELTRIX_FIXTURES as raw bytes; a file
// that does not open yields an empty string, since the stream buffer has nothing to copy.
std::string FixtureBytes(const std::string& name) {
    std::ifstream in(std::string(VELTRIX_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Parses NAME.expected as KEY=VALUE lines, splitting at the first '=' so a value may itself hold
// '='. A line with no '=' makes find return npos, and npos + 1 wraps to 0, so the whole line
// becomes both key and value. A repeated key keeps its last value.
std::map<std::string, std::string> Expected(const std::string& name) {
    std::map<std::string, std::string> values;
    std::istringstream lines(FixtureBytes(name + ".expected"));
    std::string line;
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

TEST(Fixtures, TagsAndCoversAgreeWithMutagen) {
    // The album artist files hold aART after the artist, as ffmpeg and mutagen write it.
    for (const std::string name : {"ffmpeg_tags", "mutagen_full", "png_cover", "two_covers",
                                   "ffmpeg_album_artist", "mutagen_album_artist"}) {
        VeltrixHarness harness;
        ASSERT_EQ(harness.Run(FixtureBytes(name + ".m4a")), 0) << name;
        auto expected = Expected(name);
        EXPECT_EQ(harness.TagsFile(),
                  "[M4A]\ntitle=" + expected["title"] + "\nartist=" + expected["artist"] +
                      "\nalbum=" + expected["album"] + "\nyear=" + expected["year"] + "\n")
            << name;

        const std::string report = harness.Out();
        // std::stoi throws on an empty string, and operator[] inserts one for a missing key, so
        // every fixture's expected file must carry a covers line.
        const int covers = std::stoi(expected["covers"]);
        if (covers == 0) {
            EXPECT_EQ(report.find("artwork"), std::string::npos) << name;
        } else {
            // The wording follows the count: 1 gives "1 piece of artwork", 2 gives "2 pieces of
            // artwork".
            const std::string pieces = covers == 1 ? " piece of artwork\n" : " pieces of artwork\n";
            EXPECT_NE(report.find("Atom \"covr\" contains: " + std::to_string(covers) + pieces),
                      std::string::npos)
                << name;
            // first_cover names a fixture file, and its extension, taken from the first '.', picks
            // the output name: cover.png would be compared with \Temp\test.png.
            const std::string cover = expected["first_cover"];
            EXPECT_EQ(harness.Root().ReadFile("\\Temp\\test" + cover.substr(cover.find('.'))),
                      Bytes(FixtureBytes(cover)))
                << name;
        }
        // Pairs of expected key and report prefix; the keys genre and album_artist map to the
        // atoms gnre and aART, and a key absent from the expected file is not checked.
        const std::pair<const char*, const char*> lines[] = {
            {"trkn", "Atom \"trkn\" contains: "}, {"disk", "Atom \"disk\" contains: "},
            {"cpil", "Atom \"cpil\" contains: "}, {"genre", "Atom \"gnre\" contains: "},
            {"tmpo", "Atom \"tmpo\" contains: "}, {"album_artist", "Atom \"aART\" contains: "},
        };
        for (const auto& [key, prefix] : lines) {
            if (expected.count(key)) {
                EXPECT_NE(report.find(prefix + expected[key] + "\n"), std::string::npos)
                    << name << " " << key;
            }
        }
        // The freeform entry holds NAME=VALUE after its own key, e.g. freeform=MOOD=calm: Expected
        // keeps MOOD=calm, and this second split gives the bracketed name MOOD and the value calm.
        if (expected.count("freeform")) {
            const std::string freeform = expected["freeform"];
            const size_t equals = freeform.find('=');
            EXPECT_NE(report.find("Atom \"----\" [" + freeform.substr(0, equals) +
                                  "] contains: " + freeform.substr(equals + 1) + "\n"),
                      std::string::npos)
                << name;
        }
    }
}

// ffmpeg's sample table holds an sgpd atom, so its title value is not record 23 and its album value
// is record 33: the title and album are still captured, from their item names.
TEST(Fixtures, FfmpegLayoutMovesTheValues) {
    VeltrixHarness harness;
    ASSERT_EQ(harness.Run(FixtureBytes("ffmpeg_tags.m4a")), 0);
    int titleValue = -1;
    // Keeps the last data atom that directly follows the atom named 0xA9 then nam, so the index
    // checked is the title's value record.
    for (int i = 1; i < atomCount; ++i) {
        if (AtomNamed(i, "data") && AtomNamed(i - 1, "\xA9nam")) {
            titleValue = i;
        }
    }
    EXPECT_EQ(titleValue, 29);
    // The literal is split because a hex escape runs on through every hex digit: written as one
    // piece, the a of alb would join the 0xA9 escape.
    EXPECT_TRUE(AtomNamed(32, "\xA9"
                              "alb"));
    EXPECT_EQ(harness.TagsFile(),
              "[M4A]\ntitle=Morning Tide\nartist=Lena Hart\nalbum=Harbour Songs\nyear=2009\n");
}

TEST(Fixtures, GppAssetsAsFfmpegWroteThem) {
    VeltrixHarness harness;
    ASSERT_EQ(harness.Run(FixtureBytes("assets.3gp")), 0);
    auto expected = Expected("assets");
    EXPECT_EQ(harness.Out(), "User data \"titl\" [lang=eng (utf8)] : " + expected["titl"] + "\n" +
                                 "User data \"auth\" [lang=eng (utf8)] : " + expected["auth"] +
                                 "\n" +
                                 "User data \"albm\" [lang=eng (utf8)] : " + expected["albm"] +
                                 "\n" + "User data \"yrrc\" : " + expected["yrrc"] + "\n");
    // The 3gp user data items are printed but none of them is captured, so every field in the tags
    // file stays empty.
    EXPECT_EQ(harness.TagsFile(), "[M4A]\ntitle=\nartist=\nalbum=\nyear=\n");
}

} // namespace
} // namespace veltrix_test
