// A whole run in a device root: the old outputs removed, the profile file written byte for byte,
// the picture written, and nothing written for a refused file.
#include <gtest/gtest.h>

#include "mp4_builder.h"
#include "temp_device_root.h"
#include "veltrix/tag_extractor.h"
#include "veltrix_harness.h"

namespace veltrix_test {
namespace {

using testing_support::Utf16Le;

// Cover bytes built with an explicit length for the leading four; the run is expected to write
// them unchanged to \Temp\test.jpg.
const std::string kCover = std::string("\xFF\xD8\xFF\xE0", 4) + "a small cover";

// A file with all four captured items and one type-13 cover, so a successful run fills every tags
// field and writes a picture.
std::string TaggedFile() {
    return TypicalFile(Atom("\xA9nam", Text("Hello")) +
                       Atom("\xA9"
                            "ART",
                            Text("Ann")) +
                       Atom("\xA9"
                            "alb",
                            Text("Sea")) +
                       Atom("\xA9"
                            "day",
                            Text("2009")) +
                       Atom("covr", Data(13, kCover)));
}

// Puts stale files at every output path, so the tests can tell which ones a run removes or
// replaces.
void LeaveOldOutputs(VeltrixHarness& harness) {
    harness.Root().WriteFile("\\Temp\\test.jpg", "old jpeg");
    harness.Root().WriteFile("\\Temp\\test.png", "old png");
    harness.Root().WriteFile("\\Temp\\test", "old picture of no known kind");
    harness.Root().WriteFile("\\Windows\\m4a.ini", "old tags");
}

TEST(TagExtractor, RunWritesTheProfileAndThePicture) {
    VeltrixHarness harness;
    LeaveOldOutputs(harness);
    ASSERT_EQ(harness.Run(TaggedFile()), 0);
    EXPECT_EQ(harness.Root().ReadFile("\\Windows\\m4a.ini"),
              Utf16Le(u"[M4A]\ntitle=Hello\nartist=Ann\nalbum=Sea\nyear=2009\n"));
    EXPECT_EQ(harness.Root().ReadFile("\\Temp\\test.jpg"), Bytes(kCover));
    // Only the picture of the cover's kind is written; the stale png and the extensionless test
    // file are removed, not kept beside it.
    EXPECT_FALSE(harness.Root().Exists("\\Temp\\test.png"));
    EXPECT_FALSE(harness.Root().Exists("\\Temp\\test"));
    EXPECT_EQ(harness.Out(), "Atom \"\xC2\xA9nam\" contains: Hello\nAtom \"\xC2\xA9"
                             "ART\" contains: Ann\n"
                             "Atom \"\xC2\xA9"
                             "alb\" contains: Sea\nAtom \"\xC2\xA9"
                             "day\" contains: 2009\n"
                             "Atom \"covr\" contains: 1 piece of artwork\n");
}

TEST(TagExtractor, MissingInputStillWritesEmptyTags) {
    // Neither path leads the run to the tagged file at kInputPath; the run still returns 0,
    // removes the old pictures, prints nothing and writes a tags file with empty fields.
    for (const char16_t* path : {u"\\Music\\absent.m4a", u"\"\\Music\\song.m4a\""}) {
        VeltrixHarness harness;
        LeaveOldOutputs(harness);
        harness.Root().WriteFile(kInputPath, TaggedFile());
        ASSERT_EQ(RunTagExtractor(path), 0);
        EXPECT_EQ(harness.Root().ReadFile("\\Windows\\m4a.ini"),
                  Utf16Le(u"[M4A]\ntitle=\nartist=\nalbum=\nyear=\n"));
        EXPECT_FALSE(harness.Root().Exists("\\Temp\\test.jpg"));
        EXPECT_FALSE(harness.Root().Exists("\\Temp\\test.png"));
        EXPECT_EQ(harness.Out(), "");
    }
}

TEST(TagExtractor, RefusedFileLeavesNoOutputs) {
    // Plain text is refused with code 1, and an ftyp whose brand is qt followed by two spaces with
    // code 2.
    const std::pair<std::string, int> refused[] = {
        {"plain text, named .m4a\n", 1},
        {Ftyp("qt  ") + Atom("moov"), 2},
    };
    for (const auto& [file, code] : refused) {
        VeltrixHarness harness;
        LeaveOldOutputs(harness);
        EXPECT_EQ(harness.Run(file), code);
        // The stale files planted before the run are gone too, so a refusal deletes old outputs
        // but writes none.
        EXPECT_FALSE(harness.Root().Exists("\\Windows\\m4a.ini"));
        EXPECT_FALSE(harness.Root().Exists("\\Temp\\test.jpg"));
        EXPECT_FALSE(harness.Root().Exists("\\Temp\\test.png"));
        EXPECT_FALSE(harness.Root().Exists("\\Temp\\test"));
    }
}

TEST(TagExtractor, FolderNamedLikeAnOutputIsLeftAlone) {
    VeltrixHarness harness;
    // A directory at the jpg output path, with a file inside, must survive the removal of stale
    // outputs, and the tags file is still written.
    harness.Root().MakeDir("\\Temp\\test.jpg");
    harness.Root().WriteFile("\\Temp\\test.jpg\\keep.txt", "kept");
    ASSERT_EQ(harness.Run(TaggedFile()), 0);
    EXPECT_TRUE(harness.Root().IsDir("\\Temp\\test.jpg"));
    EXPECT_TRUE(harness.Root().Exists("\\Temp\\test.jpg\\keep.txt"));
    EXPECT_EQ(harness.Root().ReadFile("\\Windows\\m4a.ini"),
              Utf16Le(u"[M4A]\ntitle=Hello\nartist=Ann\nalbum=Sea\nyear=2009\n"));
}

TEST(TagExtractor, GppFileWritesItsCoverButNoTags) {
    VeltrixHarness harness;
    // With brand 3gp6 the item named 0xA9 then nam is not captured, yet the cover is still
    // written.
    ASSERT_EQ(harness.Run(TypicalFile(
                  Atom("\xA9nam", Text("Hidden")) + Atom("covr", Data(13, kCover)), "3gp6")),
              0);
    EXPECT_EQ(harness.Root().ReadFile("\\Windows\\m4a.ini"),
              Utf16Le(u"[M4A]\ntitle=\nartist=\nalbum=\nyear=\n"));
    EXPECT_EQ(harness.Root().ReadFile("\\Temp\\test.jpg"), Bytes(kCover));
}

} // namespace
} // namespace veltrix_test
