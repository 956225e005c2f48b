/*
 * Keeps the platform's millisecond clock, which reads either the host steady clock or a virtual
 * counter that only one driver thread moves forward. UseVirtual resets the counter and makes its
 * calling thread the driver; UseReal switches back. WaitUntil waits on the caller's mutex and
 * condition: in real time it sleeps until the deadline, in virtual time the driver jumps the
 * counter to its deadline, and other threads poll every millisecond.
 */
#include "platform/clock.h"

#include <atomic>
#include <thread>

namespace platform::clock {

namespace {

constexpr Millis kVirtualStart = 1000000;
// How often a non-driver thread looks at virtual time while it waits for the driver.
constexpr auto kVirtualPoll = std::chrono::milliseconds(1);

std::atomic<bool> virtualMode{false};
std::atomic<Millis> virtualNow{kVirtualStart};
std::atomic<std::thread::id> driver{};

Millis RealNow() {
    using namespace std::chrono;
    return Millis(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool IsDriver() {
    return driver.load() == std::this_thread::get_id();
}

} // namespace

Millis Now() {
    return virtualMode ? virtualNow.load() : RealNow();
}

bool IsVirtual() {
    return virtualMode;
}

bool DrivesVirtualTime() {
    return virtualMode && IsDriver();
}

void UseVirtual() {
    virtualNow = kVirtualStart;
    driver = std::this_thread::get_id();
    virtualMode = true;
}

void UseReal() {
    virtualMode = false;
    driver = std::thread::id{};
}

void Advance(Millis milliseconds) {
    if (virtualMode) {
        virtualNow += milliseconds;
    }
}

bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
               Millis deadline, const std::function<bool()>& pred) {
    while (!pred()) {
        const Millis now = Now();
        if (deadline != kForever && now >= deadline) {
            return false;
        }
        if (!virtualMode) {
            if (deadline == kForever) {
                condition.wait(lock);
            } else {
                condition.wait_for(lock, std::chrono::milliseconds(deadline - now));
            }
        } else if (deadline != kForever && IsDriver()) {
            // A deadline of 1000500 against a counter at 1000000 stores 1000500; the max keeps
            // time from moving backwards, and the next pass then times out.
            virtualNow.store(std::max(virtualNow.load(), deadline));
        } else {
            condition.wait_for(lock, kVirtualPoll);
        }
    }
    return true;
}

bool SleepFor(Millis milliseconds, std::unique_lock<std::mutex>& lock,
              std::condition_variable& condition, const std::function<bool()>& interrupt) {
    const Millis deadline = Now() + milliseconds;
    // True means the interrupt came before the deadline; the result is the inverse of WaitUntil's.
    return !WaitUntil(lock, condition, deadline, interrupt);
}

} // namespace platform::clock
