// The photo viewer's stand-in (class "TAVRIN", started with a decimal number): each picture shows
// for the play duration, as a slide show.
#pragma once

#include "headunit/siblings/player_window.h"

namespace siblings {

extern const PlayerKind kPhotoViewerKind;

} // namespace siblings
