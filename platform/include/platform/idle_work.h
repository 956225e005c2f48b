// Work that a thread may put off until it next sleeps: preparations that would otherwise fall on
// the first use, such as readying the text engine or decoding a loaded bitmap.
// A program that makes its window and loads its pictures and then sleeps (Corvina waits for the
// USB disk) pays for them during the pause instead of on its first paint. The work runs on the
// thread that deferred it, so it needs no lock of its own and cannot outlive the process's static
// objects.
#pragma once

#include <functional>

namespace platform {

// Queues the work for the calling thread's next Sleep of at least kIdleSleep ms. At most
// kIdleQueue items wait; beyond that, work is dropped: it only ever prepares what a later use
// would do anyway.
void DeferUntilIdle(std::function<void()> work);

// Runs and forgets the calling thread's deferred work, oldest first.
void RunIdleWork();

inline constexpr unsigned kIdleSleep = 50;
inline constexpr size_t kIdleQueue = 256;

} // namespace platform
