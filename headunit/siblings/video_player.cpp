/*
 * Defines the PlayerKind that PlayerWindow uses for the video player: class, title, label,
 * background colour, last-info section and flag.
 */
#include "headunit/siblings/video_player.h"

#include "shared/headunit_interface.h"

namespace siblings {

const PlayerKind kVideoPlayerKind{CLASS_VIDEO_PLAYER, TEXT("Oskarn"),          u"Video player",
                                  RGB(22, 70, 48),    LAST_INFO_SECTION_VIDEO, true};

} // namespace siblings
