#include "corvina/mainwindow/main_window.h"

#include "corvina/app/busy_flag.h"
#include "corvina/app/process_objects.h"
#include "corvina/mainwindow/usb_probe.h"
#include "corvina/media/fail_list.h"
#include "corvina/media/media_paths.h"
#include "corvina/widgets/blit_bitmap.h"
#include "corvina/widgets/offscreen_paint.h"
#include "corvina/widgets/ui_font.h"
#include "shared/headunit_interface.h"

namespace {

const WCHAR* const SKIN_LIBRARY = TEXT("Halvane.DLL");
const WCHAR* const CLASS_FILE_LIST = TEXT("FILELISTWND");

// The media buttons in slot order, with their images in the skin library.
struct MediaButton {
    int id;
    RECT rect;
    UINT normal;
    UINT pressed;
    UINT selected;
    UINT disabled;
};
const MediaButton MEDIA_BUTTONS[] = {
    {MEDIA_KIND_VIDEO, {67, 95, 143, 175}, 515, 517, 518, 516},
    {MEDIA_KIND_AUDIO, {67, 175, 143, 255}, 503, 505, 506, 504},
    {MEDIA_KIND_PHOTO, {67, 255, 143, 335}, 507, 509, 510, 508},
    {MEDIA_KIND_SETTINGS, {67, 335, 143, 415}, 511, 513, 514, 512},
};

// What the start-up after a power cycle does for the source mode the microcontroller kept: the
// command to post, whether it needs a disk and whether its button is selected at once.
struct ResumeRow {
    BYTE sourceMode;
    int command;
    BOOL needsDisk;
    BOOL selectButton;
};
const ResumeRow RESUME_TABLE[] = {
    {SOURCE_AUX_INPUT, ID_AUX, FALSE, FALSE},
    {SOURCE_PHOTO, MEDIA_KIND_PHOTO, TRUE, TRUE},
    {SOURCE_AUDIO, MEDIA_KIND_AUDIO, TRUE, TRUE},
    {SOURCE_VIDEO, MEDIA_KIND_VIDEO, TRUE, TRUE},
    {SOURCE_SETTINGS, MEDIA_KIND_SETTINGS, FALSE, TRUE},
};

} // namespace

MainWindow::MainWindow(ProcessObjects& processObjects)
    : pendingAux(FALSE), launchThread(INVALID_HANDLE_VALUE), resourceLibrary(NULL),
      backgroundBitmap(NULL), backdropBitmap(NULL), mediaButtons(NULL), fileList(NULL),
      windowRegion(NULL), settingsArgument(0), viewerArgument(0), auxActive(FALSE),
      currentKind(KIND_INDEX_NONE), usbPresent(TRUE), launchKind(0), process(processObjects) {
    moduleDirectory[0] = 0;
    resourceLibrary = LoadLibraryW(SKIN_LIBRARY);
    BusyFlag = FALSE;
}

MainWindow::~MainWindow() {
    if (resourceLibrary != NULL) {
        FreeLibrary(resourceLibrary);
    }
}

LRESULT MainWindow::OnCreate() {
    McuChannel& mcu = process.mcuChannel;
    mcu.SetMcuParam(MCU_PARAM_STARTUP_0, 0);
    mcu.SetMcuParam(MCU_PARAM_STARTUP_1, 239);
    mcu.SetMcuParam(MCU_PARAM_STARTUP_21, 0);

    DeviceSettings& settings = process.deviceSettings;
    settings.Load();
    mcu.SetMcuParam(MCU_PARAM_SETTING, 2, (BYTE)settings.setting4);
    mcu.SetMcuParam(MCU_PARAM_SETTING, 3, (BYTE)settings.setting6);

    // The labels are made before the first status is shown: a muted start shows "Vol.0" at once,
    // and a label without its window would neither blink nor have a timer of this window.
    statusLabel.Create(TIMER_STATUS_BLINK, &STATUS_AREA, hwnd);
    noticeLabel.Create(TIMER_NOTICE, &STATUS_AREA, hwnd);
    infoLabel.Create(TIMER_INFO, &STATUS_AREA, hwnd);

    // A volume that cannot be read counts as not muted: the channel hands out a zeroed answer on a
    // failed request, which would otherwise read as muted.
    BYTE volume = VOLUME_UNMUTED;
    if (!mcu.GetMcuParam(MCU_PARAM_VOLUME, &volume)) {
        volume = VOLUME_UNMUTED;
    }
    if (volume == VOLUME_MUTED || volume == VOLUME_MUTED_ALT) {
        ShowStatus(TEXT_MUTED);
    }

    // Without a whole folder name the siblings are looked for in the root.
    if (!ModuleDirectory(moduleDirectory)) {
        moduleDirectory[0] = 0;
    }

    backgroundBitmap = LoadBitmapW(resourceLibrary, MAKEINTRESOURCEW(SKIN_BACKGROUND_ID));
    backdropBitmap = LoadBitmapW(resourceLibrary, MAKEINTRESOURCEW(SKIN_BACKDROP_ID));

    mediaButtons = new ControlGroup();
    mediaButtons->Init(4);
    for (const MediaButton& b : MEDIA_BUTTONS) {
        Control* button = new Control();
        button->CreateFromResources(b.id, &b.rect, hwnd, resourceLibrary, b.normal, b.pressed,
                                    b.selected, b.disabled);
        if (!mediaButtons->Add(button)) {
            delete button;
        }
    }

    const BOOL ready = ProbeUsbDisk(USB_PROBE_ROUNDS_AT_START, USB_PROBE_PAUSE_AT_START);
    if (!ready || !IsExistingFolder(FOLDER_USB_DISK)) {
        mediaButtons->SetDisabled(MEDIA_KIND_AUDIO, TRUE);
        mediaButtons->SetDisabled(MEDIA_KIND_VIDEO, TRUE);
        mediaButtons->SetDisabled(MEDIA_KIND_PHOTO, TRUE);
        ShowStatus(TEXT_NO_USB);
        usbPresent = FALSE;
    }

    // The marker is written when accessory power goes off: only then is the last source and the
    // last played file of each kind taken up again.
    BOOL resume = FALSE;
    if (IsExistingFile(FILE_POWER_CYCLE_MARKER)) {
        DeleteFileW(FILE_POWER_CYCLE_MARKER);
        resume = TRUE;
    } else {
        DeleteFileW(FILE_LAST_INFO);
    }

    fileList = new FileListWindow(FOLDER_USB_DISK, KIND_INDEX_AUDIO);
    // Without its window the list's operations still run on its models; nothing is shown.
    fileList->Create(WS_EX_NOANIMATION, CLASS_FILE_LIST, CLASS_FILE_LIST, WS_CHILD,
                     FILE_LIST_RECT.left, FILE_LIST_RECT.top,
                     FILE_LIST_RECT.right - FILE_LIST_RECT.left,
                     FILE_LIST_RECT.bottom - FILE_LIST_RECT.top, hwnd, NULL, hInstance);

    PurgeFailLists();

    if (resume) {
        ResumeLastSource();
    } else {
        mcu.SetMcuParam(MCU_PARAM_SOURCE_MODE, SOURCE_NONE);
    }

    pendingAux = FALSE;
    return 0;
}

