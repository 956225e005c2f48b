// FileListWindow: construction, the window procedure, its bitmaps and controls, painting, pen
// routing and Refresh. What the commands, timers, keys and reports do is file_list_browsing.cpp.
#include "corvina/filelist/file_list_window.h"

#include <new>

#include "corvina/app/busy_flag.h"
#include "corvina/media/media_paths.h"
#include "corvina/widgets/blit_bitmap.h"
#include "corvina/widgets/list_row.h"
#include "corvina/widgets/offscreen_paint.h"

// Bitmaps of Corvina's own resources, each set by ControlState: Normal, Pressed, Selected,
// Disabled.
static const UINT BACKGROUND_BITMAP = 159;
static const UINT AUDIO_ICON_BITMAPS[CONTROL_STATE_COUNT] = {160, 162, 163, 161};
static const UINT VIDEO_ICON_BITMAPS[CONTROL_STATE_COUNT] = {168, 170, 171, 169};
static const UINT PHOTO_ICON_BITMAPS[CONTROL_STATE_COUNT] = {172, 174, 175, 173};
static const UINT FOLDER_ICON_BITMAPS[CONTROL_STATE_COUNT] = {164, 166, 167, 165};
static const UINT UP_ICON_BITMAPS[CONTROL_STATE_COUNT] = {178, 180, 181, 179};
static const UINT ROW_BACKGROUND_BITMAPS[CONTROL_STATE_COUNT] = {147, 149, 150, 148};
// Page buttons: Normal, Pressed, Selected (none), Disabled.
static const UINT PAGE_UP_BITMAPS[CONTROL_STATE_COUNT] = {155, 156, 0, 157};
static const UINT PAGE_DOWN_BITMAPS[CONTROL_STATE_COUNT] = {151, 153, 0, 152};

static const RECT UP_ROW_RECT = {12, 12, 341, 60};
static const RECT PAGE_UP_RECT = {346, 185, 396, 273};
static const RECT PAGE_DOWN_RECT = {346, 277, 396, 365};
static const int FILE_ROW_LEFT = 12;
static const int FILE_ROW_RIGHT = 341;
static const int FILE_ROW_TOP = 63;
static const int FILE_ROW_HEIGHT = 48;
static const int FILE_ROW_PITCH = 51;
static const UINT PAGE_REPEAT_PERIOD = 500;

FileListWindow::FileListWindow(const WCHAR* root, int kindIndex)
    : background(NULL), pageUpButton(NULL), pageDownButton(NULL), rowGroup(NULL), current(NULL),
      autoPlayPending(FALSE), paintPending(FALSE) {
    for (int s = 0; s < CONTROL_STATE_COUNT; ++s) {
        audioIcons[s] = NULL;
        videoIcons[s] = NULL;
        photoIcons[s] = NULL;
        folderIcons[s] = NULL;
        upIcons[s] = NULL;
        rowBackgrounds[s] = NULL;
    }
    SubfolderListing rootListing;
    for (int k = 0; k < MODEL_COUNT; ++k) {
        models[k] = new (std::nothrow) MediaFolder(root, k, FILE_ROW_COUNT, &rootListing);
    }
    // An unknown kind shows the audio model, so that current is never without a model while the
    // models exist.
    current = models[kindIndex >= 0 && kindIndex < MODEL_COUNT ? kindIndex : 0];
    pendingFile[0] = 0;
    lastFolder[0] = 0;
}

// The window goes first, while this object still answers its WM_DESTROY; the base destructor
// would reach only the base's procedure. The models outlive the window: they are scanned before
// it exists, and the main window may call operations on an object whose window failed or is gone.
FileListWindow::~FileListWindow() {
    if (hwnd != NULL) {
        DestroyWindow(hwnd);
    }
    ReleaseWindowObjects();
    current = NULL;
    for (int k = 0; k < MODEL_COUNT; ++k) {
        delete models[k];
        models[k] = NULL;
    }
}

LRESULT FileListWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return OnCreate();
    case WM_DESTROY:
        ReleaseWindowObjects();
        return WindowBase::WindowProc(window, message, wParam, lParam);
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
    case WM_MOUSEMOVE:
        return 0;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), lParam);
        return 0;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        OnPen(message == WM_LBUTTONDOWN, LOWORD(lParam), HIWORD(lParam));
        return 0;
    default:
        return WindowBase::WindowProc(window, message, wParam, lParam);
    }
}

static void LoadBitmapSet(HINSTANCE instance, const UINT* ids, HBITMAP* set) {
    for (int s = 0; s < CONTROL_STATE_COUNT; ++s) {
        set[s] = LoadBitmapW(instance, MAKEINTRESOURCEW(ids[s]));
    }
}

