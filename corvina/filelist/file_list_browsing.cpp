// FileListWindow: what its commands, timers and the list keys do to the model shown, the restore of
// the last file, the players' reports, the walk to the next folder and the hand-off of a file to
// the player of the kind.
#include "corvina/filelist/file_list_window.h"

#include "corvina/app/busy_flag.h"
#include "corvina/media/fail_list.h"
#include "corvina/media/media_paths.h"
#include "corvina/widgets/list_row.h"
#include "shared/path_record.h"
#include "shared/profile.h"

// Player window classes and last-info sections, by kind index.
static const WCHAR* const PLAYER_CLASSES[] = {CLASS_AUDIO_PLAYER, CLASS_VIDEO_PLAYER,
                                              CLASS_PHOTO_VIEWER};
static const WCHAR* const LAST_INFO_SECTIONS[] = {LAST_INFO_SECTION_AUDIO, LAST_INFO_SECTION_VIDEO,
                                                  LAST_INFO_SECTION_PHOTO};

// Every path the window keeps comes from the model, whose paths fit a buffer.
static void CopyPath(WCHAR* out, const WCHAR* path) {
    wcsncpy(out, path, MAX_PATH - 1);
    out[MAX_PATH - 1] = 0;
}

static BOOL IsKnownKind(int kind) {
    return kind >= 0 && kind < 3;
}

void FileListWindow::ReportDiskGone() const {
    PostMessageW(hwndParent, WM_USB_STATE, USB_STATE_REMOVED, USB_STATE_REMOVED);
}

void FileListWindow::OnCommand(int id, LPARAM how) {
    if (!IsExistingFolder(FOLDER_USB_DISK)) {
        ReportDiskGone();
        return;
    }
    if (current == NULL) {
        return;
    }
    if (id == ID_PAGE_UP) {
        current->ScrollPageUp();
        Refresh();
    } else if (id == ID_PAGE_DOWN) {
        current->ScrollPageDown();
        Refresh();
    } else if (id >= ID_ROW_FIRST && id < ID_ROW_FIRST + FILE_ROW_COUNT) {
        OnRowCommand(id - ID_ROW_FIRST, how);
    } else if (id == ID_UP_ROW) {
        OnUpRow();
    }
}

void FileListWindow::OnRowCommand(int row, LPARAM how) {
    if (BusyFlag || autoPlayPending) {
        return;
    }
    const int index = current->top + row;
    const MediaEntry* entry = current->EntryAt(index);
    if (entry == NULL) {
        return;
    }
    // The entry goes with the next scan; its path is kept here.
    WCHAR path[MAX_PATH];
    CopyPath(path, entry->path);
    // Whatever the row holds, the restored file is no longer what the user wants.
    KillTimer(hwnd, TIMER_RESTORE);

    if (entry->isFile) {
        if (!IsExistingFile(path)) {
            ReportDiskGone();
            return;
        }
        KillTimer(hwnd, TIMER_DWELL);
        current->Select(index, TRUE, FALSE);
        current->SetCurrentFile(path);
        HandOff(how != COMMAND_TAP ? HANDOFF_ENTER : HANDOFF_TAP);
        return;
    }

    if (!IsExistingFolder(path)) {
        ReportDiskGone();
        return;
    }
    const BOOL longPress = how == COMMAND_LONG_PRESS;
    SendMessageW(hwndParent, WM_FILELIST_BUSY, 1, 0);
    current->OpenFolder(path, FALSE);
    // A long press leaves the rows as they are: the player's report of the file it plays shows
    // the folder with that file selected.
    if (!longPress) {
        Refresh();
    }
    PostMessageW(hwndParent, WM_FILELIST_BUSY, 0, 0);
    if (!longPress) {
        return;
    }
    const int first = current->FirstPlayableIndex();
    if (first < 0) {
        Refresh();
        return;
    }
    autoPlayPending = TRUE;
    current->SetCurrentFile(current->EntryAt(first)->path);
    HandOff(HANDOFF_ENTER);
}

