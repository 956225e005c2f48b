/*
 * Keeps one slot per media kind, indexed by kind minus MEDIA_KIND_AUDIO, holding the handle, id
 * and start tick of the last process started for it. Record fills a slot, SetClosing marks it, and
 * repeated CloseUnwanted rounds ask marked programs to close. Every path that ends tracking goes
 * through Forget, which closes the handle.
 */
#include "corvina/mainwindow/started_programs.h"

#include "corvina/mainwindow/media_kind.h"
#include "corvina/mainwindow/sibling_programs.h"

StartedPrograms::StartedPrograms() {
    for (StartedProgram& slot : slots) {
        slot.process = NULL;
        slot.processId = 0;
        slot.startTick = 0;
        slot.closing = FALSE;
    }
}

StartedPrograms::~StartedPrograms() {
    ForgetAll();
}

StartedProgram* StartedPrograms::SlotOf(int kind) {
    if (kind < MEDIA_KIND_AUDIO || kind > MEDIA_KIND_SETTINGS) {
        return NULL;
    }
    // For example, MEDIA_KIND_PHOTO (1002) uses slots[2], while ID_AUX (1004) gets NULL.
    return &slots[kind - MEDIA_KIND_AUDIO];
}

void StartedPrograms::Record(int kind, const PROCESS_INFORMATION& started) {
    if (started.hThread != NULL) {
        // The thread handle is never kept, so it is closed at once.
        CloseHandle(started.hThread);
    }
    StartedProgram* slot = SlotOf(kind);
    if (slot == NULL) {
        // A kind without a slot is not tracked, so its process handle is closed as well.
        CloseHandle(started.hProcess);
        return;
    }
    // The handle of a process recorded earlier for the kind is closed before the slot is
    // overwritten.
    Forget(kind);
    slot->process = started.hProcess;
    slot->processId = started.dwProcessId;
    slot->startTick = GetTickCount();
    slot->closing = FALSE;
}

BOOL StartedPrograms::IsRunning(int kind) {
    StartedProgram* slot = SlotOf(kind);
    if (slot == NULL || slot->process == NULL) {
        return FALSE;
    }
    DWORD exitCode = 0;
    if (GetExitCodeProcess(slot->process, &exitCode) && exitCode == STILL_ACTIVE) {
        return TRUE;
    }
    // An ended program, or one whose exit code cannot be read, is forgotten and its handle closed.
    Forget(kind);
    return FALSE;
}

void StartedPrograms::SetClosing(int kind, BOOL closing) {
    StartedProgram* slot = SlotOf(kind);
    // An empty slot stays unmarked, so marking a kind before anything was recorded for it has no
    // effect.
    if (slot != NULL && slot->process != NULL) {
        slot->closing = closing;
    }
}

BOOL StartedPrograms::CloseUnwanted() {
    BOOL waiting = FALSE;
    for (int kind = MEDIA_KIND_AUDIO; kind <= MEDIA_KIND_SETTINGS; ++kind) {
        StartedProgram* slot = SlotOf(kind);
        // The loop covers only the four slots, so SlotOf never returns NULL here; IsRunning also
        // forgets a marked program that has ended.
        if (slot->process == NULL || !slot->closing || !IsRunning(kind)) {
            continue;
        }
        if (CloseWindowsOfProcess(slot->processId)) {
            Forget(kind);
            continue;
        }
        // A program that never shows a window cannot be asked; it is not waited for forever.
        if (GetTickCount() - slot->startTick >= STARTED_WINDOW_PATIENCE) {
            Forget(kind);
            continue;
        }
        waiting = TRUE;
    }
    return waiting;
}

void StartedPrograms::Forget(int kind) {
    StartedProgram* slot = SlotOf(kind);
    if (slot == NULL || slot->process == NULL) {
        return;
    }
    // Only the handle is closed; the process itself is left running.
    CloseHandle(slot->process);
    slot->process = NULL;
    slot->processId = 0;
    slot->closing = FALSE;
}

void StartedPrograms::ForgetAll() {
    for (int kind = MEDIA_KIND_AUDIO; kind <= MEDIA_KIND_SETTINGS; ++kind) {
        Forget(kind);
    }
}
