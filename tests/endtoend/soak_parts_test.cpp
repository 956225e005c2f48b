// The soak's own parts, which its verdict rests on: the seeded events (a failed run must be
// repeatable event for event) and the snapshot of the device root (it must see a touched file).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "root_snapshot.h"
#include "shared/headunit_interface.h"
#include "soak_events.h"
#include "temp_device_root.h"

namespace endtoend {
namespace {

std::vector<std::string> Described(const std::vector<SoakEvent>& events) {
    std::vector<std::string> lines;
    for (const SoakEvent& e : events) {
        lines.push_back(e.Describe() + " then " + std::to_string(e.pauseMs) + " ms");
    }
    return lines;
}

TEST(SoakEvents, ASeedGivesTheSameEventsAndTheDiskAlternates) {
    const auto events = MakeSoakEvents(20261213, 5000);
    EXPECT_EQ(Described(events), Described(MakeSoakEvents(20261213, 5000)));
    EXPECT_NE(Described(events), Described(MakeSoakEvents(20261214, 5000)));
    // A shorter run is the start of a longer one.
    const auto start = MakeSoakEvents(20261213, 300);
    EXPECT_TRUE(std::equal(
        start.begin(), start.end(), events.begin(),
        [](const SoakEvent& a, const SoakEvent& b) { return a.Describe() == b.Describe(); }));

    std::set<SoakKind> kinds;
    bool inserted = true;
    for (const SoakEvent& e : events) {
        kinds.insert(e.kind);
        if (e.kind == SoakKind::UsbRemove || e.kind == SoakKind::UsbInsert) {
            EXPECT_EQ(e.kind == SoakKind::UsbRemove, inserted);
            inserted = !inserted;
        }
        if (e.kind == SoakKind::Tap) {
            EXPECT_TRUE(e.x >= 0 && e.x < 800 && e.y >= 0 && e.y < 480) << e.Describe();
        }
    }
    EXPECT_EQ(kinds.size(), 6u);

    // Bursts of choices: runs of kBurstMin or more media choices within a second.
    const auto isChoice = [](const SoakEvent& e) {
        if (e.kind == SoakKind::Key) {
            return e.value == KEY_AUDIO || e.value == KEY_VIDEO || e.value == KEY_PHOTO;
        }
        return e.kind == SoakKind::Tap && e.x >= 67 && e.x < 143 && e.y >= 95 && e.y < 335;
    };
    int bursts = 0;
    for (size_t i = 0; i < events.size();) {
        size_t end = i;
        int pauses = 0;
        while (end < events.size() && isChoice(events[end]) &&
               events[end].pauseMs <= kBurstPauseMs) {
            pauses += events[end].pauseMs;
            ++end;
        }
        if (end - i >= size_t(kBurstMin) && pauses < 1000) {
            ++bursts;
        }
        i = std::max(end, i + 1);
    }
    EXPECT_GE(bursts, 20) << "bursts of choices in 5,000 events";
}

TEST(RootSnapshot, SeesWhatChangedOutsideTheProgramsFoldersOnly) {
    testing_support::TempDeviceRoot root;
    root.WriteFile("\\Documents\\notes.txt", "mine");
    root.WriteFile("\\Setup.ini", "[a]");
    root.WriteFile("\\USBDisk\\Temp.txt", "probe");
    const RootSnapshot before = SnapshotOutsideProgramFolders(root.Host());
    EXPECT_EQ(before.size(), 3u); // the folder, its file and the top file

    // What the programs write: nothing to see.
    root.WriteFile("\\USBDisk\\Temp.txt", "other");
    root.WriteFile("\\windows\\PlayList.lst", "list");
    root.WriteFile("\\Programs\\LastInfo.ini", "[AUDIO]");
    root.WriteFile("\\.USBDisk-origin", "demo disk");
    EXPECT_TRUE(Differences(before, SnapshotOutsideProgramFolders(root.Host())).empty());

    // Same size, other bytes; a new file; a file gone.
    root.WriteFile("\\Documents\\notes.txt", "MINE");
    root.WriteFile("\\Documents\\new.txt", "");
    std::filesystem::remove(root.HostOf("\\Setup.ini"));
    const auto lines = Differences(before, SnapshotOutsideProgramFolders(root.Host()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].starts_with("Documents/notes.txt: file of 4 bytes")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("Setup.ini: gone")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("Documents/new.txt: new")) << lines[2];
}

} // namespace
} // namespace endtoend
