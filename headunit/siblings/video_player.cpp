#include "headunit/siblings/video_player.h"

#include "shared/headunit_interface.h"

namespace siblings {

const PlayerKind kVideoPlayerKind{CLASS_VIDEO_PLAYER, TEXT("Oskarn"), u"Video player",
                                  RGB(22, 70, 48), LAST_INFO_SECTION_VIDEO};

int RunVideoPlayer(LPCWSTR commandLine) {
    PlayerWindow player(kVideoPlayerKind, commandLine != nullptr ? commandLine : TEXT(""),
                        PlayDurationFromEnvironment());
    if (player.Create() == nullptr) {
        return 1;
    }
    return SiblingWindow::RunMessageLoop();
}

} // namespace siblings
