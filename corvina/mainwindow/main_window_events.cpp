/*
 * Dispatches the main window's messages to handlers that update the media buttons, the three
 * labels, the file list and the sibling programs. Media commands and keys select a kind and show
 * the file list. USB reports enable or disable the disk buttons, and a removal closes every
 * sibling. Busy reports drive BusyFlag and a one-shot watchdog timer whose expiry puts up the
 * restart notice. MCU reports show the volume, keep the launch arguments, write the power-cycle
 * marker that the next start-up resumes from, and route keys. The handlers share usbPresent,
 * currentKind, auxActive, BusyFlag and pendingAux.
 */
#include "corvina/app/busy_flag.h"
#include "corvina/app/process_objects.h"
#include "corvina/mainwindow/main_window.h"
#include "corvina/mainwindow/sibling_programs.h"
#include "corvina/mainwindow/usb_probe.h"
#include "corvina/media/media_paths.h"
#include "shared/headunit_interface.h"

namespace {

// Pen messages carry x and y as the low and high words of lParam, taken unsigned.
int PenX(LPARAM lParam) {
    return (int)LOWORD(lParam);
}
int PenY(LPARAM lParam) {
    return (int)HIWORD(lParam);
}

} // namespace

LRESULT MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The registered numbers are known only at run time; 0 is what a failed registration gives.
    if (message != 0 && message == process.usbGetModeMessage) {
        OnUsbState(wParam, lParam);
        return 0;
    }
    if (message != 0 && message == process.mcuGetModeMessage) {
        OnMcuReport(wParam, lParam);
        return 0;
    }
    switch (message) {
    case WM_CREATE:
        return OnCreate();
    case WM_DESTROY:
        OnDestroy();
        return WindowBase::WindowProc(window, message, wParam, lParam);
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    // The background is drawn in full by OnPaint from the skin bitmaps, so no separate erase is
    // done.
    case WM_ERASEBKGND:
        return 0;
    case WM_COPYDATA:
        return OnCopyData(wParam, (const COPYDATASTRUCT*)lParam);
    case WM_GETICON:
        return (LRESULT)LoadIconW(hInstance, MAKEINTRESOURCEW(iconId));
    case WM_COMMAND:
        OnCommand(wParam);
        return 0;
    case WM_TIMER:
        OnTimer((UINT_PTR)wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
        return 0;
    case WM_LBUTTONDOWN:
        // Presses are refused while the file list reads the disk; releases still reach OnPenUp, so
        // a press made before the busy period can still end.
        if (!BusyFlag && mediaButtons != NULL) {
            mediaButtons->PenDown(PenX(lParam), PenY(lParam));
        }
        return 0;
    case WM_LBUTTONUP:
        OnPenUp(lParam);
        return 0;
    case WM_BROWSER_HIDE:
        if (fileList != NULL) {
            // The list's pending auto play is dropped along with the window.
            fileList->autoPlayPending = FALSE;
        }
        ShowWindow(window, SW_HIDE);
        return 0;
    case WM_BROWSER_SHOW:
        OnBrowserShow(wParam, lParam);
        return 0;
    case WM_USB_READ_ERROR:
        // The watchdog is stopped so that its timer does not put the notice up a second time.
        KillTimer(window, TIMER_BUSY_WATCHDOG);
        process.messageBox.ShowRestartNotice(hInstance);
        return 0;
    case WM_PLAY_NEXT_FOLDER:
        return OnPlayNextFolder();
    case WM_SETTING_CHANGED:
        OnSettingChanged(wParam, lParam);
        return 0;
    case WM_FILELIST_BUSY:
        OnBusy(wParam);
        return 0;
    case WM_USB_STATE:
        OnUsbState(wParam, lParam);
        return 0;
    default:
        return WindowBase::WindowProc(window, message, wParam, lParam);
    }
}

