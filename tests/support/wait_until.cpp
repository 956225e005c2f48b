/*
 * Polls a condition against a steady-clock deadline, sleeping pollMs between checks. The condition
 * runs before the deadline is checked, so even a patience of 0 tests it once.
 */
#include "wait_until.h"

#include <chrono>
#include <thread>

namespace testing_support {

bool WaitUntil(const std::function<bool()>& condition, int patienceMs, int pollMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
}

} // namespace testing_support
