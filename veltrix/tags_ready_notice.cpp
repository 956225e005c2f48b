/*
 * Posts the message without waiting for it to be handled, and only when a window of the player's
 * class exists.
 */
#include "veltrix/tags_ready_notice.h"

#include "shared/headunit_interface.h"

void NotifyTagsReady() {
    HWND player = FindWindowW(CLASS_AUDIO_PLAYER, NULL);
    if (player == NULL || !IsWindow(player)) {
        return;
    }
    PostMessageW(player, WM_TAGS_READY, 0, 0);
}
