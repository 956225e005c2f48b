// The message that tells the audio player that the tag outputs are complete.
#pragma once

#include <windows.h>

// Posts the tags-ready message to the audio player's window when there is one.
void NotifyTagsReady();
