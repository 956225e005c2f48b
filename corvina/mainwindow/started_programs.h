// StartedPrograms: the process each launch started, per media kind. A program started a moment
// ago has no window yet, so a post to its class misses it: what Corvina started is tracked by its
// process, and a program of a kind no longer wanted is asked to close once its window shows.
//
// Who may touch a slot: while a launch worker exists, the slot of its kind is the worker's (it
// reads it before a start and fills it after); every other slot is the GUI thread's. A slot is
// marked closing only for a kind that no worker is launching.
#pragma once

#include <windows.h>

// How long a program started for a kind no longer wanted is waited for to show its window.
inline constexpr DWORD STARTED_WINDOW_PATIENCE = 4000;

struct StartedProgram {
    HANDLE process; // NULL: none tracked
    DWORD processId;
    DWORD startTick;
    BOOL closing; // its kind is no longer wanted
};

class StartedPrograms {
public:
    StartedPrograms();
    ~StartedPrograms();

    // Keeps the process of a start for the kind (a MediaKind 1000-1003); takes over its handles.
    void Record(int kind, const PROCESS_INFORMATION& started);
    // TRUE while the program started for the kind runs; one that has ended is forgotten.
    BOOL IsRunning(int kind);
    // The kind is wanted again (FALSE) or no longer (TRUE).
    void SetClosing(int kind, BOOL closing);
    // One round for the programs marked closing: one that has ended is forgotten; one with a
    // window is asked to close (every window of its process) and forgotten; one without a window
    // after STARTED_WINDOW_PATIENCE is forgotten. TRUE while one is still waited for.
    BOOL CloseUnwanted();
    void Forget(int kind);
    void ForgetAll();

private:
    StartedProgram* SlotOf(int kind);

    StartedProgram slots[4];

    StartedPrograms(const StartedPrograms&) = delete;
    StartedPrograms& operator=(const StartedPrograms&) = delete;
};
