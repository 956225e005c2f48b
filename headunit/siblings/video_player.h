// The video player's stand-in (class "OSKARN", started with a decimal number).
#pragma once

#include "headunit/siblings/player_window.h"

namespace siblings {

extern const PlayerKind kVideoPlayerKind;

} // namespace siblings
