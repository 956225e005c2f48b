// The file list window's creation, painting, pen routing and Refresh: the skin it loads, where
// its controls sit, what the rows, the up row and the page buttons show for the model, and what
// its destruction releases.
#include <string>
#include <vector>

#include "corvina/app/busy_flag.h"
#include "file_list_fixture.h"

namespace filelist_test {
namespace {

// Adds the disk these tests share and helpers that read rows, bitmap pixels and sizes.
class FileListWindowTest : public FileListTest {
protected:
    // The root lists Big, Mixed and the kind's files; Big holds 13 songs, Mixed a subfolder, a
    // failed song and two playable ones.
    void MakeDisk() {
        // clip.avi and pic.jpg are shown only by the video and photo kinds. The audio root lists
        // Big, Mixed, one.mp3 and two.flac.
        std::vector<std::string> paths = {"\\USBDisk\\one.mp3",      "\\USBDisk\\two.flac",
                                          "\\USBDisk\\clip.avi",     "\\USBDisk\\pic.jpg",
                                          "\\USBDisk\\Mixed\\Sub\\", "\\USBDisk\\Mixed\\a.mp3",
                                          "\\USBDisk\\Mixed\\b.mp3", "\\USBDisk\\Mixed\\c.wav"};
        // Thirteen songs, t100 to t112, make three pages of 6 rows with tops 0, 6 and 12; the last
        // page holds only t112.mp3.
        for (int i = 0; i < 13; ++i) {
            paths.push_back("\\USBDisk\\Big\\t" + std::to_string(100 + i) + ".mp3");
        }
        Disk(paths);
        // The record naming b.mp3 is what makes that row appear as "D audio b.mp3" when Mixed is
        // opened.
        root.WriteFile("\\USBDisk\\Mixed\\Fail.lst",
                       testing_support::PathRecordBytes(u"\\USBDisk\\Mixed\\b.mp3"));
    }

    // "S folder Big": the row's state (N, P, S, D), its icon set and its name.
    std::string Describe(int slot) const {
        // Indexed by the row's state value, so the letters follow the order of the control state
        // values.
        static const char states[] = "NPSD";
        const ListRow* row = Row(slot);
        // "?" remains when the row has icons that match no known set; "none" means it has no
        // Normal icon.
        std::string icons = "?";
        const HBITMAP* sets[] = {list->audioIcons, list->videoIcons, list->photoIcons,
                                 list->folderIcons, list->upIcons};
        const char* names[] = {"audio", "video", "photo", "folder", "up"};
        if (row->icons[Normal] == nullptr) {
            icons = "none";
        }
        // A set matches only when every state's bitmap is the same handle as the row's.
        for (int k = 0; k < 5; ++k) {
            bool same = true;
            for (int s = 0; s < CONTROL_STATE_COUNT; ++s) {
                same = same && row->icons[s] == sets[k][s];
            }
            if (same && row->icons[Normal] != nullptr) {
                icons = names[k];
            }
        }
        std::string text = std::string(1, states[row->state]) + " " + icons;
        const std::string name = Narrow(RowName(slot));
        // An empty row has no name, so it reads "D none" with no trailing space.
        return name.empty() ? text : text + " " + name;
    }

    static platform::Pixel PixelOf(HBITMAP bitmap, int x, int y) {
        HDC dc = CreateCompatibleDC(nullptr);
        // The previous object is selected back before DeleteDC, so the bitmap is released from the
        // DC and can be drawn again elsewhere.
        HGDIOBJ previous = SelectObject(dc, bitmap);
        const COLORREF color = GetPixel(dc, x, y);
        SelectObject(dc, previous);
        DeleteDC(dc);
        return platform::MakePixel(GetRValue(color), GetGValue(color), GetBValue(color));
    }

    static bool SameRect(const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }

