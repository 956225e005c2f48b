/*
 * Plays the head unit's microcontroller device. Control decodes a program's set and get requests
 * into the parameter store and answers with bytes or a platform error code, while SetValue and
 * NoteReport change the same store for the control command and for reports to Corvina. Every
 * request, refusal and report is written to a log that keeps only its newest kLogLimit lines. The
 * store is seeded with the source mode and the start volume, and a parameter never stored reads as
 * four zero bytes.
 */
#include "headunit/server/mcu_service.h"

#include <cstdio>

#include "platform/unicode.h"
#include "shared/headunit_interface.h"

namespace headunit {

namespace {

// The simulated head unit starts with no source and a moderate volume.
constexpr uint8_t kStartVolume = 20;

// Upper-case two-digit hex, one space between bytes: {0x0A, 0xFF} gives "0A FF"; text holds two
// digits and the terminator.
std::string Hex(std::span<const uint8_t> bytes) {
    std::string out;
    char text[4];
    for (uint8_t b : bytes) {
        std::snprintf(text, sizeof text, "%02X", b);
        if (!out.empty()) {
            out += ' ';
        }
        out += text;
    }
    return out;
}

// Little-endian over the first four bytes, so the caller must pass at least four: {0x01, 0x02, 0,
// 0} gives 0x0201 = 513.
uint32_t Le32(std::span<const uint8_t> bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

} // namespace

McuService::McuService() {
    store_[MCU_PARAM_SOURCE_MODE] = {SOURCE_NONE, 0, 0, 0};
    store_[MCU_PARAM_VOLUME] = {kStartVolume, 0, 0, 0};
}

bool McuService::Serves(std::u16string_view deviceName) {
    return platform::EqualsFolded(deviceName, MCU_DEVICE);
}

void McuService::Append(std::string line) {
    // Dropping the oldest line before adding keeps the log at no more than kLogLimit lines.
    if (log_.size() >= kLogLimit) {
        log_.pop_front();
    }
    log_.push_back(std::move(line));
}

bool McuService::Store(uint32_t parameter, McuBytes value) {
    // A parameter already present may always be overwritten, even in a full store; only a new one
    // is refused.
    if (store_.size() >= kMaxParameters && !store_.contains(parameter)) {
        return false;
    }
    store_[parameter] = value;
    return true;
}

DeviceAnswer McuService::Control(uint32_t code, std::span<const uint8_t> in, uint32_t outSize) {
    DeviceAnswer answer;
    if (code == IOCTL_MCU_SET_PARAM) {
        if (in.size() != MCU_SET_REQUEST_BYTES) {
            Append("set " + std::to_string(code) + " [" + Hex(in) +
                   "] refused: " + std::to_string(in.size()) + " bytes");
            answer.error = ERROR_INVALID_PARAMETER;
            return answer;
        }
        // The size check above guards these reads: bytes 0..3 name the parameter, bytes 4..7 are
        // its value.
        const uint32_t parameter = Le32(in);
        if (!Store(parameter, {in[4], in[5], in[6], in[7]})) {
            Append("set " + std::to_string(code) + " [" + Hex(in) + "] refused: the store is full");
            answer.error = ERROR_NOT_ENOUGH_MEMORY;
            return answer;
        }
        Append("set " + std::to_string(code) + " [" + Hex(in) + "] parameter " +
               std::to_string(parameter) + " = " + std::to_string(in[4]) + " " +
               std::to_string(in[5]) + " " + std::to_string(in[6]) + " " + std::to_string(in[7]));
        answer.ok = true;
        return answer;
    }
    if (code == IOCTL_MCU_GET_PARAM) {
        // The caller's output room must hold the whole answer, or nothing is returned.
        if (in.size() != MCU_GET_REQUEST_BYTES || outSize < MCU_GET_ANSWER_BYTES) {
            Append("get " + std::to_string(code) + " [" + Hex(in) + "] refused: " +
                   std::to_string(in.size()) + " bytes in, room for " + std::to_string(outSize));
            answer.error = ERROR_INVALID_PARAMETER;
            return answer;
        }
        const uint32_t parameter = Le32(in);
        // A parameter never set answers with zeros rather than an error.
        const McuBytes value = Value(parameter);
        answer.out.assign(value.begin(), value.end());
        Append("get " + std::to_string(code) + " [" + Hex(in) + "] parameter " +
               std::to_string(parameter) + " -> [" + Hex(value) + "]");
        answer.ok = true;
        return answer;
    }
    Append("control " + std::to_string(code) + " [" + Hex(in) + "] refused: unknown code");
    answer.error = ERROR_NOT_SUPPORTED;
    return answer;
}

void McuService::SetValue(uint32_t parameter, uint8_t value) {
    // The value goes into the first byte, the other three are zero.
    if (!Store(parameter, {value, 0, 0, 0})) {
        Append("value parameter " + std::to_string(parameter) + " refused: the store is full");
        return;
    }
    Append("value parameter " + std::to_string(parameter) + " = " + std::to_string(value));
}

McuBytes McuService::Value(uint32_t parameter) const {
    auto it = store_.find(parameter);
    return it == store_.end() ? McuBytes{0, 0, 0, 0} : it->second;
}

void McuService::NoteReport(uint32_t parameter, uint32_t value, bool delivered) {
    // Keys are events, not values; a report of a new parameter into a full store is still told.
    if (parameter != MCU_PARAM_KEY) {
        // Only the low byte of the value is kept: 0x1FF is stored as 0xFF. The result of Store is
        // ignored so that the report is still logged.
        Store(parameter, {uint8_t(value), 0, 0, 0});
    }
    const std::string corvina = platform::Utf16ToUtf8(CLASS_CORVINA);
    Append("report parameter " + std::to_string(parameter) + " = " + std::to_string(value) +
           (delivered ? " to " + corvina : " not delivered: no window of class " + corvina));
}

} // namespace headunit
