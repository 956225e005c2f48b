// MainWindow: Corvina's one top-level window (class "CORVINA"), over the whole 800 x 480 screen:
// the skin background, the status area at the top, the four media buttons on the left and, while
// a media kind is browsed, the file list window as a child, with the window shaped so that the
// small view of the player behind it shows through an opening. It starts the sibling programs,
// follows the USB disk, relays settings and the microcontroller's reports, and puts up the restart
// notice when reading the disk hangs.
//
// The code is split by concept: main_window.cpp (construction, start-up, painting, the shape),
// main_window_events.cpp (the message switch and its handlers), player_launching.cpp (media
// selection, the auxiliary input, player reports, the end) and launch_worker.cpp (the thread that
// starts a program once its previous instance is gone).
#pragma once

#include <windows.h>

#include "corvina/app/window_base.h"
#include "corvina/filelist/file_list_window.h"
#include "corvina/mainwindow/media_kind.h"
#include "corvina/mainwindow/started_programs.h"
#include "corvina/widgets/blinking_label.h"
#include "corvina/widgets/control_group.h"
#include "corvina/widgets/timed_label.h"

struct ProcessObjects;

// Skin bitmaps of Halvane.DLL.
inline constexpr UINT SKIN_BACKGROUND_ID = 501;
inline constexpr UINT SKIN_BACKDROP_ID = 502;
// The window shape of Corvina's own resources ("RGN").
inline constexpr UINT WINDOW_SHAPE_ID = 177;
// The program's icon group.
inline constexpr UINT CORVINA_ICON_ID = 101;

// The status area that the three labels share.
inline constexpr RECT STATUS_AREA = {300, 0, 561, 48};
// The file list window's place.
inline constexpr RECT FILE_LIST_RECT = {148, 72, 734, 450};
// Releasing the pen here ends Corvina while the service marker exists.
inline constexpr RECT SERVICE_EXIT_CORNER = {700, 380, 800, 480};

// The texts of the status area.
inline constexpr const WCHAR* TEXT_NO_USB = TEXT("No USB Device");
inline constexpr const WCHAR* TEXT_READING_USB = TEXT("Reading USB");
inline constexpr const WCHAR* TEXT_MUTED = TEXT("Vol.0");
inline constexpr const WCHAR* TEXT_UNSUPPORTED = TEXT("Unsupported file format");
inline constexpr const WCHAR* TEXT_VOLUME_FORMAT = TEXT("Vol.%d");
inline constexpr const WCHAR* TEXT_FIXED_VOLUME_FORMAT = TEXT("Fixed Vol.%d");

// Timers of the main window.
inline constexpr UINT_PTR TIMER_STATUS_BLINK = 1005;
inline constexpr UINT_PTR TIMER_NOTICE = 1006;
inline constexpr UINT_PTR TIMER_INFO = 1007;
inline constexpr UINT_PTR TIMER_BUSY_WATCHDOG = 1009;
inline constexpr UINT BUSY_WATCHDOG_PERIOD = 20000;
// While a program started for a kind no longer wanted has not shown its window, this often.
inline constexpr UINT_PTR TIMER_CLOSE_UNWANTED = 1010;
inline constexpr UINT CLOSE_UNWANTED_PERIOD = 100;

// How long the labels show their texts.
inline constexpr UINT INFO_SHOW_TIME = 2000;
inline constexpr UINT INFO_SHOW_TIME_BUSY = 20000;
inline constexpr UINT NOTICE_SHOW_TIME = 1000;
// The pause at the end of a busy period, before input is taken again.
inline constexpr DWORD BUSY_END_PAUSE = 800;
// The auxiliary input waits at most this many rounds of this long for the video players to close.
inline constexpr int AUX_CLOSE_WAIT_ROUNDS = 20;
inline constexpr DWORD AUX_CLOSE_WAIT_PAUSE = 500;
// A launch worker looks again this often while the previous instance of its program runs.
inline constexpr DWORD LAUNCH_POLL_PERIOD = 500;
// How long a launch worker looks for the window of the program it started.
inline constexpr DWORD LAUNCH_WINDOW_PATIENCE = 5000;