    static SIZE SizeOf(HBITMAP bitmap) {
        BITMAP info{};
        // If GetObjectW fails, the zeroed BITMAP gives a size of 0 by 0.
        GetObjectW(bitmap, sizeof info, &info);
        return SIZE{info.bmWidth, info.bmHeight};
    }
};

TEST_F(FileListWindowTest, CreationLoadsTheSkinAndPlacesTheControls) {
    MakeDisk();
    Open();
    ASSERT_NE(list->background, nullptr);
    EXPECT_EQ(SizeOf(list->background).cx, 586);
    EXPECT_EQ(SizeOf(list->background).cy, 378);
    const HBITMAP* sets[] = {list->audioIcons,  list->videoIcons, list->photoIcons,
                             list->folderIcons, list->upIcons,    list->rowBackgrounds};
    for (const HBITMAP* set : sets) {
        for (int s = 0; s < CONTROL_STATE_COUNT; ++s) {
            ASSERT_NE(set[s], nullptr);
            if (set != list->rowBackgrounds) {
                EXPECT_EQ(SizeOf(set[s]).cx, 24);
                EXPECT_EQ(SizeOf(set[s]).cy, 28);
            }
        }
    }
    // 329 is the row width, 341 - 12, so a row background fills its row.
    EXPECT_EQ(SizeOf(list->rowBackgrounds[Selected]).cx, 329);

    // Six file rows plus the up row in slot 6.
    ASSERT_EQ(list->rowGroup->count, 7u);
    for (int slot = 0; slot < 7; ++slot) {
        SCOPED_TRACE(slot);
        const ListRow* row = Row(slot);
        const bool up = slot == 6;
        EXPECT_EQ(row->id, up ? ID_UP_ROW : ID_ROW_FIRST + slot);
        const RECT expected =
            up ? RECT{12, 12, 341, 60} : RECT{12, 63 + 51 * slot, 341, 111 + 51 * slot};
        EXPECT_TRUE(SameRect(row->rect, expected));
        EXPECT_EQ(row->parent, list->hwnd);
        for (int s = 0; s < CONTROL_STATE_COUNT; ++s) {
            EXPECT_EQ(row->bitmaps[s], list->rowBackgrounds[s]);
        }
    }
    // At the root there is no folder above, so the up row is disabled.
    EXPECT_EQ(Describe(6), "D up"); // at the root

    struct Button {
        RepeatButton* button;
        int id;
        RECT rect;
    } buttons[] = {{list->pageUpButton, ID_PAGE_UP, {346, 185, 396, 273}},
                   {list->pageDownButton, ID_PAGE_DOWN, {346, 277, 396, 365}}};
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.id);
        EXPECT_EQ(b.button->id, b.id);
        EXPECT_TRUE(SameRect(b.button->rect, b.rect));
        // The button has no Selected bitmap, only Normal, Pressed and Disabled.
        EXPECT_EQ(b.button->repeatPeriod, 500u);
        EXPECT_NE(b.button->bitmaps[Normal], nullptr);
        EXPECT_NE(b.button->bitmaps[Pressed], nullptr);
        EXPECT_EQ(b.button->bitmaps[Selected], nullptr);
        EXPECT_NE(b.button->bitmaps[Disabled], nullptr);
        EXPECT_EQ(SizeOf(b.button->bitmaps[Normal]).cy, 88);
    }
    EXPECT_FALSE(list->autoPlayPending);
    EXPECT_EQ(list->current, list->models[KIND_INDEX_AUDIO]);
    // One model per kind index, each showing 6 rows per page.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(list->models[k]->kind, k);
        EXPECT_EQ(list->models[k]->rowsPerPage, 6);
    }
}

// What Refresh shows for a model's page on the disk MakeDisk makes.
struct RefreshCase {
    const char* name;
    int kind;
    const char16_t* folder;
    // The expected marked slot is selected - top when the selection is on the page shown, and -1
    // otherwise.
    int selected; // -2: as opening the folder left it
    int top;
    std::vector<std::string> rows; // slots 0 to 6
    int highlighted;
    // pageUp and pageDown are true when the button is not Disabled.
    bool pageUp;
    bool pageDown;
};

// In the second-page case, top 6 and selected 7 put the highlight on slot 1. With top 12, t112
// fills slot 0 and page down is disabled.
const RefreshCase kRefreshCases[] = {
    {"root, 4 entries",
     KIND_INDEX_AUDIO,
     u"\\USBDisk",
     0,
     0,
     {"S folder Big", "N folder Mixed", "N audio one.mp3", "N audio two.flac", "D none", "D none",
      "D up"},
     0,
     false,
     false},
    {"root, nothing selected: the disabled up row cannot be highlighted",
     KIND_INDEX_AUDIO,
     u"\\USBDisk",
     -1,
     0,
     {"N folder Big", "N folder Mixed", "N audio one.mp3", "N audio two.flac", "D none", "D none",
      "D up"},
     -1,
     false,
     false},
    {"just opened below the root",
     KIND_INDEX_AUDIO,
     u"\\USBDisk\\Mixed",
     -2,
     0,
     {"N folder Sub", "N audio a.mp3", "D audio b.mp3", "N audio c.wav", "D none", "D none",
      "S up"},
     6,
     false,
     false},
    {"13 entries, second page",
     KIND_INDEX_AUDIO,
     u"\\USBDisk\\Big",
     7,
     6,
     {"N audio t106.mp3", "S audio t107.mp3", "N audio t108.mp3", "N audio t109.mp3",
      "N audio t110.mp3", "N audio t111.mp3", "N up"},
     1,
     true,
     true},
    {"13 entries, last page",
     KIND_INDEX_AUDIO,
     u"\\USBDisk\\Big",
     12,
     12,
     {"S audio t112.mp3", "D none", "D none", "D none", "D none", "D none", "N up"},
     0,
     true,
     false},
    {"selection off the page shown",
     KIND_INDEX_AUDIO,
     u"\\USBDisk\\Big",
     7,
     0,
     {"N audio t100.mp3", "N audio t101.mp3", "N audio t102.mp3", "N audio t103.mp3",
      "N audio t104.mp3", "N audio t105.mp3", "N up"},
     -1,
     false,
     true},
    {"video kind",
     KIND_INDEX_VIDEO,
     u"\\USBDisk",
     2,
     0,
     {"N folder Big", "N folder Mixed", "S video clip.avi", "D none", "D none", "D none", "D up"},
     2,
     false,
     false},
    {"photo kind",
     KIND_INDEX_PHOTO,
     u"\\USBDisk",
     2,
     0,
     {"N folder Big", "N folder Mixed", "S photo pic.jpg", "D none", "D none", "D none", "D up"},
     2,
     false,
     false},
};

