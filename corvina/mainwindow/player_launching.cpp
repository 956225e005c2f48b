#include "corvina/app/busy_flag.h"
#include "corvina/app/process_objects.h"
#include "corvina/mainwindow/main_window.h"
#include "corvina/mainwindow/sibling_programs.h"
#include "shared/headunit_interface.h"

namespace {

// What choosing a kind tells the other programs and the microcontroller: which players hear that
// the source changes, the source mode, and which programs are asked to close. The chosen kind's
// own program is never closed here: its worker waits for it instead.
struct KindSelection {
    int kind;
    const WCHAR* sourceChanging[2];
    BYTE sourceMode;
    int closes[3]; // MediaKind
};
const KindSelection SELECTIONS[] = {
    {MEDIA_KIND_AUDIO,
     {CLASS_VIDEO_PLAYER, NULL},
     SOURCE_AUDIO,
     {MEDIA_KIND_VIDEO, MEDIA_KIND_PHOTO, MEDIA_KIND_SETTINGS}},
    {MEDIA_KIND_VIDEO,
     {CLASS_AUDIO_PLAYER, NULL},
     SOURCE_VIDEO,
     {MEDIA_KIND_AUDIO, MEDIA_KIND_PHOTO, MEDIA_KIND_SETTINGS}},
    {MEDIA_KIND_PHOTO,
     {CLASS_VIDEO_PLAYER, CLASS_AUDIO_PLAYER},
     SOURCE_PHOTO,
     {MEDIA_KIND_AUDIO, MEDIA_KIND_VIDEO, MEDIA_KIND_SETTINGS}},
    {MEDIA_KIND_SETTINGS,
     {CLASS_VIDEO_PLAYER, CLASS_AUDIO_PLAYER},
     SOURCE_SETTINGS,
     {MEDIA_KIND_AUDIO, MEDIA_KIND_VIDEO, MEDIA_KIND_PHOTO}},
};

const KindSelection* SelectionOf(int kind) {
    for (const KindSelection& row : SELECTIONS) {
        if (row.kind == kind) {
            return &row;
        }
    }
    return NULL;
}

BOOL AnyVideoWindow() {
    return FindSiblingWindow(CLASS_VIDEO_PLAYER) != NULL || FindSiblingWindow(CLASS_VIDEO) != NULL;
}

} // namespace

void MainWindow::SelectMediaKind(int kind) {
    const KindSelection* selection = SelectionOf(kind);
    if (selection == NULL) {
        return;
    }
    ShowInfo(TEXT_READING_USB, INFO_SHOW_TIME);
    for (const WCHAR* windowClass : selection->sourceChanging) {
        if (windowClass != NULL) {
            PostToClass(windowClass, WM_SOURCE_CHANGING);
        }
    }
    process.mcuChannel.SetMcuParam(MCU_PARAM_SOURCE_MODE, selection->sourceMode);
    StopLaunchWorker();
    // A program started for this kind that is still coming up is wanted again.
    startedPrograms.SetClosing(kind, FALSE);
    StartLaunchWorker(kind);
    for (int closed : selection->closes) {
        CloseSibling(closed);
    }
    CloseUnwantedPrograms();
    const int index = KindIndexOf(kind);
    if (auxActive || currentKind != index) {
        currentKind = index;
        auxActive = FALSE;
        if (kind != MEDIA_KIND_SETTINGS && fileList != NULL) {
            fileList->ShowKind(index);
        }
    }
    infoLabel.Clear();
}

