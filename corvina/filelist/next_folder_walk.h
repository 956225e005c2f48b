// NextFolderWalk: where a walk to the next folder began, whether it has come round, and the
// listings it keeps of the folders it will list again (so that it reads each folder once).
//
// The file list takes one step of the walk per PlayNextFolder, and the main window calls again
// until a file is handed off; on a disk where no folder holds a playable file that would go on for
// ever. Between two calls the walk's place is the model listed, its folder and the window's
// lastFolder, and each step follows from that place alone: a place seen again means the walk goes
// round without end.
#pragma once

#include <windows.h>

#include "corvina/media/kept_listings.h"
#include "corvina/media/media_folder.h"

// Steps one walk takes at most, whatever the disk does under it.
inline constexpr unsigned int NEXT_FOLDER_WALK_MAX_STEPS = 1u << 20;

// The list as one step of the walk left it.
struct WalkPlace {
    const MediaFolder* model;
    WCHAR folder[MAX_PATH];
    WCHAR lastFolder[MAX_PATH];
    int selected;
    int top;
};

class NextFolderWalk {
public:
    NextFolderWalk();

    // Begins a walk at this place, unless a walk is under way and its last step left the list
    // exactly here: anything else that moved the list or lastFolder since starts a new walk, and
    // the listings kept for the last one are released.
    void BeginOrContinue(const MediaFolder* model, const WCHAR* lastFolder);
    // After a step that handed nothing off: TRUE when the walk is back at a place it has been
    // (or has taken its most steps); the walk is then over.
    BOOL CameRound(const MediaFolder* model, const WCHAR* lastFolder);
    // Ends the walk and releases the listings it kept.
    void End();

    // The list as the walk found it, for showing it again when the walk finds nothing.
    const WalkPlace& Start() const { return start; }

    // What the walk's steps keep of the folders they leave, for OpenFolder and GoUp.
    KeptListings listings;

private:
    BOOL active;
    WalkPlace start;
    // The place after the first step. On a disk that does not change every place of the round
    // comes once per round, so the walk is back here after exactly one round.
    WalkPlace first;
    // Brent's mark, moved at every power of two: it catches a round that the first place is not
    // part of (a lastFolder that named no subfolder of the list, a disk changing under the walk).
    WalkPlace mark;
    WalkPlace last;
    unsigned int power;
    unsigned int sinceMark;
    unsigned int steps;
};