TEST_F(FileListWindowTest, RefreshShowsTheModelsPageInTheRows) {
    MakeDisk();
    Open();
    for (const RefreshCase& c : kRefreshCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(list->ShowKind(c.kind));
        MediaFolder* model = list->current;
        ASSERT_TRUE(model->OpenFolder(c.folder, FALSE));
        // With -2, the selection and top that OpenFolder set are kept.
        if (c.selected != -2) {
            model->selected = c.selected;
            model->top = c.top;
        }
        list->Refresh();
        for (int slot = 0; slot < 7; ++slot) {
            EXPECT_EQ(Describe(slot), c.rows[slot]) << "slot " << slot;
        }
        EXPECT_EQ(Highlighted(), c.highlighted);
        EXPECT_EQ(list->pageUpButton->state != Disabled, c.pageUp);
        EXPECT_EQ(list->pageDownButton->state != Disabled, c.pageDown);
        // The model returns to the root, so the next case, possibly of the same kind, starts from
        // a known folder.
        model->OpenFolder(u"\\USBDisk", FALSE);
    }
}

TEST_F(FileListWindowTest, PaintComposesTheBackgroundTheButtonsAndTheRows) {
    MakeDisk();
    Open();
    // Invalidates the whole client area without erasing, and Pump(0) paints it.
    InvalidateRect(list->hwnd, nullptr, FALSE);
    Pump(0);
    const platform::Surface screen = platform::ui::ReadScreen();
    const platform::Pixel magenta = platform::MakePixel(255, 0, 255);
    struct Probe {
        const char* what;
        int x, y;       // in the window
        HBITMAP bitmap; // drawn there
        int bx, by;     // the bitmap's pixel
    } probes[] = {
        {"background", 500, 40, list->background, 500, 40},
        {"background below the rows", 100, 370, list->background, 100, 370},
        {"selected row 0", 12 + 320, 63 + 4, list->rowBackgrounds[Selected], 320, 4},
        {"normal row 1", 12 + 320, 114 + 4, list->rowBackgrounds[Normal], 320, 4},
        {"empty row 5", 12 + 320, 318 + 4, list->rowBackgrounds[Disabled], 320, 4},
        {"icon of row 1", 12 + 5 + 12, 114 + 10 + 14, list->folderIcons[Normal], 12, 14},
        {"disabled page down", 346 + 25, 277 + 44, list->pageDownButton->bitmaps[Disabled], 25, 44},
        {"disabled page up, corner", 346, 185, list->pageUpButton->bitmaps[Disabled], 0, 0},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        platform::Pixel expected = PixelOf(p.bitmap, p.bx, p.by);
        // Magenta pixels are not drawn, so the check falls back to the background pixel at the
        // same window point.
        if (expected == magenta) { // colour-keyed: the background shows
            expected = PixelOf(list->background, p.x, p.y);
        }
        // Window points are offset by the list's place to find them on the screen.
        EXPECT_EQ(screen.At(kListX + p.x, kListY + p.y), expected);
    }
}