void MainWindow::ResumeLastSource() {
    BYTE sourceMode = 0;
    process.mcuChannel.GetMcuParam(MCU_PARAM_SOURCE_MODE, &sourceMode);
    for (const ResumeRow& row : RESUME_TABLE) {
        if (row.sourceMode != sourceMode) {
            continue;
        }
        if (row.needsDisk && !usbPresent) {
            return;
        }
        PostMessageW(hwnd, WM_COMMAND, (WPARAM)row.command, 0);
        if (row.selectButton) {
            mediaButtons->Select(row.command);
        }
        return;
    }
    process.mcuChannel.SetMcuParam(MCU_PARAM_SOURCE_MODE, SOURCE_NONE);
}

void MainWindow::OnPaint() {
    PAINTSTRUCT paint;
    HDC target = BeginPaint(hwnd, &paint);
    OffscreenPaint offscreen;
    HDC memory = offscreen.Begin(target, &paint.rcPaint);
    if (memory != NULL) {
        BlitWholeBitmap(memory, 0, 0, backgroundBitmap);
        BlitWholeBitmap(memory, 0, 0, backdropBitmap);
        if (mediaButtons != NULL) {
            mediaButtons->PaintAll(memory);
        }
        SetBkMode(memory, TRANSPARENT);
        HFONT font = CreateUiFont(NULL, UI_FONT_HEIGHT, FALSE, 0, 0);
        HGDIOBJ previousFont = SelectObject(memory, font);
        SetTextColor(memory, RGB(255, 255, 255));
        statusLabel.Draw(memory, NULL);
        infoLabel.Draw(memory, backdropBitmap);
        noticeLabel.Draw(memory, backdropBitmap);
        SelectObject(memory, previousFont);
        DeleteObject(font);
        offscreen.End();
    }
    EndPaint(hwnd, &paint);
}

void MainWindow::SetRegion(BOOL on, BOOL redraw) {
    if (on) {
        if (windowRegion != NULL) {
            return;
        }
        windowRegion = LoadRegionResource(hInstance, WINDOW_SHAPE_ID);
        SetWindowRgn(hwnd, windowRegion, redraw);
        return;
    }
    SetWindowRgn(hwnd, NULL, redraw);
    // The window deleted the region it held when it was replaced; the handle is then stale and the
    // delete is refused, never reaching another object.
    if (windowRegion != NULL) {
        DeleteObject(windowRegion);
        windowRegion = NULL;
    }
}

void MainWindow::ShowFileList() {
    // Without a list window there is nothing for the opening to frame.
    if (fileList == NULL || fileList->hwnd == NULL || IsFileListVisible()) {
        return;
    }
    SetRegion(TRUE, FALSE);
    ShowWindow(fileList->hwnd, SW_SHOWNORMAL);
}

void MainWindow::HideFileList() {
    SetRegion(FALSE, FALSE);
    if (fileList != NULL) {
        ShowWindow(fileList->hwnd, SW_HIDE);
    }
}

BOOL MainWindow::IsFileListVisible() const {
    return fileList != NULL && fileList->hwnd != NULL && IsWindowVisible(fileList->hwnd);
}

void MainWindow::ShowStatus(const WCHAR* text) {
    statusLabel.Stop();
    wcsncpy(statusLabel.text, text, MAX_PATH - 1);
    statusLabel.text[MAX_PATH - 1] = 0;
    statusLabel.Start();
}

void MainWindow::ShowInfo(const WCHAR* text, UINT milliseconds) {
    wcsncpy(infoLabel.text, text, MAX_PATH - 1);
    infoLabel.text[MAX_PATH - 1] = 0;
    infoLabel.Show(milliseconds);
}

void MainWindow::KillFileListTimer(UINT_PTR timerId) {
    if (fileList != NULL && fileList->hwnd != NULL) {
        KillTimer(fileList->hwnd, timerId);
    }
}
