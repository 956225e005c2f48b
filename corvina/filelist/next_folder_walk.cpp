#include "corvina/filelist/next_folder_walk.h"

#include "corvina/media/media_paths.h"

static void Take(WalkPlace* place, const MediaFolder* model, const WCHAR* lastFolder) {
    place->model = model;
    wcsncpy(place->folder, model->folder, MAX_PATH - 1);
    place->folder[MAX_PATH - 1] = 0;
    wcsncpy(place->lastFolder, lastFolder, MAX_PATH - 1);
    place->lastFolder[MAX_PATH - 1] = 0;
    place->selected = model->selected;
    place->top = model->top;
}

// The walk's next step depends on the model, its folder and lastFolder only.
static BOOL SameStep(const WalkPlace& a, const WalkPlace& b) {
    return a.model == b.model && PathEquals(a.folder, b.folder) &&
           PathEquals(a.lastFolder, b.lastFolder);
}

static BOOL SameList(const WalkPlace& a, const WalkPlace& b) {
    return SameStep(a, b) && a.selected == b.selected && a.top == b.top;
}

NextFolderWalk::NextFolderWalk() : active(FALSE), power(1), sinceMark(0), steps(0) {
    WalkPlace* places[] = {&start, &first, &mark, &last};
    for (WalkPlace* place : places) {
        place->model = NULL;
        place->folder[0] = 0;
        place->lastFolder[0] = 0;
        place->selected = -1;
        place->top = 0;
    }
}

void NextFolderWalk::BeginOrContinue(const MediaFolder* model, const WCHAR* lastFolder) {
    WalkPlace here;
    Take(&here, model, lastFolder);
    if (active && steps > 0 && SameList(here, last)) {
        return;
    }
    listings.Clear();
    active = TRUE;
    start = here;
    steps = 0;
}

BOOL NextFolderWalk::CameRound(const MediaFolder* model, const WCHAR* lastFolder) {
    Take(&last, model, lastFolder);
    ++steps;
    if (steps == 1) {
        first = last;
        mark = last;
        power = 1;
        sinceMark = 0;
        return FALSE;
    }
    // Back where it began, the walk would take its first step again: one step before the place
    // after it, and without entering again the folder of that step (a walk reads each folder
    // once). The place after the first step catches a start that the round does not pass.
    if (SameStep(last, start) || SameStep(last, first) || SameStep(last, mark) ||
        steps >= NEXT_FOLDER_WALK_MAX_STEPS) {
        End();
        return TRUE;
    }
    if (++sinceMark == power) {
        mark = last;
        power *= 2;
        sinceMark = 0;
    }
    return FALSE;
}

void NextFolderWalk::End() {
    listings.Clear();
    active = FALSE;
    steps = 0;
}
