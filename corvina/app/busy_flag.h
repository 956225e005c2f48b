// BusyFlag: set while a long media operation of Corvina runs (a folder change or a hand-off to a
// player, between WM_FILELIST_BUSY 1 and 0, and while a player's failure report is handled).
// While it is set, pen and key input that would start another operation is ignored. Only the GUI
// thread touches it.
#pragma once

#include <windows.h>

extern BOOL BusyFlag;
