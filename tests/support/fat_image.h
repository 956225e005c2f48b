// FAT images for the tests that need a real FAT file system: made with mkfs.fat, filled with
// mtools (as a person's computer writes a stick, long names and short-only ones), checked with
// fsck.fat, and mounted through FUSE as the head unit's USB disk. Where this machine cannot mount
// one, the tests skip with the reason (FatImagesSkipReason).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/temporary_folder.h"

namespace testing_support {

// The words every skipped FAT test starts its reason with; .ci/run looks for them.
inline constexpr const char* kFatSkipPrefix = "FAT image tests skipped: ";

// Why FAT images cannot be made and mounted here (FUSE, fusefat, dosfstools, mtools, or a trial
// mount that failed); empty when they can. Found once per process.
const std::string& FatImagesProblem();

// Skips the test, with kFatSkipPrefix and the reason, where FAT images cannot be mounted.
#define SKIP_WITHOUT_FAT_IMAGES()                                                                  \
    do {                                                                                           \
        if (!testing_support::FatImagesProblem().empty()) {                                        \
            GTEST_SKIP() << testing_support::kFatSkipPrefix                                        \
                         << testing_support::FatImagesProblem();                                   \
        }                                                                                          \
    } while (false)

// Runs a tool with arguments (found on PATH); its exit code (-1 when it could not run) and what it
// printed on standard output and error.
struct ToolRun {
    int code = -1;
    std::string output;
};
ToolRun RunTool(const std::vector<std::string>& argv);

// An image file in a temporary folder of its own.
class FatImageFile {
public:
    // fatBits 16 or 32; sizeMiB the image's size. Nothing, with the tool's words, when mkfs.fat
    // fails.
    static std::optional<FatImageFile> Make(int fatBits, int sizeMiB, std::string& problem);

    const std::string& Path() const { return path_; }
    // The folder beside the image, for the test's other files.
    const std::string& Folder() const { return folder_.Path(); }

    // Writes a file at a path of the image ("Music/a.m4a", folders made as needed) with mtools. A
    // valid upper-case 8.3 name gets only its short name, as an old tool writes it; any other a
    // long name as well. An existing file of that name is overwritten. False with the tool's
    // words in problem.
    bool Add(const std::string& imagePath, std::string_view bytes, std::string& problem) const;
    bool MakeFolder(const std::string& imagePath, std::string& problem) const;
    // Copies what a host folder holds into the image's root, folders and all, in one run of
    // mcopy (in the order the host lists them, so the image's order is not sorted).
    bool AddTree(const std::string& hostFolder, std::string& problem) const;
    bool Delete(const std::string& imagePath, std::string& problem) const;
    // The bytes of a file of the image, read with mtools (not through any mount).
    std::optional<std::string> Read(const std::string& imagePath) const;
    // The names of a folder of the image in its FAT directory order (long names where there are).
    std::vector<std::string> List(const std::string& imagePath) const;
    // The image file's own bytes, all of them: to tell that not one changed.
    std::string Bytes() const;
    // fsck.fat -n: true when it finds nothing to mend; its report either way.
    bool Clean(std::string& report) const;

private:
    FatImageFile(platform::TemporaryFolder folder, std::string path);

    platform::TemporaryFolder folder_;
    std::string path_;
};

// Every mount below a folder, from /proc/self/mountinfo.
std::vector<std::string> MountsBelow(const std::string& folder);
// Unmounts lazily whatever is still mounted below a folder (a test that failed half-way), so no
// mount outlives the test; true when there was nothing to unmount.
bool UnmountAllBelow(const std::string& folder);

} // namespace testing_support