void FileListWindow::OnUpRow() {
    if (BusyFlag) {
        return;
    }
    SendMessageW(hwndParent, WM_FILELIST_BUSY, 1, 0);
    KillTimer(hwnd, TIMER_DWELL);
    KillTimer(hwnd, TIMER_RESTORE);
    if (current->GoUp()) {
        Refresh();
    }
    PostMessageW(hwndParent, WM_FILELIST_BUSY, 0, 0);
}

// The up row gets no timer events: it has no long press, and its empty name never scrolls.
void FileListWindow::OnTimer(UINT_PTR id) {
    for (int i = 0; i < FILE_ROW_COUNT; ++i) {
        if (ListRow* row = RowAt(i)) {
            row->OnTimer(id);
        }
    }
    if (id == TIMER_RESTORE) {
        KillTimer(hwnd, TIMER_RESTORE);
        OnRestoreTimer();
    } else if (id == TIMER_DWELL) {
        KillTimer(hwnd, TIMER_DWELL);
        OnDwellTimer();
    } else {
        if (pageUpButton != NULL) {
            pageUpButton->OnTimer(id);
        }
        if (pageDownButton != NULL) {
            pageDownButton->OnTimer(id);
        }
    }
}

// A disk inserted or removed since ShowKind takes the restored file away (ResetToRoot forgets
// it, a removed disk no longer holds it): nothing is handed off then, instead of an empty path or
// one that names nothing.
void FileListWindow::OnRestoreTimer() {
    if (current == NULL || !IsKnownKind(current->kind) || !IsExistingFile(current->currentFile)) {
        return;
    }
    WCHAR miniMode[PROFILE_VALUE_UNITS];
    ReadProfileString(LAST_INFO_SECTIONS[current->kind], LAST_INFO_KEY_MINI_MODE, TEXT("1"),
                      miniMode, PROFILE_VALUE_UNITS, FILE_LAST_INFO);
    HandOff(wcscmp(miniMode, TEXT("0")) == 0 ? HANDOFF_RESTORE_FULL : HANDOFF_RESTORE_SMALL);
}

void FileListWindow::OnDwellTimer() {
    if (current == NULL) {
        return;
    }
    const MediaEntry* entry = current->EntryAt(current->selected);
    if (entry == NULL || !entry->isFile || !PathEquals(entry->path, pendingFile) ||
        !current->SetCurrentFile(pendingFile)) {
        return;
    }
    pendingFile[0] = 0;
    HandOff(HANDOFF_TAP);
}

void FileListWindow::StartDwell(UINT delay) {
    const MediaEntry* entry = current->EntryAt(current->selected);
    // Without a window there is nothing to time the hand-off with.
    if (entry == NULL || !entry->isFile || hwnd == NULL) {
        return;
    }
    CopyPath(pendingFile, entry->path);
    SetTimer(hwnd, TIMER_DWELL, delay, NULL);
}

// A negative index is refused as well as one above 2: it would name no model.
BOOL FileListWindow::ShowKind(int kindIndex) {
    if (!IsKnownKind(kindIndex) || models[kindIndex] == NULL) {
        return FALSE;
    }
    current = models[kindIndex];
    if (IsExistingFile(FILE_LAST_INFO)) {
        WCHAR last[PROFILE_VALUE_UNITS];
        ReadProfileString(LAST_INFO_SECTIONS[kindIndex], LAST_INFO_KEY_FILE, TEXT(""), last,
                          PROFILE_VALUE_UNITS, FILE_LAST_INFO);
        if (last[0] != 0 && IsExistingFile(last)) {
            current->SetCurrentFile(last);
            // A file outside the root cannot be revealed; it is handed off all the same.
            current->RevealCurrentFile(FALSE);
            if (hwnd != NULL) {
                SetTimer(hwnd, TIMER_RESTORE, RESTORE_DELAY, NULL);
            }
        }
    }
    Refresh();
    return TRUE;
}

