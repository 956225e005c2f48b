// FileListWindow: the child window (class "FILELISTWND") that lists the folders and files of one
// media kind in six rows, with an up row and two page buttons, and hands the chosen file to the
// player of the kind (playlist file and play-file WM_COPYDATA). The main window shows and hides it
// and calls the operations below; everything runs on Corvina's GUI thread.
#pragma once

#include <windows.h>

#include "corvina/app/window_base.h"
#include "corvina/filelist/next_folder_walk.h"
#include "corvina/media/media_folder.h"
#include "corvina/widgets/control.h"
#include "corvina/widgets/control_group.h"
#include "corvina/widgets/repeat_button.h"
#include "shared/headunit_interface.h"

// Command identifiers of the window's controls.
inline constexpr int ID_PAGE_UP = 2000;
inline constexpr int ID_PAGE_DOWN = 2001;
inline constexpr int ID_ROW_FIRST = 2002; // file rows 0 to 5 are 2002 to 2007
inline constexpr int ID_UP_ROW = 2008;
inline constexpr int FILE_ROW_COUNT = 6;

// The window's own one-shot timers.
inline constexpr UINT_PTR TIMER_RESTORE = 2009; // hand off the restored last file
inline constexpr UINT_PTR TIMER_DWELL = 2010;   // hand off the file a key or a failure moved onto
inline constexpr UINT RESTORE_DELAY = 2500;
inline constexpr UINT DWELL_AFTER_KEY = 2000;
inline constexpr UINT DWELL_AFTER_FAILURE = 1000;
// How long a hand-off waits for the player to take the file: well inside the busy watchdog's 20 s,
// which can only fire once the send has returned.
inline constexpr UINT PLAYER_SEND_BOUND = 5000;

// Results of PlayNextFolder: the walk moved on (call again), a file was handed off, or the walk
// came back to where it began without finding anything to play (stop calling; the list shows the
// folder it showed when the walk began).
inline constexpr int PLAY_NEXT_MOVED = FALSE;
inline constexpr int PLAY_NEXT_HANDED_OFF = TRUE;
inline constexpr int PLAY_NEXT_NOTHING_TO_PLAY = -1;

class ListRow;

class FileListWindow : public WindowBase {
public:
    // Builds the audio, video and photo models of root (6 rows each), each scanning at once, and
    // shows the model of kindIndex. Bitmaps and controls come with WM_CREATE.
    FileListWindow(const WCHAR* root, int kindIndex);
    ~FileListWindow() override;

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Brings the rows, the up row and the page buttons in line with the model shown, and paints
    // them.
    void Refresh();

    // Shows the model of a kind (0 audio, 1 video, 2 photo) and restores its last played file from
    // the last-info profile file; FALSE for an index above 2.
    BOOL ShowKind(int kindIndex);
    // The head unit's list keys 8 to 12.
    void HandleNavigationKey(int code);
    // A player reports the file it plays now (report: the wParam of its WM_COPYDATA).
    void OnPlayerReportsFile(const WCHAR* path, WPARAM report);
    // A player reports that it cannot play a file.
    void OnPlayerReportsFailure(const WCHAR* path);
    // One step of the walk to the next folder holding a playable file: PLAY_NEXT_MOVED,
    // PLAY_NEXT_HANDED_OFF or PLAY_NEXT_NOTHING_TO_PLAY.
    int PlayNextFolder();
    void OnDiskInserted();
    void OnDiskRemoved();

    HBITMAP background;
    HBITMAP audioIcons[CONTROL_STATE_COUNT];
    HBITMAP videoIcons[CONTROL_STATE_COUNT];
    HBITMAP photoIcons[CONTROL_STATE_COUNT];
    HBITMAP folderIcons[CONTROL_STATE_COUNT];
    HBITMAP upIcons[CONTROL_STATE_COUNT];
    HBITMAP rowBackgrounds[CONTROL_STATE_COUNT];
    RepeatButton* pageUpButton;   // owned
    RepeatButton* pageDownButton; // owned
    ControlGroup* rowGroup;       // owned: file rows in slots 0 to 5, the up row in slot 6
    MediaFolder* current;         // one of models
    MediaFolder* models[3];       // owned: audio, video, photo
    WCHAR pendingFile[MAX_PATH];
    WCHAR lastFolder[MAX_PATH];
    BOOL autoPlayPending;

private:
    static constexpr int MODEL_COUNT = 3;
    static constexpr int UP_ROW_SLOT = FILE_ROW_COUNT;
    static constexpr int ROW_SLOT_COUNT = FILE_ROW_COUNT + 1;

    LRESULT OnCreate();
    void ReleaseWindowObjects();
    void OnPaint();
    void OnPen(BOOL down, int x, int y);
    ListRow* RowAt(int slot) const;
    const HBITMAP* FileIcons() const;
    // Refresh's work on the controls; with paint FALSE nothing is painted.
    void BringControlsInLine(BOOL paint);
    // Refresh without painting, for a step of the walk that moves on: the window is marked for
    // its next paint, and the next Refresh paints all of it at once.
    void RefreshUnpainted();

    void OnCommand(int id, LPARAM how);
    void OnRowCommand(int row, LPARAM how);
    void OnUpRow();
    void OnTimer(UINT_PTR id);
    void OnRestoreTimer();
    void OnDwellTimer();
    // Remembers the selected entry, when it is a file, for the dwell timer, and starts it.
    void StartDwell(UINT delay);
    // Tells the main window that the disk is gone.
    void ReportDiskGone() const;
    BOOL StepToNextFolder();
    void NextWalkFolder(const WCHAR* key, WCHAR* next) const;
    void ShowWalkStart();
    // Writes the playlist and sends the current file to the player of the kind. FALSE when the
    // player did not take it in time: the busy period is left to the watchdog.
    BOOL HandOff(int mode);

    NextFolderWalk walk;
    BOOL paintPending; // controls changed by RefreshUnpainted that the screen does not show yet
};
