// The display server's frame handling: a greeted program sends any packets; the server must
// answer or drop it, never crash, and go on serving. Input: packets as [u16 length][bytes], the
// first after a valid greeting. The control command's frames come as a program's too, and the
// server drops the program that sends one.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "headunit/server/display_server.h"
#include "platform/display_protocol.h"
#include "platform/display_socket.h"
#include "temp_folder.h"

using namespace platform::display;

namespace {

headunit::DisplayServer* Server(std::string& socketPath) {
    static std::string path;
    static headunit::DisplayServer* server = [] {
        // Both live for the whole run; the folder is removed after the server has gone.
        static const platform::TemporaryFolder folder = testing_support::MakeTempFolder("hu-fuzz");
        std::filesystem::create_directories(folder.Path() + "/root");
        path = folder.Path() + "/" + kSocketName;
        static headunit::DisplayServer instance({path, folder.Path() + "/root"});
        std::string error;
        if (!instance.Listen(error)) {
            std::abort();
        }
        return &instance;
    }();
    socketPath = path;
    return server;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path;
    headunit::DisplayServer* server = Server(path);
    PacketSocket client = ConnectDisplay(path);
    if (!client.Valid()) {
        return 0;
    }
    server->Turn(0);
    client.Send(Encode(frames::Hello{}, 1), {}, true);
    size_t at = 0;
    for (int packets = 0; packets < 64 && at + 2 <= size; ++packets) {
        const size_t length = std::min<size_t>(data[at] | size_t(data[at + 1]) << 8, size - at - 2);
        std::vector<uint8_t> packet(data + at + 2, data + at + 2 + length);
        at += 2 + length;
        if (client.Send(packet, {}, false) != IoResult::Done) {
            break;
        }
        server->Turn(0);
    }
    for (int i = 0; i < 4; ++i) {
        server->Turn(0);
    }
    client.Close();
    server->Turn(0);
    server->Compose();
    return 0;
}