void FileListWindow::HandleNavigationKey(int code) {
    if (!IsExistingFolder(FOLDER_USB_DISK)) {
        ReportDiskGone();
        return;
    }
    if (current == NULL) {
        return;
    }
    KillTimer(hwnd, TIMER_RESTORE);
    switch (code) {
    case KEY_PREVIOUS:
    case KEY_NEXT:
    case KEY_PAGE_FORWARD:
    case KEY_PAGE_BACK:
        if (current->PlayableCount() == 0) {
            return;
        }
        if (code == KEY_PREVIOUS) {
            current->SelectPrevious();
        } else if (code == KEY_NEXT) {
            current->SelectNext();
        } else if (code == KEY_PAGE_FORWARD) {
            current->PageForward();
        } else {
            current->PageBack();
        }
        break;
    case KEY_ENTER:
        if (BusyFlag) {
            return;
        }
        KillTimer(hwnd, TIMER_DWELL);
        // The row shows its press and posts its command with lParam 1, handled as any other.
        if (rowGroup != NULL && rowGroup->selected >= 0 && rowGroup->selected < ROW_SLOT_COUNT) {
            rowGroup->Click(ID_ROW_FIRST + rowGroup->selected, FALSE);
        }
        return;
    default:
        return;
    }
    Refresh();
    StartDwell(DWELL_AFTER_KEY);
}

void FileListWindow::OnPlayerReportsFile(const WCHAR* path, WPARAM report) {
    if (current == NULL || path == NULL || !current->SetCurrentFile(path)) {
        return;
    }
    // While playing on, the list follows the player only inside the folder shown.
    current->RevealCurrentFile(report == PLAYER_REPORT_PLAYING);
    Refresh();
}

void FileListWindow::OnPlayerReportsFailure(const WCHAR* path) {
    if (current == NULL || path == NULL || !IsExistingFile(path) || !current->MarkFailed(path)) {
        return;
    }
    Refresh();
    StartDwell(DWELL_AFTER_FAILURE);
}

int FileListWindow::PlayNextFolder() {
    if (current == NULL) {
        return PLAY_NEXT_NOTHING_TO_PLAY;
    }
    // The walk lists other folders: the restored file is no longer what the user wants.
    KillTimer(hwnd, TIMER_RESTORE);
    walk.BeginOrContinue(current, lastFolder);
    if (StepToNextFolder()) {
        walk.End();
        return PLAY_NEXT_HANDED_OFF;
    }
    if (!walk.CameRound(current, lastFolder)) {
        return PLAY_NEXT_MOVED;
    }
    ShowWalkStart();
    return PLAY_NEXT_NOTHING_TO_PLAY;
}

// One step of the depth-first walk in display order: into the next subfolder, else up to the
// parent, and at the root on to its own files; the folder reached hands off its first playable
// file. TRUE when it did.
BOOL FileListWindow::StepToNextFolder() {
    WCHAR key[MAX_PATH];
    key[0] = 0;
    if (!PathEquals(lastFolder, current->folder)) {
        CopyPath(key, lastFolder);
    }
    WCHAR next[MAX_PATH];
    NextWalkFolder(key, next);
    // Only the step where the walk stops paints (here, or ShowWalkStart when it comes round).
    if (next[0] != 0 && IsExistingFolder(next)) {
        CopyPath(lastFolder, next);
        current->OpenFolder(next, FALSE, &walk.listings);
        RefreshUnpainted();
    } else {
        CopyPath(lastFolder, current->folder);
        if (!current->AtRoot()) {
            if (current->GoUp(&walk.listings)) {
                RefreshUnpainted();
            }
            return FALSE; // the next step looks at the subfolder after the one just left
        }
    }
    const int first = current->FirstPlayableIndex();
    if (first < 0) {
        return FALSE;
    }
    if (paintPending) {
        Refresh();
    }
    current->SetCurrentFile(current->EntryAt(first)->path);
    HandOff(HANDOFF_ENTER);
    return TRUE;
}