static void DeleteBitmapSet(HBITMAP* set) {
    for (int s = 0; s < CONTROL_STATE_COUNT; ++s) {
        if (set[s] != NULL) {
            DeleteObject(set[s]);
            set[s] = NULL;
        }
    }
}

static RepeatButton* CreatePageButton(int id, const RECT* rect, HWND parent, HINSTANCE instance,
                                      const UINT* ids) {
    RepeatButton* button = new (std::nothrow) RepeatButton;
    if (button == NULL) {
        return NULL;
    }
    button->CreateFromResources(id, rect, parent, instance, ids[Normal], ids[Pressed],
                                ids[Selected], ids[Disabled]);
    button->repeatPeriod = PAGE_REPEAT_PERIOD;
    return button;
}

// A bitmap that does not load stays none and is not drawn. Controls that cannot be had make the
// creation fail: a list without its rows could show nothing and take no command.
LRESULT FileListWindow::OnCreate() {
    background = LoadBitmapW(hInstance, MAKEINTRESOURCEW(BACKGROUND_BITMAP));
    LoadBitmapSet(hInstance, AUDIO_ICON_BITMAPS, audioIcons);
    LoadBitmapSet(hInstance, VIDEO_ICON_BITMAPS, videoIcons);
    LoadBitmapSet(hInstance, PHOTO_ICON_BITMAPS, photoIcons);
    LoadBitmapSet(hInstance, FOLDER_ICON_BITMAPS, folderIcons);
    LoadBitmapSet(hInstance, UP_ICON_BITMAPS, upIcons);
    LoadBitmapSet(hInstance, ROW_BACKGROUND_BITMAPS, rowBackgrounds);

    rowGroup = new (std::nothrow) ControlGroup;
    if (rowGroup == NULL || !rowGroup->Init(ROW_SLOT_COUNT)) {
        return -1;
    }
    for (int i = 0; i < FILE_ROW_COUNT; ++i) {
        RECT rect = {FILE_ROW_LEFT, FILE_ROW_TOP + FILE_ROW_PITCH * i, FILE_ROW_RIGHT,
                     FILE_ROW_TOP + FILE_ROW_PITCH * i + FILE_ROW_HEIGHT};
        ListRow* row = new (std::nothrow) ListRow;
        if (row == NULL) {
            return -1;
        }
        row->Create(ID_ROW_FIRST + i, &rect, hwnd, rowBackgrounds);
        if (!rowGroup->Add(row)) {
            delete row;
            return -1;
        }
    }
    ListRow* upRow = new (std::nothrow) ListRow;
    if (upRow == NULL) {
        return -1;
    }
    upRow->Create(ID_UP_ROW, &UP_ROW_RECT, hwnd, rowBackgrounds);
    upRow->SetIcons(upIcons, FALSE);
    upRow->label.SetText(TEXT(""));
    upRow->Paint(NULL);
    if (!rowGroup->Add(upRow)) {
        delete upRow;
        return -1;
    }

    pageUpButton = CreatePageButton(ID_PAGE_UP, &PAGE_UP_RECT, hwnd, hInstance, PAGE_UP_BITMAPS);
    pageDownButton =
        CreatePageButton(ID_PAGE_DOWN, &PAGE_DOWN_RECT, hwnd, hInstance, PAGE_DOWN_BITMAPS);
    if (pageUpButton == NULL || pageDownButton == NULL) {
        return -1;
    }

    Refresh();
    autoPlayPending = FALSE;
    return 0;
}

// Every bitmap and control once; safe to call again (the destructor does, for a window that never
// got its WM_DESTROY).
void FileListWindow::ReleaseWindowObjects() {
    if (background != NULL) {
        DeleteObject(background);
        background = NULL;
    }
    DeleteBitmapSet(audioIcons);
    DeleteBitmapSet(videoIcons);
    DeleteBitmapSet(photoIcons);
    DeleteBitmapSet(folderIcons);
    DeleteBitmapSet(upIcons);
    DeleteBitmapSet(rowBackgrounds);
    delete pageUpButton;
    pageUpButton = NULL;
    delete pageDownButton;
    pageDownButton = NULL;
    delete rowGroup;
    rowGroup = NULL;
}

void FileListWindow::OnPaint() {
    paintPending = FALSE; // the whole window was marked, so this paint shows every control
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(hwnd, &paint);
    if (hdc == NULL) {
        return;
    }
    OffscreenPaint composition;
    HDC memory = composition.Begin(hdc, &paint.rcPaint);
    if (memory != NULL) {
        BlitWholeBitmap(memory, 0, 0, background);
        if (pageUpButton != NULL) {
            pageUpButton->Paint(memory);
        }
        if (pageDownButton != NULL) {
            pageDownButton->Paint(memory);
        }
        if (rowGroup != NULL) {
            rowGroup->PaintAll(memory);
        }
        composition.End();
    }
    EndPaint(hwnd, &paint);
}