void MainWindow::OnCommand(WPARAM wParam) {
    // A disk that went away without a word turns the command into its removal.
    if (usbPresent && !IsExistingFolder(FOLDER_USB_DISK)) {
        PostMessageW(hwnd, WM_USB_STATE, USB_STATE_REMOVED, USB_STATE_REMOVED);
        return;
    }
    // Any command stops the list's dwell timer, whatever the command turns out to be.
    KillFileListTimer(TIMER_DWELL);
    const int id = (int)LOWORD(wParam);
    // A restore of the last file is kept only when the command repeats the kind shown.
    const int shown = auxActive ? AUX_KIND_INDEX : currentKind;
    if (KindIndexOf(id) != shown) {
        KillFileListTimer(TIMER_RESTORE);
    }
    switch (id) {
    case MEDIA_KIND_AUDIO:
    case MEDIA_KIND_VIDEO:
    case MEDIA_KIND_PHOTO:
        // Settings does not show the window here, because the launch worker hides it once the
        // settings program is up.
        if (!IsWindowVisible(hwnd)) {
            ShowWindow(hwnd, SW_SHOW);
        }
        SelectMediaKind(id);
        break;
    case MEDIA_KIND_SETTINGS:
        SelectMediaKind(id);
        break;
    case ID_AUX:
        SetAuxInput(TRUE);
        break;
    default:
        break;
    }
    // Every command except settings shows the list, including ID_AUX and unknown ids; ShowFileList
    // does nothing if the list is already visible.
    if (id != MEDIA_KIND_SETTINGS) {
        ShowFileList();
    }
}

void MainWindow::OnTimer(UINT_PTR timerId, LPARAM) {
    if (timerId == TIMER_CLOSE_UNWANTED) {
        CloseUnwantedPrograms();
        return;
    }
    // A busy period with no end report for BUSY_WATCHDOG_PERIOD (20000 ms) counts as a hung disk
    // read; killing the timer makes it fire only once.
    if (timerId == TIMER_BUSY_WATCHDOG) {
        KillTimer(hwnd, TIMER_BUSY_WATCHDOG);
        process.messageBox.ShowRestartNotice(hInstance);
        return;
    }
    // Every other timer id is handed to all three labels.
    statusLabel.OnTimer(timerId);
    infoLabel.OnTimer(timerId);
    noticeLabel.OnTimer(timerId);
}

void MainWindow::OnPenUp(LPARAM lParam) {
    const POINT point = {PenX(lParam), PenY(lParam)};
    if (mediaButtons != NULL) {
        mediaButtons->PenUp(point.x, point.y);
    }
    // Both checks must hold: for example, with the service marker present, a release at (750, 400)
    // falls inside the corner and ends Corvina.
    if (IsExistingFile(FILE_SERVICE_MARKER) && PtInRect(&SERVICE_EXIT_CORNER, point)) {
        DestroyWindow(hwnd);
    }
}

void MainWindow::OnUsbState(WPARAM wParam, LPARAM lParam) {
    // Only a report with both halves equal to USB_STATE_INSERTED counts as an insertion.
    if (wParam == USB_STATE_INSERTED && lParam == USB_STATE_INSERTED) {
        // A report of a disk that is already in use says nothing new: one that came while the
        // start-up probed it would otherwise forget the files the start-up is about to resume.
        if (usbPresent && IsExistingFolder(FOLDER_USB_DISK)) {
            return;
        }
        // A new disk does not take up the last played files.
        if (IsExistingFile(FILE_LAST_INFO)) {
            DeleteFileW(FILE_LAST_INFO);
        }
        ShowStatus(TEXT_READING_USB);
        // The probe runs on this thread, so the window handles no messages until it returns.
        const BOOL ready = ProbeUsbDisk(USB_PROBE_ROUNDS_ON_INSERT, USB_PROBE_PAUSE_ON_INSERT);
        statusLabel.Stop();
        if (ready && IsExistingFolder(FOLDER_USB_DISK)) {
            usbPresent = TRUE;
            if (fileList != NULL) {
                fileList->OnDiskInserted();
            }
            mediaButtons->SetDisabled(MEDIA_KIND_AUDIO, FALSE);
            mediaButtons->SetDisabled(MEDIA_KIND_VIDEO, FALSE);
            mediaButtons->SetDisabled(MEDIA_KIND_PHOTO, FALSE);
        } else {
            // The blink was already stopped above, so Start runs with the new text; usbPresent and
            // the disabled buttons stay as they were.
            wcscpy(statusLabel.text, TEXT_NO_USB);
            statusLabel.Start();
        }
        return;
    }
    // A removal is acted on only while a disk counted as present, so a repeated removal report
    // does nothing.
    if (wParam != USB_STATE_REMOVED || lParam != USB_STATE_REMOVED || !usbPresent) {
        return;
    }
    // Any busy period on the lost disk ends here, so its watchdog cannot put up the restart
    // notice.
    infoLabel.Clear();
    KillTimer(hwnd, TIMER_BUSY_WATCHDOG);
    BusyFlag = FALSE;
    usbPresent = FALSE;
    if (fileList != NULL) {
        fileList->OnDiskRemoved();
    }
    // The auxiliary input keeps the screen: what lies behind it is left as it is.
    if (!auxActive) {
        HideFileList();
        if (!IsWindowVisible(hwnd)) {
            ShowWindow(hwnd, SW_SHOW);
        }
    }
    // With no kind shown and usbPresent FALSE, the mode key now leads to settings.
    currentKind = KIND_INDEX_NONE;
    mediaButtons->ClearSelection();
    mediaButtons->SetDisabled(MEDIA_KIND_AUDIO, TRUE);
    mediaButtons->SetDisabled(MEDIA_KIND_VIDEO, TRUE);
    mediaButtons->SetDisabled(MEDIA_KIND_PHOTO, TRUE);
    ShowStatus(TEXT_NO_USB);
    // A worker that waits for its player would start it again with no disk.
    StopLaunchWorker();
    CloseSibling(MEDIA_KIND_AUDIO);
    CloseSibling(MEDIA_KIND_VIDEO);
    CloseSibling(MEDIA_KIND_PHOTO);
    CloseSibling(MEDIA_KIND_SETTINGS);
    // This catches the programs whose windows are not up yet; they are retried on
    // TIMER_CLOSE_UNWANTED.
    CloseUnwantedPrograms();
}

