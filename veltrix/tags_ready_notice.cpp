#include "veltrix/tags_ready_notice.h"

#include "shared/headunit_interface.h"

// UNFINISHED: the platform has no windows yet (FindWindowW, IsWindow, PostMessageW). Until it
// does, no audio player window can exist, so there is nobody to post WM_TAGS_READY to.
void NotifyTagsReady() {}
