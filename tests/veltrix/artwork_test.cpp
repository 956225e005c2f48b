// The artwork pass: which picture is written, under which name, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "mp4_builder.h"
#include "veltrix_harness.h"

namespace veltrix_test {
namespace {

// Each payload is a signature prefix followed by readable filler, so the byte comparison shows
// which payload ended up in which file.
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "jfif picture";
const std::string kExif = std::string("\xFF\xD8\xFF\xE1", 4) + "exif picture";
const std::string kAdobe = std::string("\xFF\xD8\xFF\xEE", 4) + "adobe picture";
const std::string kComment = std::string("\xFF\xD8\xFF\xFE", 4) + "comment first";
const std::string kIcc = std::string("\xFF\xD8\xFF\xE2", 4) + "ICC profile first";
const std::string kNeither = std::string("\xFF\xD8\xFE", 3) + "no third FF";
// kPng is 1000 bytes long: an 8-byte signature plus 992 filler bytes.
const std::string kPng = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(992, 'p');

// items is the item list placed in a typical file. written names the single file the pass should
// create, and bytes is that file's exact contents.
struct PictureCase {
    const char* label;
    std::string items;
    const char* written; // the one picture file expected, or nullptr
    std::string bytes;
};

TEST(Artwork, FirstPictureIsWrittenByItsKind) {
    // The first data value wins, whether the second one sits in the same covr item or in a later
    // item. The extension comes only from the payload's signature, never from the type code.
    // Payloads that match neither signature, including ones shorter than a signature, are written
    // under the bare name. A data atom holding only a type code and two bytes, or a file with no
    // covr at all, writes no file.
    const PictureCase cases[] = {
        {"JPEG, then PNG in one item", Atom("covr", Data(13, kJpeg) + Data(14, kPng)),
         "\\Temp\\test.jpg", kJpeg},
        {"PNG of 1000 bytes", Atom("covr", Data(14, kPng)), "\\Temp\\test.png", kPng},
        {"Exif JPEG", Atom("covr", Data(13, kExif)), "\\Temp\\test.jpg", kExif},
        {"JPEG starting with its tables",
         Atom("covr", Data(13, std::string("\xFF\xD8\xFF\xDB", 4) + "q")), "\\Temp\\test.jpg",
         std::string("\xFF\xD8\xFF\xDB", 4) + "q"},
        // Any marker after FF D8 FF: comment, ICC profile and Adobe segments come first from
        // cameras and editors.
        {"Adobe JPEG", Atom("covr", Data(13, kAdobe)), "\\Temp\\test.jpg", kAdobe},
        {"JPEG with a comment first", Atom("covr", Data(13, kComment)), "\\Temp\\test.jpg",
         kComment},
        {"JPEG with an ICC profile first", Atom("covr", Data(13, kIcc)), "\\Temp\\test.jpg", kIcc},
        {"neither kind", Atom("covr", Data(13, kNeither)), "\\Temp\\test", kNeither},
        {"payload shorter than a signature", Atom("covr", Data(14, "\x89PN")), "\\Temp\\test",
         "\x89PN"},
        {"type code is not looked at", Atom("covr", Data(1, kPng)), "\\Temp\\test.png", kPng},
        {"two items count together",
         Atom("\xA9nam", Text("t")) + Atom("covr", Data(14, kPng)) + Atom("covr", Data(13, kJpeg)),
         "\\Temp\\test.png", kPng},
        {"value too short for its header", Atom("covr", Atom("data", U32(13) + "ab")), nullptr, ""},
        {"no cover", Atom("\xA9nam", Text("t")), nullptr, ""},
    };
    for (const PictureCase& c : cases) {
        // A fresh harness per case keeps one case's files out of the next case.
        VeltrixHarness harness;
        ASSERT_EQ(harness.Run(TypicalFile(c.items)), 0) << c.label;
        // All three candidate names are checked every time. A case therefore fails both when the
        // wrong extension is used and when more than one file appears.
        for (const char* path : {"\\Temp\\test.jpg", "\\Temp\\test.png", "\\Temp\\test"}) {
            const auto bytes = harness.Root().ReadFile(path);
            if (c.written != nullptr && std::string(path) == c.written) {
                ASSERT_TRUE(bytes.has_value()) << c.label;
                EXPECT_EQ(*bytes, Bytes(c.bytes)) << c.label;
            } else {
                EXPECT_FALSE(bytes.has_value()) << c.label << ": " << path;
            }
        }
    }
}

TEST(Artwork, MissingTempFolderWritesNothing) {
    VeltrixHarness harness;
    // The folder is removed on the host side, so the pass has nowhere to write.
    std::filesystem::remove_all(harness.Root().HostOf("\\Temp"));
    EXPECT_EQ(harness.Run(TypicalFile(Atom("covr", Data(13, kJpeg)))), 0);
    EXPECT_FALSE(harness.Root().Exists("\\Temp"));
    // The run still succeeds, and the rest of the root, such as the ini file, stays in place.
    EXPECT_TRUE(harness.Root().Exists("\\Windows\\m4a.ini"));
}

} // namespace
} // namespace veltrix_test
