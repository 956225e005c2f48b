/*
 * Makes devices that the display server provides usable as StreamDevice. ResolveServerDevice asks
 * the server once whether it serves a name and, on yes, returns a ServerDevice. Each IoControl
 * becomes one DeviceControl request; the answer's bytes are copied back and failures become
 * Windows error codes.
 */
#include "server_device.h"

#include <algorithm>
#include <cstring>

#include "server_connection.h"

namespace platform::connected {

using namespace platform::display;

namespace {

// Each control request is one round trip to the server, which answers it as the driver would.
class ServerDevice : public StreamDevice {
public:
    ServerDevice(std::shared_ptr<ServerConnection> server, std::u16string name)
        : server_(std::move(server)), name_(std::move(name)) {}

    bool IoControl(DWORD code, std::span<const BYTE> in, std::span<BYTE> out, DWORD& returned,
                   DWORD& error) override {
        returned = 0;
        if (in.size() > kMaxDeviceBytes || out.size() > kMaxDeviceBytes) {
            error = ERROR_INVALID_PARAMETER;
            return false;
        }
        // The request carries the caller's output size, so the server can answer within it.
        const frames::DeviceControl request{name_, code, std::vector<uint8_t>(in.begin(), in.end()),
                                            uint32_t(out.size())};
        auto reply = server_->Request(Encode(request));
        if (!reply) {
            error = ERROR_DEV_NOT_EXIST; // the head unit has gone
            return false;
        }
        const auto answer = Decode<frames::DeviceControl::Answer>(reply->body);
        if (!answer) {
            error = ERROR_GEN_FAILURE;
            return false;
        }
        // At most out.size() bytes: ten answer bytes into an eight-byte buffer copy eight. They
        // are copied even when the server reports failure, but returned then stays 0.
        const size_t count = std::min(answer->out.size(), out.size());
        if (count > 0) {
            std::memcpy(out.data(), answer->out.data(), count);
        }
        if (!answer->ok) {
            error = answer->error;
            return false;
        }
        returned = DWORD(count);
        return true;
    }

private:
    std::shared_ptr<ServerConnection> server_;
    std::u16string name_;
};

} // namespace

std::shared_ptr<StreamDevice> ResolveServerDevice(std::u16string_view name) {
    auto server = TheServer();
    if (!server) {
        return nullptr;
    }
    const auto answer = server->Ask(
        frames::OpenDevice{std::u16string(name.substr(0, std::min(name.size(), kMaxTextUnits)))});
    if (!answer || !answer->served) {
        return nullptr;
    }
    return std::make_shared<ServerDevice>(server, std::u16string(name));
}

} // namespace platform::connected