class MainWindow : public WindowBase {
public:
    // The process's objects give the MCU channel, the device settings, the restart notice and the
    // registered message numbers; they outlive the window. Loads Halvane.DLL.
    explicit MainWindow(ProcessObjects& processObjects);
    // Releases the skin library; the labels go after it.
    ~MainWindow() override;

    // The message switch.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Layout and state.
    LRESULT OnCreate();
    void OnPaint();
    // Applies (on) or removes the window shape; the shape is applied right before the file list is
    // shown and removed right before it is hidden.
    void SetRegion(BOOL on, BOOL redraw);

    // Events.
    void OnCommand(WPARAM wParam);
    void OnTimer(UINT_PTR timerId, LPARAM lParam);
    void OnPenUp(LPARAM lParam);
    void OnUsbState(WPARAM wParam, LPARAM lParam);
    void OnBusy(WPARAM wParam);
    void OnBrowserShow(WPARAM kindCode, LPARAM switchTo);
    void OnSettingChanged(WPARAM item, LPARAM value);
    void OnMcuReport(WPARAM parameter, LPARAM value);
    void OnKey(int code);

    // Player launching and hand-off.
    void SelectMediaKind(int kind);
    void StartLaunchWorker(int kind);
    void StopLaunchWorker();
    static DWORD WINAPI LaunchWorker(LPVOID mainWindow);
    void SetAuxInput(BOOL on);
    BOOL OnCopyData(WPARAM wParam, const COPYDATASTRUCT* data);
    LRESULT OnPlayNextFolder();
    void OnDestroy();
    // Asks the started programs of the kinds no longer wanted to close, now or, for those whose
    // window is not up yet, on TIMER_CLOSE_UNWANTED.
    void CloseUnwantedPrograms();
    // Asks every window of the kind's program to close, and the program started for the kind once
    // its window is up.
    void CloseSibling(int kind);

    WCHAR moduleDirectory[MAX_PATH]; // Corvina's folder, without a trailing backslash
    BOOL pendingAux;                 // an auxiliary-input request waits for the busy period's end
    HANDLE launchThread;             // INVALID_HANDLE_VALUE without a worker
    HMODULE resourceLibrary;         // Halvane.DLL
    HBITMAP backgroundBitmap;
    HBITMAP backdropBitmap;     // also restored under the timed labels' texts
    ControlGroup* mediaButtons; // owned
    FileListWindow* fileList;   // owned
    HRGN windowRegion;          // the shape applied now, owned; NULL for none
    BlinkingLabel statusLabel;  // "No USB Device", "Reading USB", "Vol.0"
    TimedLabel noticeLabel;     // "Unsupported file format"
    TimedLabel infoLabel;       // "Reading USB", the volume
    int settingsArgument;       // the last report of MCU parameter 13
    int viewerArgument;         // the last report of MCU parameter 16
    BOOL auxActive;             // the auxiliary-input program owns the screen
    int currentKind;            // kind index shown: -1 none, 0 audio, 1 video, 2 photo, 3 settings
    BOOL usbPresent;            // a writable disk is mounted at \USBDisk
    int launchKind;             // the MediaKind the launch worker starts
    StartedPrograms startedPrograms; // what the launches started, per kind

private:
    // Shows the file list window, the shape first, when it is hidden.
    void ShowFileList();
    // Hides the file list window, the shape removed first.
    void HideFileList();
    // The resume table of the start-up after a power cycle.
    void ResumeLastSource();
    // The blinking status text, started anew.
    void ShowStatus(const WCHAR* text);
    // The information text, shown for a time.
    void ShowInfo(const WCHAR* text, UINT milliseconds);
    void KillFileListTimer(UINT_PTR timerId);
    BOOL IsFileListVisible() const;

    ProcessObjects& process;

    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
};
