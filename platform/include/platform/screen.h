// The head unit's screen: every display (the standalone one of a process, the display server's)
// composes this many pixels, and a top-level window of default size covers it.
#pragma once

namespace platform {

inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 480;

} // namespace platform