TEST_F(FileListWindowTest, ThePenDoesNothingWhileBusyOrWhileAFolderAutoPlays) {
    MakeDisk();
    struct Case {
        const char* name;
        bool busy;
        bool autoPlay;
        bool acts;
    } cases[] = {
        {"idle", false, false, true},
        {"busy", true, false, false},
        {"auto-play pending", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a fresh list, so one case's paging or selection does not carry into the
        // next.
        Open();
        ASSERT_TRUE(list->current->OpenFolder(u"\\USBDisk\\Big", FALSE));
        list->Refresh();
        // Set after Refresh, so only the pen input below sees the busy or auto-play state.
        BusyFlag = c.busy ? TRUE : FALSE;
        list->autoPlayPending = c.autoPlay ? TRUE : FALSE;
        parentMessages.clear();
        audioPlayer->Forget();

        // (370, 320) lies inside the page-down rectangle (346, 277, 396, 365).
        PenDown(370, 320); // page down
        EXPECT_EQ(list->pageDownButton->state, c.acts ? Pressed : Normal);
        PenUp(370, 320);
        // When the input takes effect, top is 6 and slot 2 is t108.mp3, which goes to the audio
        // player. Otherwise top stays 0, and the marked slot stays on the up row that opening Big
        // selected.
        TapRow(2);
        EXPECT_EQ(list->current->top, c.acts ? 6 : 0);
        EXPECT_EQ(audioPlayer->Received().size(), c.acts ? 1u : 0u);
        EXPECT_EQ(Highlighted(), c.acts ? 2 : 6);
        EXPECT_EQ(parentMessages.empty(), !c.acts);
        // Cleared so the next case's Open is not made while the list is busy.
        BusyFlag = FALSE;
    }
}

TEST_F(FileListWindowTest, AHeldPageButtonRepeatsUntilItsEndIsReached) {
    MakeDisk();
    Open();
    ASSERT_TRUE(list->current->OpenFolder(u"\\USBDisk\\Big", FALSE));
    list->Refresh();
    PenDown(370, 320); // the press pause takes 100 ms
    Pump(350);
    EXPECT_EQ(list->current->top, 0);
    // Each repeat moves one page of 6 rows: top goes from 0 to 6, then to 12.
    Pump(100); // the repeat at 500 ms scrolls, and the button stays pressed
    EXPECT_EQ(list->current->top, 6);
    EXPECT_EQ(list->pageDownButton->state, Pressed);
    Pump(500); // at 1000 ms the last page: the button is disabled under the pen
    EXPECT_EQ(list->current->top, 12);
    EXPECT_EQ(list->pageDownButton->state, Disabled);
    // Holding past the last page changes nothing, because the disabled button no longer repeats.
    Pump(1000);
    PenUp(370, 320);
    EXPECT_EQ(list->current->top, 12);
    EXPECT_EQ(Describe(0), "N audio t112.mp3");

    // (370, 230) lies inside the page-up rectangle (346, 185, 396, 273). Leaving the last page
    // enables page down again.
    Tap(370, 230); // page up, a tap
    EXPECT_EQ(list->current->top, 6);
    EXPECT_EQ(list->pageDownButton->state, Normal);
    EXPECT_EQ(list->pageUpButton->state, Normal);
}

TEST_F(FileListWindowTest, DestructionReleasesEveryBitmapOnce) {
    MakeDisk();
    for (bool destroyWindowFirst : {true, false}) {
        SCOPED_TRACE(destroyWindowFirst ? "window destroyed, then the object" : "object deleted");
        Open();
        std::vector<HBITMAP> bitmaps = {list->background};
        const HBITMAP* sets[] = {list->audioIcons,
                                 list->videoIcons,
                                 list->photoIcons,
                                 list->folderIcons,
                                 list->upIcons,
                                 list->rowBackgrounds,
                                 list->pageUpButton->bitmaps,
                                 list->pageDownButton->bitmaps};
        for (const HBITMAP* set : sets) {
            for (int s = 0; s < CONTROL_STATE_COUNT; ++s) {
                if (set[s] != nullptr) {
                    bitmaps.push_back(set[s]);
                }
            }
        }
        // 31 handles: the background, 6 sets of 4 states (the five icon sets and the row
        // backgrounds), and 3 bitmaps for each of the two page buttons.
        ASSERT_EQ(bitmaps.size(), 1u + 24u + 6u);
        if (destroyWindowFirst) {
            DestroyWindow(list->hwnd);
            // Destroying the window clears the object's handles and controls, while the object
            // itself lives on.
            EXPECT_EQ(list->hwnd, nullptr);
            EXPECT_EQ(list->rowGroup, nullptr);
            EXPECT_EQ(list->pageUpButton, nullptr);
            EXPECT_EQ(list->background, nullptr);
            // The models stay with the object: the main window may still call it.
            list->Refresh();
            EXPECT_TRUE(list->ShowKind(KIND_INDEX_VIDEO));
        }
        list.reset();
        for (HBITMAP bitmap : bitmaps) {
            BITMAP info{};
            // GetObjectW returns 0 for a handle that no longer names a bitmap, so each one was
            // deleted.
            EXPECT_EQ(GetObjectW(bitmap, sizeof info, &info), 0);
        }
    }
}

} // namespace
} // namespace filelist_test