// While a media operation runs, or a long press on a folder is playing its first file, the pen
// has no effect at all: not even a press is shown.
void FileListWindow::OnPen(BOOL down, int x, int y) {
    if (BusyFlag || autoPlayPending) {
        return;
    }
    Control* targets[] = {pageUpButton, pageDownButton};
    for (Control* button : targets) {
        if (button != NULL) {
            down ? button->PenDown(x, y) : button->PenUp(x, y);
        }
    }
    if (rowGroup != NULL) {
        down ? rowGroup->PenDown(x, y) : rowGroup->PenUp(x, y);
    }
}

ListRow* FileListWindow::RowAt(int slot) const {
    if (rowGroup == NULL || slot < 0 || slot >= int(rowGroup->count)) {
        return NULL;
    }
    return static_cast<ListRow*>(rowGroup->items[slot]);
}

const HBITMAP* FileListWindow::FileIcons() const {
    switch (current->kind) {
    case KIND_INDEX_VIDEO:
        return videoIcons;
    case KIND_INDEX_PHOTO:
        return photoIcons;
    default:
        return audioIcons;
    }
}

void FileListWindow::Refresh() {
    if (!paintPending) {
        BringControlsInLine(TRUE);
        return;
    }
    // Controls whose state changed unpainted would not paint again on an unchanged state: the
    // whole window paints once instead.
    BringControlsInLine(FALSE);
    paintPending = FALSE;
    if (hwnd != NULL) {
        InvalidateRect(hwnd, NULL, FALSE);
        UpdateWindow(hwnd);
    }
}

// A walk across 5,000 folders painted each of its 10,000 steps, while the main window shows only
// where the walk stops.
void FileListWindow::RefreshUnpainted() {
    BringControlsInLine(FALSE);
    if (hwnd != NULL && !paintPending) {
        InvalidateRect(hwnd, NULL, FALSE);
    }
    paintPending = TRUE;
}

// Each row paints once, after its state (the selection's included), icons and name are set: a
// paint at SetState would show the old icons and name only to be drawn over at once, and marking
// the selection afterwards painted the selected row twice more. The up row, whose picture changes
// only with its state, paints when its state has changed.
void FileListWindow::BringControlsInLine(BOOL paint) {
    if (rowGroup == NULL || current == NULL) {
        return;
    }
    const int selected = current->selected;
    const int top = current->top;
    int selectedSlot = -1;
    if (selected >= top && selected <= top + FILE_ROW_COUNT - 1) {
        selectedSlot = selected - top;
    } else if (selected == -1 && top == 0) {
        // At the root the up row is Disabled and the group selects nothing.
        selectedSlot = UP_ROW_SLOT;
    }
    ListRow* upRow = RowAt(UP_ROW_SLOT);
    const int upRowState = upRow != NULL ? upRow->state : Normal;

    rowGroup->ClearSelection(FALSE);
    for (int i = 0; i < FILE_ROW_COUNT; ++i) {
        ListRow* row = RowAt(i);
        if (row == NULL) {
            continue;
        }
        const MediaEntry* entry = current->EntryAt(top + i);
        if (entry == NULL) {
            row->SetState(Disabled, FALSE);
            row->SetIcons(NULL, FALSE);
            row->label.SetText(TEXT(""));
        } else {
            row->SetState(entry->failed ? Disabled : Normal, FALSE);
            row->SetIcons(entry->isFile ? FileIcons() : folderIcons, FALSE);
            row->label.SetText(LastComponent(entry->path));
        }
        if (i == selectedSlot) {
            rowGroup->Select(ID_ROW_FIRST + i, FALSE);
        }
        if (paint) {
            row->Paint(NULL);
        }
    }
    if (upRow != NULL) {
        upRow->SetState(current->AtRoot() ? Disabled : Normal, FALSE);
        if (selectedSlot == UP_ROW_SLOT) {
            rowGroup->Select(ID_UP_ROW, FALSE);
        }
        if (paint && upRow->state != upRowState) {
            upRow->Paint(NULL);
        }
    }

    // A page button the pen holds stays Pressed, so that its repeats go on.
    if (pageUpButton != NULL) {
        if (top == 0) {
            pageUpButton->SetState(Disabled, paint);
        } else if (pageUpButton->state == Disabled) {
            pageUpButton->SetState(Normal, paint);
        }
    }
    if (pageDownButton != NULL) {
        if (current->entries.count == 0 || top == current->LastPageTop()) {
            pageDownButton->SetState(Disabled, paint);
        } else if (pageDownButton->state == Disabled) {
            pageDownButton->SetState(Normal, paint);
        }
    }
}
