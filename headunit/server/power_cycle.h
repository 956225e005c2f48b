// A power cycle of the head unit, as the control command asks for it: accessory power goes off
// (reported to Corvina as MCU parameter 24 = 2), power is held until Corvina has written its
// power-cycle marker or a grace period has passed, then every program of the head unit ends at
// once, as at a power cut, and at power-on the head unit starts \Programs\Corvina.exe again. The
// MCU's values, the files and the USB disk stay. The server advances it at each turn and never
// waits for it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace headunit {

struct PowerCycle {
    using Clock = std::chrono::steady_clock;

    // How long power is held after the report at most: the head unit's programs have a moment to
    // note the power-off, no more.
    static constexpr std::chrono::milliseconds kGrace{3000};
    // How long the ended programs' connections may take to close before power comes back anyway.
    static constexpr std::chrono::milliseconds kEndPatience{5000};

    enum class Phase { Holding, Ending };

    Phase phase = Phase::Holding;
    uint32_t clientId = 0; // the control command that asked, for the answer
    uint32_t request = 0;
    Clock::time_point deadline;
    std::vector<uint32_t> ending; // clients whose processes were ended
    std::string report;           // what happened so far, for the answer
};

} // namespace headunit