void MainWindow::SetAuxInput(BOOL on) {
    if (on) {
        if (BusyFlag) {
            // The first request waits for the busy period's end; a second one while it waits
            // takes the way back instead.
            if (!pendingAux) {
                pendingAux = TRUE;
                return;
            }
            on = FALSE;
        }
    }
    if (on) {
        HWND aux = FindSiblingWindow(CLASS_AUX_INPUT);
        if (aux != NULL) {
            auxActive = TRUE;
            SetWindowPos(aux, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
            return;
        }
        // A worker that waits for its player would start it again behind the auxiliary input.
        StopLaunchWorker();
        CloseSibling(MEDIA_KIND_VIDEO);
        CloseSibling(MEDIA_KIND_AUDIO);
        CloseSibling(MEDIA_KIND_PHOTO);
        // The video players must be gone before the auxiliary input takes the video path, one
        // still coming up included; one that never closes must not hold Corvina for good, so the
        // wait is bounded.
        for (int round = 0;
             round < AUX_CLOSE_WAIT_ROUNDS && (AnyVideoWindow() || startedPrograms.CloseUnwanted());
             ++round) {
            Sleep(AUX_CLOSE_WAIT_PAUSE);
        }
        CloseUnwantedPrograms();
        auxActive = TRUE;
        process.mcuChannel.SetMcuParam(MCU_PARAM_SETTING, 5, 1);
        StartSibling(moduleDirectory, PROGRAM_AUX_INPUT,
                     usbPresent ? CMDLINE_AUX_DISK : CMDLINE_AUX_NO_DISK, NULL);
        return;
    }

    if (!auxActive) {
        return;
    }
    switch (currentKind) {
    case KIND_INDEX_AUDIO:
    case KIND_INDEX_VIDEO:
    case KIND_INDEX_PHOTO: {
        const int kind = currentKind + MEDIA_KIND_AUDIO;
        SelectMediaKind(kind);
        if (!IsWindowVisible(hwnd)) {
            ShowWindow(hwnd, SW_SHOW);
            mediaButtons->Select(kind);
        }
        ShowFileList();
        return;
    }
    case KIND_INDEX_SETTINGS:
        process.mcuChannel.SetMcuParam(MCU_PARAM_SOURCE_MODE, SOURCE_SETTINGS);
        auxActive = FALSE;
        return;
    default:
        process.mcuChannel.SetMcuParam(MCU_PARAM_SOURCE_MODE, SOURCE_NONE);
        auxActive = FALSE;
        currentKind = KIND_INDEX_NONE;
        HideFileList();
        if (!IsWindowVisible(hwnd)) {
            ShowWindow(hwnd, SW_SHOW);
        }
        return;
    }
}

BOOL MainWindow::OnCopyData(WPARAM wParam, const COPYDATASTRUCT* data) {
    if (data == NULL || data->dwData != COPYDATA_PLAYER_REPORT) {
        return FALSE;
    }
    // The sender's count of bytes is all there is: at most that many, at most 259 units, up to the
    // first zero unit. A report without one whole unit carries no path.
    DWORD units = data->cbData / sizeof(WCHAR);
    if (units > MAX_PATH - 1) {
        units = MAX_PATH - 1;
    }
    if (units == 0 || data->lpData == NULL) {
        return FALSE;
    }
    WCHAR path[MAX_PATH];
    memcpy(path, data->lpData, units * sizeof(WCHAR));
    path[units] = 0;

    if (fileList == NULL) {
        return TRUE;
    }
    if (wParam == PLAYER_REPORT_CANNOT_PLAY) {
        fileList->autoPlayPending = FALSE;
        // The report may come inside a busy period (a player answers a hand-off with it): that
        // period, and its watchdog, go on as they were.
        const BOOL wasBusy = BusyFlag;
        BusyFlag = TRUE;
        wcscpy(noticeLabel.text, TEXT_UNSUPPORTED);
        noticeLabel.Show(NOTICE_SHOW_TIME);
        fileList->OnPlayerReportsFailure(path);
        BusyFlag = wasBusy;
    } else {
        fileList->OnPlayerReportsFile(path, wParam);
    }
    return TRUE;
}

LRESULT MainWindow::OnPlayNextFolder() {
    SendMessageW(hwnd, WM_FILELIST_BUSY, 1, 0);
    // Each step moves the walk on by a folder; the walk reports its end when it has come back to
    // where it began without anything to play, so a disk without playable files ends it too.
    if (fileList != NULL) {
        while (fileList->PlayNextFolder() == PLAY_NEXT_MOVED) {
        }
    }
    PostMessageW(hwnd, WM_FILELIST_BUSY, 0, 0);
    return 0;
}

void MainWindow::CloseSibling(int kind) {
    const SiblingProgram* program = SiblingOfKind(kind);
    if (program == NULL) {
        return;
    }
    CloseSiblingWindows(program->windowClass);
    startedPrograms.SetClosing(kind, TRUE);
}

void MainWindow::CloseUnwantedPrograms() {
    if (startedPrograms.CloseUnwanted()) {
        SetTimer(hwnd, TIMER_CLOSE_UNWANTED, CLOSE_UNWANTED_PERIOD, NULL);
    } else {
        KillTimer(hwnd, TIMER_CLOSE_UNWANTED);
    }
}

void MainWindow::OnDestroy() {
    StopLaunchWorker();
    CloseSibling(MEDIA_KIND_AUDIO);
    CloseSibling(MEDIA_KIND_VIDEO);
    CloseSibling(MEDIA_KIND_PHOTO);
    CloseSibling(MEDIA_KIND_SETTINGS);
    CloseSiblingWindows(CLASS_AUX_INPUT);
    // No timer runs after this: a player started a moment ago is waited for here, a bounded time.
    KillTimer(hwnd, TIMER_CLOSE_UNWANTED);
    for (DWORD waited = 0; waited < STARTED_WINDOW_PATIENCE && startedPrograms.CloseUnwanted();
         waited += CLOSE_UNWANTED_PERIOD) {
        Sleep(CLOSE_UNWANTED_PERIOD);
    }
    startedPrograms.ForgetAll();
    SetRegion(FALSE, FALSE);
    if (fileList != NULL) {
        // Children go before their parent's WM_DESTROY, so the list's window is normally gone.
        if (fileList->hwnd != NULL) {
            DestroyWindow(fileList->hwnd);
        }
        delete fileList;
        fileList = NULL;
    }
    if (backgroundBitmap != NULL) {
        DeleteObject(backgroundBitmap);
        backgroundBitmap = NULL;
    }
    if (backdropBitmap != NULL) {
        DeleteObject(backdropBitmap);
        backdropBitmap = NULL;
    }
    delete mediaButtons;
    mediaButtons = NULL;
    PostQuitMessage(0);
}
