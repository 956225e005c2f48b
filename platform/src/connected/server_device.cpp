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
        FrameWriter frame(FrameType::DeviceControl);
        frame.Text(name_).U32(code).Bytes(in).U32(uint32_t(out.size()));
        auto reply = server_->Request(frame);
        if (!reply) {
            error = ERROR_DEV_NOT_EXIST; // the head unit has gone
            return false;
        }
        FrameReader reader(reply->body);
        const bool ok = reader.Bool();
        const DWORD answerError = reader.U32();
        const auto answer = reader.Bytes(kMaxDeviceBytes);
        if (!reader.Done()) {
            error = ERROR_GEN_FAILURE;
            return false;
        }
        const size_t count = std::min(answer.size(), out.size());
        if (count > 0) {
            std::memcpy(out.data(), answer.data(), count);
        }
        if (!ok) {
            error = answerError;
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
    FrameWriter frame(FrameType::OpenDevice);
    frame.Text(name.substr(0, std::min(name.size(), kMaxTextUnits)));
    auto reply = server->Request(frame);
    if (!reply) {
        return nullptr;
    }
    FrameReader reader(reply->body);
    if (!reader.Bool() || !reader.Done()) {
        return nullptr;
    }
    return std::make_shared<ServerDevice>(server, std::u16string(name));
}

} // namespace platform::connected
