/*
 * Checks path helpers on device paths of UTF-16 units with backslash separators in buffers of
 * MAX_PATH units. They split a path into parent and last component, append a separator or join
 * within the buffer, and decide whether a path lies below a folder. They also find the folder of
 * the running module from an environment variable that ScopedEnv sets per case.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "corvina/media/media_paths.h"
#include "platform/program.h"
#include "scoped_env.h"

namespace {

struct SplitCase {
    std::u16string path;
    std::u16string parent;
    std::u16string last;
};

// A path without a separator has an empty parent, a single component below the root has an empty
// parent rather than a lone backslash, and a trailing separator leaves an empty last component.
TEST(MediaPaths, ParentAndLastComponent) {
    const SplitCase cases[] = {
        {u"\\USBDisk\\a\\b.mp3", u"\\USBDisk\\a", u"b.mp3"},
        {u"\\USBDisk", u"", u"USBDisk"},
        {u"\\", u"", u""},
        {u"song.mp3", u"", u"song.mp3"},
        {u"\\USBDisk\\Music\\", u"\\USBDisk\\Music", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        WCHAR parent[MAX_PATH];
        ParentPath(c.path.c_str(), parent);
        EXPECT_EQ(std::u16string(parent), c.parent);
        EXPECT_EQ(std::u16string(LastComponent(c.path.c_str())), c.last);
    }
}

TEST(MediaPaths, AppendSeparatorAndJoinStayWithinABuffer) {
    WCHAR path[MAX_PATH] = u"\\USBDisk";
    EXPECT_TRUE(AppendSeparator(path));
    EXPECT_TRUE(AppendSeparator(path));
    EXPECT_EQ(std::u16string(path), u"\\USBDisk\\");
    WCHAR empty[MAX_PATH] = u"";
    EXPECT_TRUE(AppendSeparator(empty));
    EXPECT_EQ(empty[0], 0);

    // 259 units fill a buffer: no room for a separator.
    std::u16string full = u"\\" + std::u16string(258, u'a');
    // copy writes no terminator, so it is added by hand; 259 units plus the terminator fill all
    // MAX_PATH units.
    WCHAR longPath[MAX_PATH];
    full.copy(longPath, full.size());
    longPath[full.size()] = 0;
    EXPECT_FALSE(AppendSeparator(longPath));
    EXPECT_EQ(std::u16string(longPath), full);

    WCHAR joined[MAX_PATH];
    const std::u16string folder = u"\\USBDisk";
    // \USBDisk, a separator and 250 units make 259, the most that fits; one unit more fails and
    // leaves an empty string rather than a cut path.
    EXPECT_TRUE(JoinPath(joined, folder.c_str(), std::u16string(250, u'n').c_str()));
    EXPECT_EQ(wcslen(joined), 259u);
    EXPECT_FALSE(JoinPath(joined, folder.c_str(), std::u16string(251, u'n').c_str()));
    EXPECT_EQ(joined[0], 0);
    EXPECT_TRUE(JoinPath(joined, u"\\", u"a.mp3"));
    EXPECT_EQ(std::u16string(joined), u"\\a.mp3");
}

struct BelowCase {
    std::u16string path;
    bool below;
};

// Only plain components count: any '.', '..', empty component, trailing separator or forward slash
// gives false, while '..hidden' is an ordinary name. The folder must match a whole component,
// ignoring case, so \USBDiskette is not below it.
TEST(MediaPaths, BelowAFolderOnlyByPlainComponents) {
    const BelowCase cases[] = {
        {u"\\USBDisk\\Music", true},
        {u"\\usbdisk\\MUSIC\\a.mp3", true},
        {u"\\USBDisk", false},
        {u"\\USBDisk\\", false},
        {u"\\USBDiskette\\a", false},
        {u"\\Windows\\a", false},
        {u"\\USBDisk\\..\\Windows", false},
        {u"\\USBDisk\\Music\\..\\..\\Programs", false},
        {u"\\USBDisk\\.\\Music", false},
        {u"\\USBDisk\\Music/../../Windows", false},
        {u"\\USBDisk\\\\Music", false},
        {u"\\USBDisk\\Music\\", false},
        {u"\\USBDisk\\..hidden", true},
        {u"\\USBDisk\\" + std::u16string(250, u'x'), true},
        {u"\\USBDisk\\" + std::u16string(251, u'x'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(PathIsBelow(c.path.c_str(), u"\\USBDisk") != FALSE, c.below);
    }
}

struct ModuleCase {
    const char* module;
    BOOL result;
    std::u16string buffer;
};

// A module path with no separator returns FALSE and leaves the name itself in the buffer; one at
// the root yields an empty folder.
TEST(MediaPaths, ModuleDirectory) {
    const ModuleCase cases[] = {
        {"\\Programs\\Corvina.exe", TRUE, u"\\Programs"},
        {"\\Corvina.exe", TRUE, u""},
        {"Corvina.exe", FALSE, u"Corvina.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        testing_support::ScopedEnv module(platform::kModuleVariable, c.module);
        WCHAR buffer[MAX_PATH];
        EXPECT_EQ(ModuleDirectory(buffer), c.result);
        EXPECT_EQ(std::u16string(buffer), c.buffer);
    }
    // A name that does not fit the buffer would yield the folder of another file.
    testing_support::ScopedEnv module(platform::kModuleVariable,
                                      "\\" + std::string(300, 'p') + "\\Corvina.exe");
    WCHAR buffer[MAX_PATH];
    EXPECT_FALSE(ModuleDirectory(buffer));
    EXPECT_EQ(buffer[0], 0);
}

} // namespace
