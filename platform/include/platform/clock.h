// The one clock behind Sleep, GetTickCount, window timers and message waits.
//
// Programs run on the real (monotonic) clock. Tests switch to the virtual clock: time then stands
// still until something advances it. The thread that switched to the virtual clock is its driver:
// its own Sleep and timed waits advance virtual time at once (so a 1700 ms long press takes no real
// time), while other threads' timed waits last until the driver has advanced time past them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace platform::clock {

using Millis = uint64_t;
inline constexpr Millis kForever = ~Millis(0);

Millis Now();
bool IsVirtual();
// True on virtual time for the thread that drives it.
bool DrivesVirtualTime();

// Switches to virtual time, starting at a fixed, non-zero instant; the calling thread drives it.
void UseVirtual();
// Back to real time (the default).
void UseReal();
// Moves virtual time forward (virtual clock only).
void Advance(Millis milliseconds);

// Waits until pred() holds or the clock reaches deadline; returns pred(). On the virtual clock the
// driver thread does not block for a finite deadline: time jumps to the deadline.
bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
               Millis deadline, const std::function<bool()>& pred);

// Sleeps for the given time; returns early, with false, when interrupt() becomes true (checked
// whenever condition is notified). Used by Sleep, which threads can be terminated out of.
bool SleepFor(Millis milliseconds, std::unique_lock<std::mutex>& lock,
              std::condition_variable& condition, const std::function<bool()>& interrupt);

} // namespace platform::clock
