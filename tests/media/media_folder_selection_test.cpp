/*
 * Drives the selection and paging of a MediaFolder model over lists of plain .mp3 files. The list
 * sits either at \USBDisk, where there is no up row, or in \USBDisk\Sub, where index -1 stands for
 * the up row. Each case builds a fresh Fixture, sets selected and top directly, applies one Op and
 * compares both fields. Failed entries are marked by setting the entry's failed flag after the
 * scan, and the operations must step over them. Expected tops move in steps of six, the value
 * passed to every model built here.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "media_fixture.h"
#include "temp_device_root.h"

namespace {

using testing_support::TempDeviceRoot;

// A model of count files, listed at \USBDisk (atRoot) or at \USBDisk\Sub, with the given entries
// marked failed.
struct Fixture {
    TempDeviceRoot root;
    std::unique_ptr<MediaFolder> model;

    // Files are named f00.mp3, f01.mp3 and so on with two digits, so the by-name order matches i
    // and EntryAt(i) is the file written in iteration i. The count check confirms this before the
    // failed marks are applied.
    Fixture(bool atRoot, int count, const std::set<int>& failed = {}) {
        const std::string folder = atRoot ? "\\USBDisk" : "\\USBDisk\\Sub";
        root.MakeDir(folder);
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "\\f%02d.mp3", i);
            root.WriteFile(folder + name, "");
        }
        // The model always starts at \USBDisk and is moved with OpenFolder for the Sub case. The
        // root case then lists only the files, and the Sub case lists them below an up row.
        model = std::make_unique<MediaFolder>(u"\\USBDisk", KIND_INDEX_AUDIO, 6);
        if (!atRoot) {
            EXPECT_TRUE(model->OpenFolder(u"\\USBDisk\\Sub", FALSE));
        }
        EXPECT_EQ(model->entries.count, count);
        for (int i : failed) {
            model->EntryAt(i)->failed = 1;
        }
    }
};

enum class Op { Next, Previous, PageForward, PageBack, ScrollUp, ScrollDown };

struct StepCase {
    const char* what;
    bool atRoot;
    int count;
    std::set<int> failed;
    int selected, top; // before
    Op op;
    int expectSelected, expectTop;
};

// The single steps must return TRUE in every case that uses them, even where nothing is left to
// select, as in the all-failed cases. The FALSE results of an empty list are checked by calling
// SelectNext and SelectPrevious directly.
void Apply(MediaFolder& model, Op op) {
    switch (op) {
    case Op::Next:
        EXPECT_TRUE(model.SelectNext());
        break;
    case Op::Previous:
        EXPECT_TRUE(model.SelectPrevious());
        break;
    case Op::PageForward:
        model.PageForward();
        break;
    case Op::PageBack:
        model.PageBack();
        break;
    case Op::ScrollUp:
        model.ScrollPageUp();
        break;
    case Op::ScrollDown:
        model.ScrollPageDown();
        break;
    }
}

// Worked cases with pages of six: page forward from 5 at top 0 in 14 entries lands on 5+6=11 with
// top 6. From 9 at top 6 the sum 15 passes the last entry, so the selection stops at 13 and top
// becomes the last page, 12. Page back from row 2 of the first page goes to row 2 of the last
// page, 12+2=14, which 14 entries lower to 13. Paging onto a failed entry keeps stepping in the
// same direction, as 11 on to 12 and 3 back to 2.
TEST(MediaFolderSelection, StepsPagesAndScrolls) {
    const StepCase cases[] = {
        {"next wraps at the root", true, 3, {}, 2, 0, Op::Next, 0, 0},
        {"previous wraps at the root", true, 3, {}, 0, 0, Op::Previous, 2, 0},
        {"next from the last goes to the up row below the root",
         false,
         3,
         {},
         2,
         0,
         Op::Next,
         -1,
         0},
        {"previous from entry 0 goes to the up row", false, 3, {}, 0, 0, Op::Previous, -1, 0},
        {"next from the up row", false, 3, {}, -1, 0, Op::Next, 0, 0},
        {"previous from the up row goes to the last", false, 3, {}, -1, 0, Op::Previous, 2, 0},
        {"next passes failed entries and shows the page", true, 9, {6, 7}, 5, 0, Op::Next, 8, 6},
        {"previous passes failed entries", true, 9, {3, 4}, 5, 0, Op::Previous, 2, 0},
        {"next passes failed entries to the up row", false, 4, {2, 3}, 1, 0, Op::Next, -1, 0},
        {"previous wraps past failed entries", true, 4, {0, 3}, 0, 0, Op::Previous, 2, 0},
        {"all failed at the root: nothing selected", true, 3, {0, 1, 2}, 0, 0, Op::Next, -1, 0},
        {"all failed below the root: the up row", false, 3, {0, 1, 2}, -1, 0, Op::Previous, -1, 0},
        {"page forward from the last page to the same row of the first",
         true,
         10,
         {},
         8,
         6,
         Op::PageForward,
         2,
         0},
        {"page forward within the list", true, 14, {}, 5, 0, Op::PageForward, 11, 6},
        {"page forward past the end to the last entry",
         true,
         14,
         {},
         9,
         6,
         Op::PageForward,
         13,
         12},
        {"page forward from the up row starts at 0", false, 14, {}, -1, 0, Op::PageForward, 6, 6},
        {"page forward onto a failed entry steps on",
         true,
         14,
         {11},
         5,
         0,
         Op::PageForward,
         12,
         12},
        {"page back from the first page, lowered to the last entry",
         true,
         14,
         {},
         2,
         0,
         Op::PageBack,
         13,
         12},
        {"page back from the first page to the same row of the last",
         true,
         16,
         {},
         2,
         0,
         Op::PageBack,
         14,
         12},
        {"page back within the list", true, 16, {}, 9, 6, Op::PageBack, 3, 0},
        {"page back onto a failed entry steps back", true, 16, {3}, 9, 6, Op::PageBack, 2, 0},
        {"scroll down", true, 13, {}, 0, 6, Op::ScrollDown, 0, 12},
        {"scroll down stays on the last page", true, 13, {}, 0, 12, Op::ScrollDown, 0, 12},
        {"scroll up", true, 13, {}, 7, 6, Op::ScrollUp, 7, 0},
        {"scroll up stays on the first page", true, 13, {}, 7, 0, Op::ScrollUp, 7, 0},
        {"scroll down in an empty list", true, 0, {}, 0, 0, Op::ScrollDown, 0, 0},
        {"page forward in an empty list changes nothing",
         true,
         0,
         {},
         -1,
         0,
         Op::PageForward,
         -1,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.atRoot, c.count, c.failed);
        f.model->selected = c.selected;
        f.model->top = c.top;
        Apply(*f.model, c.op);
        EXPECT_EQ(f.model->selected, c.expectSelected);
        EXPECT_EQ(f.model->top, c.expectTop);
    }
}

// With entries 0 and 2 failed, Select(2) moves forward past 2, wraps to 0, which is also failed,
// and settles on 1. Indices below -1 or at count are refused and leave the selection as it was,
// while -1 is accepted even at the root.
TEST(MediaFolderSelection, SelectRefusesOutOfRangeAndWrapsForward) {
    Fixture f(true, 3, {0, 2});
    EXPECT_TRUE(f.model->Select(2, TRUE, FALSE));
    EXPECT_EQ(f.model->selected, 1);
    f.model->selected = 1;
    f.model->top = 0;
    EXPECT_FALSE(f.model->Select(3, TRUE, FALSE));
    EXPECT_FALSE(f.model->Select(-2, TRUE, FALSE));
    EXPECT_EQ(f.model->selected, 1);
    EXPECT_TRUE(f.model->Select(-1, TRUE, FALSE));
    EXPECT_EQ(f.model->selected, -1);

    Fixture empty(true, 0);
    EXPECT_FALSE(empty.model->Select(0, TRUE, FALSE));
    EXPECT_FALSE(empty.model->SelectNext());
}

TEST(MediaFolderSelection, AnEmptyListHasNothingToStepTo) {
    const struct {
        const char* what;
        bool atRoot;
        bool next;
    } cases[] = {
        {"next below the root", false, true},
        {"previous below the root", false, false},
        {"next at the root", true, true},
        {"previous at the root", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.atRoot, 0);
        f.model->selected = -1;
        f.model->top = 6; // a page the owner still shows: the step must not move it
        EXPECT_FALSE(c.next ? f.model->SelectNext() : f.model->SelectPrevious());
        EXPECT_EQ(f.model->selected, -1);
        EXPECT_EQ(f.model->top, 6);
    }
}

// The top of the last page is the largest multiple of six below the count, and 0 for an empty
// list: 7 entries give 6, 12 give 6, 13 give 12.
TEST(MediaFolderSelection, LastPageTop) {
    const int counts[][2] = {{0, 0}, {1, 0}, {6, 0}, {7, 6}, {12, 6}, {13, 12}};
    for (const auto& c : counts) {
        Fixture f(true, c[0]);
        EXPECT_EQ(f.model->LastPageTop(), c[1]) << c[0] << " entries";
    }
}

} // namespace
