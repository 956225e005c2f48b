#include <gtest/gtest.h>

#include <dirent.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/src/directory_listing_cache.h"
#include "platform/temporary_folder.h"
#include "temp_folder.h"

namespace {

using platform::DirectoryListingCache;
using platform::DirectoryRead;

// One directory read through the cache as a search reads it: the entries handed over, then the
// rest from the stream.
struct Reading {
    std::vector<std::string> names;
    DirectoryRead read;
};

Reading ReadThrough(DirectoryListingCache& cache, const std::string& path,
                    long fsType = EXT4_SUPER_MAGIC) {
    Reading reading;
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) {
        ADD_FAILURE() << "cannot open " << path;
        return reading;
    }
    struct stat info;
    EXPECT_EQ(fstat(dirfd(dir), &info), 0);
    reading.read = cache.Read(dir, info, fsType);
    const auto& entries = reading.read.entries;
    for (size_t i = 0; entries && i < entries->Size(); ++i) {
        reading.names.push_back((*entries)[i].name);
    }
    while (!reading.read.complete) {
        const dirent* entry = readdir(dir);
        if (entry == nullptr) {
            break;
        }
        reading.names.push_back(entry->d_name);
    }
    closedir(dir);
    return reading;
}

// The directory as a plain read lists it.
std::vector<std::string> FreshRead(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    while (dir != nullptr) {
        const dirent* entry = readdir(dir);
        if (entry == nullptr) {
            closedir(dir);
            break;
        }
        names.push_back(entry->d_name);
    }
    return names;
}

void Touch(const std::string& path) {
    std::ofstream(path).put('x');
}

class DirectoryListingCacheTest : public testing::Test {
protected:
    std::string MakeDir(const std::string& name, int files) const {
        const std::string path = folder_.Path() + "/" + name;
        std::filesystem::create_directory(path);
        for (int i = 0; i < files; ++i) {
            Touch(path + "/f" + std::to_string(i));
        }
        return path;
    }

    platform::TemporaryFolder folder_ = testing_support::MakeTempFolder("listing-cache-test");
};

// A listing is reused while its directory is unchanged, read again after a change, and only the
// most recently used directories are kept.
TEST_F(DirectoryListingCacheTest, KeepsTheRecentListingsOfUnchangedDirectories) {
    DirectoryListingCache cache({.directories = 2, .entriesPerDirectory = 100});
    const std::string a = MakeDir("a", 3), b = MakeDir("b", 3), c = MakeDir("c", 3);
    const auto first = ReadThrough(cache, a);
    EXPECT_EQ(first.names, FreshRead(a));
    ASSERT_TRUE(first.read.complete);
    EXPECT_EQ(ReadThrough(cache, a).read.entries, first.read.entries);

    Touch(a + "/new");
    const auto changed = ReadThrough(cache, a);
    EXPECT_NE(changed.read.entries, first.read.entries);
    EXPECT_EQ(changed.names, FreshRead(a));

    const auto keptB = ReadThrough(cache, b).read.entries;
    EXPECT_EQ(ReadThrough(cache, a).read.entries, changed.read.entries);
    ReadThrough(cache, c); // b is now the least recently used one and goes
    EXPECT_EQ(ReadThrough(cache, a).read.entries, changed.read.entries);
    EXPECT_NE(ReadThrough(cache, b).read.entries, keptB);
}

// Where nothing may be kept, the directory is still listed whole and every change is seen: a
// directory beyond the entry bound, a file system whose changes inotify may miss, a process that
// gets no inotify instance.
TEST_F(DirectoryListingCacheTest, ListsWholeWhereNothingIsKept) {
    const struct {
        const char* what;
        size_t entries;
        long fsType;
        DirectoryListingCache::InotifyOpener inotify;
    } cases[] = {
        {"more entries than the bound", 8, EXT4_SUPER_MAGIC, DirectoryListingCache::OpenInotify},
        {"FAT", 100, MSDOS_SUPER_MAGIC, DirectoryListingCache::OpenInotify},
        {"NFS", 100, NFS_SUPER_MAGIC, DirectoryListingCache::OpenInotify},
        {"overlay", 100, OVERLAYFS_SUPER_MAGIC, DirectoryListingCache::OpenInotify},
        {"no inotify", 100, EXT4_SUPER_MAGIC, [] { return -1; }},
    };
    int round = 0;
    for (const auto& c : cases) {
        DirectoryListingCache cache({4, c.entries}, c.inotify);
        const std::string path = MakeDir("d" + std::to_string(round++), 20);
        const auto first = ReadThrough(cache, path, c.fsType);
        EXPECT_EQ(first.names, FreshRead(path)) << c.what;
        EXPECT_FALSE(first.read.complete) << c.what;
        Touch(path + "/new");
        EXPECT_EQ(ReadThrough(cache, path, c.fsType).names, FreshRead(path)) << c.what;
    }
}

// A forked child shares the parent's inotify queue; were it to read that queue, it would take the
// events that the parent's listings depend on.
TEST_F(DirectoryListingCacheTest, AForkedChildLeavesTheParentsEventsAlone) {
    DirectoryListingCache cache({.directories = 4, .entriesPerDirectory = 100});
    const std::string path = MakeDir("d", 3);
    ReadThrough(cache, path);
    Touch(path + "/new");
    const pid_t child = fork();
    if (child == 0) {
        ReadThrough(cache, path);
        _exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(ReadThrough(cache, path).names, FreshRead(path));
}

} // namespace