void MainWindow::OnBusy(WPARAM wParam) {
    // 1 begins a busy period and 0 ends it; any other value is ignored.
    if (wParam == 1) {
        BusyFlag = TRUE;
        ShowInfo(TEXT_READING_USB, INFO_SHOW_TIME_BUSY);
        // SetTimer with the same id replaces the running timer, so each begin report restarts the
        // 20 s watchdog.
        SetTimer(hwnd, TIMER_BUSY_WATCHDOG, BUSY_WATCHDOG_PERIOD, NULL);
        return;
    }
    if (wParam != 0) {
        return;
    }
    KillTimer(hwnd, TIMER_BUSY_WATCHDOG);
    Sleep(BUSY_END_PAUSE);
    infoLabel.Clear();
    BusyFlag = FALSE;
    // An auxiliary-input request held back during the busy period runs now.
    if (pendingAux) {
        pendingAux = FALSE;
        SetAuxInput(TRUE);
    }
}

void MainWindow::OnBrowserShow(WPARAM kindCode, LPARAM switchTo) {
    // A settings request never makes this window visible.
    if (!IsWindowVisible(hwnd) && kindCode != BROWSER_SHOW_SETTINGS) {
        ShowWindow(hwnd, SW_SHOW);
    }
    // With switchTo 0, the message only brings the window back.
    if (switchTo == 0) {
        return;
    }
    int kind;
    switch (kindCode) {
    case BROWSER_SHOW_VIDEO:
        kind = MEDIA_KIND_VIDEO;
        break;
    case BROWSER_SHOW_AUDIO:
        kind = MEDIA_KIND_AUDIO;
        break;
    case BROWSER_SHOW_PHOTO:
        kind = MEDIA_KIND_PHOTO;
        break;
    case BROWSER_SHOW_SETTINGS:
        // Settings hides the list and selects no button.
        HideFileList();
        SelectMediaKind(MEDIA_KIND_SETTINGS);
        return;
    default:
        return;
    }
    SelectMediaKind(kind);
    if (IsWindowVisible(hwnd)) {
        // The button is selected only when the window is visible.
        mediaButtons->Select(kind);
    }
    ShowFileList();
}

void MainWindow::OnSettingChanged(WPARAM item, LPARAM value) {
    if (item == MCU_PARAM_41) {
        process.mcuChannel.SetMcuParam(MCU_PARAM_41, (BYTE)(value & 0xFF));
        return;
    }
    // Setting 5 set to 1 is the settings program's way to bring up the auxiliary input.
    if (item == 5 && value == 1) {
        SetAuxInput(TRUE);
        return;
    }
    // Both item and value are cut to their low byte, so item 0x102 sets setting 2. The settings
    // are then reread, so setting4 governs the volume texts that follow.
    process.mcuChannel.SetMcuParam(MCU_PARAM_SETTING, (BYTE)(item & 0xFF), (BYTE)(value & 0xFF));
    process.deviceSettings.Load();
}

