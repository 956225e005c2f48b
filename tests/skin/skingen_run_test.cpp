// Runs the skingen program itself: repeatability, and the contact sheet's reading of the files.

#include "file_bytes.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "temp_folder.h"

namespace skin {
namespace {

namespace fs = std::filesystem;

// A fresh folder for one run, removed afterwards.
struct TempFolder {
    platform::TemporaryFolder folder = testing_support::MakeTempFolder("skingen-test");

    fs::path path() const { return folder.Path(); }
};

// Runs the built program through the shell with its standard error sent to error_log; the exit
// code when it ended normally, or -1 when it ended on a signal or std::system gave no exited
// status.
int run_skingen(const std::string& arguments, const fs::path& error_log) {
    const std::string command =
        "'" + std::string(SKINGEN_PATH) + "' " + arguments + " 2>'" + error_log.string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// Regenerates the whole skin into a fresh folder and compares each file already under
// SKIN_OUTPUT_DIR's corvina and halvane folders byte for byte with its new twin, so output that
// varies from run to run fails here.
TEST(Skingen, DrawsTheSameBytesOnEveryRun) {
    TempFolder temp;
    // An empty path would send the run's output relative to the working directory.
    ASSERT_FALSE(temp.path().empty());
    ASSERT_EQ(run_skingen(quoted(temp.path() / "again"), temp.path() / "stderr"), 0);
    int compared = 0;
    for (const char* library : {"corvina", "halvane"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(SKIN_OUTPUT_DIR) / library)) {
            const auto fresh = temp.path() / "again" / library / entry.path().filename();
            EXPECT_EQ(read_file_bytes(entry.path().string()), read_file_bytes(fresh.string()))
                << fresh;
            ++compared;
        }
    }
    // More than 50 files must have been compared, so an empty or missing output folder cannot pass
    // by comparing nothing.
    EXPECT_GT(compared, 50);
}

// Three paths after the flag: the sheet to write, the skin folder and a window shape,
// CORVINA_WINDOW_SHAPE unless given.
std::string contact_sheet_arguments(const fs::path& sheet, const fs::path& skin,
                                    const fs::path& region = CORVINA_WINDOW_SHAPE) {
    return "--contact-sheet " + quoted(sheet) + " " + quoted(skin) + " " + quoted(region);
}

TEST(Skingen, ContactSheetReadsTheSkinBackIntoAPng) {
    TempFolder temp;
    const auto sheet = temp.path() / "sheet.png";
    ASSERT_EQ(run_skingen(contact_sheet_arguments(sheet, SKIN_OUTPUT_DIR), temp.path() / "stderr"),
              0);
    const auto bytes = read_file_bytes(sheet.string());
    ASSERT_TRUE(bytes.has_value());
    ASSERT_GT(bytes->size(), 8u);
    // Bytes 1 to 3 of the PNG signature spell PNG; the size check above keeps the eight signature
    // bytes in range.
    EXPECT_EQ(std::string(bytes->begin() + 1, bytes->begin() + 4), "PNG");
}

TEST(Skingen, ContactSheetRefusesABitmapItCannotRead) {
    TempFolder temp;
    const auto copy = temp.path() / "skin";
    fs::copy(SKIN_OUTPUT_DIR, copy, fs::copy_options::recursive);
    // Cutting one bitmap to 600 bytes leaves a file the contact sheet cannot read; the run must
    // end with 1, name the file on standard error and write no sheet.
    fs::resize_file(copy / "halvane" / "507.bmp", 600);
    const auto log = temp.path() / "stderr";
    EXPECT_EQ(run_skingen(contact_sheet_arguments(temp.path() / "sheet.png", copy), log), 1);
    // A missing log becomes empty text, so the find below fails the test instead of reading an
    // empty optional.
    const auto message = read_file_bytes(log.string()).value_or(std::vector<std::uint8_t>{});
    EXPECT_NE(std::string(message.begin(), message.end()).find("507.bmp"), std::string::npos);
    EXPECT_FALSE(fs::exists(temp.path() / "sheet.png"));
}

TEST(Skingen, ContactSheetRefusesAWindowShapeItCannotRead) {
    TempFolder temp;
    const auto shape = temp.path() / "shape.rgn";
    // A 40-byte file of ones that the program must refuse as a window shape, naming it in the
    // error and writing no sheet.
    ASSERT_TRUE(write_file_bytes(shape.string(), std::vector<std::uint8_t>(40, 1)));
    const auto log = temp.path() / "stderr";
    EXPECT_EQ(run_skingen(
                  contact_sheet_arguments(temp.path() / "sheet.png", SKIN_OUTPUT_DIR, shape), log),
              1);
    const auto message = read_file_bytes(log.string()).value_or(std::vector<std::uint8_t>{});
    EXPECT_NE(std::string(message.begin(), message.end()).find("shape.rgn"), std::string::npos);
    EXPECT_FALSE(fs::exists(temp.path() / "sheet.png"));
}

TEST(Skingen, RejectsAnUnknownCommandLine) {
    TempFolder temp;
    // Exit code 2 for a command line the program does not accept: no arguments, or the flag with
    // one or two paths instead of three.
    EXPECT_EQ(run_skingen("", temp.path() / "stderr"), 2);
    EXPECT_EQ(run_skingen("--contact-sheet only-one-argument", temp.path() / "stderr"), 2);
    EXPECT_EQ(run_skingen("--contact-sheet sheet.png skin-without-shape", temp.path() / "stderr"),
              2);
}

} // namespace
} // namespace skin