// NextSubfolderAfter, passing over a second listing of the same folder: a folder named like a
// file of the kind ("Live.mp3") is found by two searches and listed twice, and the walk, which
// finds the first listing, would otherwise enter that folder again after every visit.
void FileListWindow::NextWalkFolder(const WCHAR* key, WCHAR* next) const {
    if (key[0] == 0) {
        current->NextSubfolderAfter(key, next);
        return;
    }
    next[0] = 0;
    int index = current->IndexOf(0, key);
    if (index < 0) {
        return;
    }
    const MediaEntry* after = current->EntryAt(index + 1);
    while (after != NULL && !after->isFile && PathEquals(after->path, key)) {
        ++index;
        after = current->EntryAt(index + 1);
    }
    if (after != NULL && !after->isFile) {
        CopyPath(next, after->path);
    }
}

// The walk came round without a hand-off: the list shows again the folder, selection and page it
// showed when the walk began, and lastFolder is as it was, so that a later walk starts alike.
void FileListWindow::ShowWalkStart() {
    const WalkPlace& start = walk.Start();
    if (!PathEquals(current->folder, start.folder)) {
        current->OpenFolder(start.folder, FALSE);
    }
    if (PathEquals(current->folder, start.folder) && start.selected >= -1 &&
        start.selected < current->entries.count && start.top >= 0 &&
        start.top <= current->LastPageTop()) {
        current->selected = start.selected;
        current->top = start.top;
    }
    CopyPath(lastFolder, start.lastFolder);
    Refresh();
}

// A walk's kept listings are of the disk that was there. The rows show the models' new state at
// once: a tap acts on the model, so it must act on what its row shows.
void FileListWindow::OnDiskInserted() {
    walk.End();
    PurgeFailLists();
    SubfolderListing rootListing;
    for (MediaFolder* model : models) {
        if (model != NULL) {
            model->ResetToRoot(&rootListing);
        }
    }
    Refresh();
}

void FileListWindow::OnDiskRemoved() {
    walk.End();
    for (MediaFolder* model : models) {
        if (model != NULL) {
            model->ClearEntries();
        }
    }
    Refresh();
}

// The busy begin is sent, so the main window has set BusyFlag when it returns; the end is posted
// and reaches it after the current handler. The player takes the path before the send returns;
// without a player the playlist is written all the same. An empty list leaves the playlist as it
// was (a restored file may lie outside the list); one that cannot be written whole hands nothing
// off, as a player must not take a short playlist for the folder's. A player that does not answer
// within PLAYER_SEND_BOUND hangs: the busy period is not ended, so that the watchdog, free to run
// once the send has given up, shows the restart notice.
BOOL FileListWindow::HandOff(int mode) {
    CopyPath(lastFolder, current->folder);
    SendMessageW(hwndParent, WM_FILELIST_BUSY, 1, 0);
    if (current->entries.count > 0 && !current->WritePlaylist(FILE_PLAYLIST, TRUE)) {
        NKDbgPrintfW(
            TEXT("[Corvina] the playlist cannot be written (error %u): nothing played\r\n"),
            GetLastError());
        PostMessageW(hwndParent, WM_FILELIST_BUSY, 0, 0);
        return FALSE;
    }
    if (IsKnownKind(current->kind)) {
        HWND player = FindWindowW(PLAYER_CLASSES[current->kind], NULL);
        BYTE record[PATH_RECORD_BYTES];
        if (player != NULL && IsWindow(player) && EncodePathRecord(current->currentFile, record)) {
            COPYDATASTRUCT data;
            data.dwData = COPYDATA_PLAY_FILE;
            data.cbData = PATH_RECORD_BYTES;
            data.lpData = record;
            DWORD_PTR taken = 0;
            if (!SendMessageTimeoutW(player, WM_COPYDATA, WPARAM(mode), LPARAM(&data),
                                     SMTO_ABORTIFHUNG, PLAYER_SEND_BOUND, &taken) &&
                GetLastError() == ERROR_TIMEOUT) {
                NKDbgPrintfW(TEXT("[Corvina] the player did not take the file in %u ms\r\n"),
                             PLAYER_SEND_BOUND);
                return FALSE;
            }
            if (hwnd != NULL) {
                SetFocus(hwnd);
            }
        }
    }
    PostMessageW(hwndParent, WM_FILELIST_BUSY, 0, 0);
    return TRUE;
}