void MainWindow::OnMcuReport(WPARAM parameter, LPARAM value) {
    switch (parameter) {
    case MCU_PARAM_VOLUME:
        if (value == VOLUME_MUTED || value == VOLUME_MUTED_ALT) {
            infoLabel.Clear();
            ShowStatus(TEXT_MUTED);
        } else if (value == VOLUME_UNMUTED) {
            statusLabel.Stop();
        } else if (value >= 1 && value <= VOLUME_MAX) {
            statusLabel.Stop();
            const WCHAR* format = process.deviceSettings.setting4 != 0 ? TEXT_FIXED_VOLUME_FORMAT
                                                                       : TEXT_VOLUME_FORMAT;
            WCHAR volumeText[16];
            wsprintfW(volumeText, format, (int)value);
            ShowInfo(volumeText, INFO_SHOW_TIME);
        }
        return;
    case MCU_PARAM_SETTINGS_ARGUMENT:
        settingsArgument = (int)value;
        return;
    case MCU_PARAM_VIEWER_ARGUMENT:
        viewerArgument = (int)value;
        return;
    case MCU_PARAM_ACCESSORY_POWER:
        if (value == ACCESSORY_POWER_OFF) {
            // OPEN_ALWAYS creates the marker or leaves an existing one; the next OnCreate finds
            // it, deletes it and resumes the last source.
            HANDLE marker = CreateFileW(FILE_POWER_CYCLE_MARKER, GENERIC_WRITE, 0, NULL,
                                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
            if (marker != INVALID_HANDLE_VALUE) {
                CloseHandle(marker);
            }
        }
        return;
    case MCU_PARAM_KEY:
        OnKey((int)value);
        return;
    default:
        return;
    }
}

void MainWindow::OnKey(int code) {
    // Any real key stops the list's dwell timer, even one that is refused below.
    if (code != KEY_NO_ACTION) {
        KillFileListTimer(TIMER_DWELL);
    }
    // The auxiliary keys act even while the window is hidden, the auxiliary input is up or the
    // disk is busy.
    if (code == KEY_AUX_ON) {
        SetAuxInput(TRUE);
        return;
    }
    if (code == KEY_AUX_OFF) {
        SetAuxInput(FALSE);
        return;
    }
    if (!IsWindowVisible(hwnd) || auxActive || BusyFlag) {
        return;
    }
    switch (code) {
    case KEY_MODE: {
        // The mode key steps video, audio, photo, settings, and back to video.
        int next = MEDIA_KIND_SETTINGS;
        if (usbPresent) {
            switch (currentKind) {
            case KIND_INDEX_VIDEO:
                next = MEDIA_KIND_AUDIO;
                break;
            case KIND_INDEX_AUDIO:
                next = MEDIA_KIND_PHOTO;
                break;
            case KIND_INDEX_PHOTO:
                next = MEDIA_KIND_SETTINGS;
                break;
            default: // none, or settings
                next = MEDIA_KIND_VIDEO;
                break;
            }
        }
        mediaButtons->Click(next, FALSE);
        return;
    }
    case KEY_PREVIOUS:
    case KEY_NEXT:
    case KEY_PAGE_FORWARD:
    case KEY_PAGE_BACK:
    case KEY_ENTER:
        if (!IsFileListVisible()) {
            return;
        }
        // The enter key may open a folder or hand a file off, which takes a while.
        if (code == KEY_ENTER) {
            ShowInfo(TEXT_READING_USB, INFO_SHOW_TIME);
        }
        fileList->HandleNavigationKey(code);
        // HandleNavigationKey runs to its end on this thread, so the "Reading USB" text is cleared
        // only once the key's work is done.
        infoLabel.Clear();
        return;
    case KEY_AUDIO:
        mediaButtons->Click(MEDIA_KIND_AUDIO, FALSE);
        return;
    case KEY_VIDEO:
        mediaButtons->Click(MEDIA_KIND_VIDEO, FALSE);
        return;
    case KEY_PHOTO:
        mediaButtons->Click(MEDIA_KIND_PHOTO, FALSE);
        return;
    default:
        return;
    }
}
