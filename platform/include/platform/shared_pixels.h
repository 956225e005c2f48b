// Pixel surfaces in shared memory: a window's surface that its process draws into and the display
// server composes from, and the screen the server hands the control command. The memory is a
// sealed memfd, so the side that maps it can trust its size for as long as it keeps the mapping.
#pragma once

#include <memory>

#include "platform/display_socket.h"
#include "platform/surface.h"

namespace platform::display {

// A writable surface in a new memfd of width x height pixels; its descriptor goes to fd. Null
// when the memory cannot be made.
std::shared_ptr<Surface> CreateSharedSurface(int width, int height, UniqueFd& fd);

// A read-only mapping of a surface another process made: null unless fd is a memfd sealed
// against shrinking that holds at least width x height pixels. Never write to it.
std::shared_ptr<const Surface> MapSharedSurface(int fd, int width, int height);

} // namespace platform::display
