// The head unit's microcontroller as the display server plays it: the stream device "MCU1:" with
// its set and get requests, a store of parameter values, and a log of what it was asked and told.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display_protocol.h"

namespace headunit {

using McuBytes = std::array<uint8_t, 4>;

// Done or a platform error code, and the bytes returned: the answer as it goes to the program.
using DeviceAnswer = platform::display::frames::DeviceControl::Answer;

class McuService {
public:
    // Lines beyond this are dropped from the front of the log.
    static constexpr size_t kLogLimit = 10000;
    // Parameters the store keeps values for; a set of a further one is refused, so that no client
    // can grow the store without bound (the head unit's programs use a few dozen).
    static constexpr size_t kMaxParameters = 4096;

    McuService();

    // True for the device name the service answers to ("MCU1:", without regard to case).
    static bool Serves(std::u16string_view deviceName);

    // One DeviceIoControl: a set request (8 bytes in) stores b1..b4 and is logged; a get request
    // (4 bytes in, room for 4 out) answers from the store. Other codes and sizes are refused.
    DeviceAnswer Control(uint32_t code, std::span<const uint8_t> in, uint32_t outSize);

    // The control command's setting of a value (b1; b2..b4 zero), not a request of a program.
    void SetValue(uint32_t parameter, uint8_t value);
    McuBytes Value(uint32_t parameter) const;
    // A report to Corvina: stored as the parameter's value and logged with its outcome.
    void NoteReport(uint32_t parameter, uint32_t value, bool delivered);

    const std::deque<std::string>& Log() const { return log_; }

private:
    void Append(std::string line);
    // Stores a parameter's value; false when the store is full and the parameter is new.
    bool Store(uint32_t parameter, McuBytes value);

    std::map<uint32_t, McuBytes> store_;
    std::deque<std::string> log_;
};

} // namespace headunit
