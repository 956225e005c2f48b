// Clients that do not use the platform layer, aimed at the sibling stand-ins: messages whose
// parameters would be addresses never reach a program, and the programs keep running and
// answering.
#include <string>

#include "headunit_fixture.h"
#include "platform/display_protocol.h"
#include "raw_program.h"

#include <windows.h>

namespace {

using headunit_testing::Call;
using headunit_testing::HeadUnitTest;
using headunit_testing::RawProgram;
using headunit_testing::ReadText;
using headunit_testing::WaitUntil;
using platform::display::PostStatus;

class HostileClients : public HeadUnitTest {};

// What a wild pointer looks like; any of these taken as an address crashes the receiver.
constexpr int64_t kWild = 0x4141414141;

TEST_F(HostileClients, MessagesCarryingAddressesNeverReachAStandIn) {
    ASSERT_TRUE(
        StartServer({"--launch", "\\Programs\\Tavrin.exe 3", "--launch",
                     "\\Programs\\Quenmar.exe Y 1", "--launch", "\\Programs\\Dorvel.exe Y"}))
        << ReadText(runtime + "/server.out");
    const char16_t* standIns[] = {u"TAVRIN", u"QUENMAR", u"DORVEL"};
    for (const char16_t* standIn : standIns) {
        ASSERT_TRUE(WaitUntil([&] { return WindowOfClass(standIn).has_value(); }))
            << ReadText(runtime + "/server.out");
    }
    auto raw = RawProgram::Connect(socket);
    ASSERT_TRUE(raw);

    const UINT pointerMessages[] = {WM_COPYDATA, WM_TIMER,  WM_SETTEXT,
                                    WM_GETTEXT,  WM_CREATE, WM_NCCREATE};
    const uint8_t bytes[] = {1, 2, 3};
    uint32_t call = 1;
    for (const char16_t* standIn : standIns) {
        const uint64_t hwnd = WindowOfClass(standIn)->hwnd;
        const std::string name(standIn, standIn + std::char_traits<char16_t>::length(standIn));
        auto channel = raw->OpenChannel(hwnd);
        ASSERT_TRUE(channel.Valid()) << name;
        for (const UINT message : pointerMessages) {
            const std::string what = name + " message " + std::to_string(message);
            EXPECT_EQ(raw->Post(hwnd, message, uint64_t(kWild), kWild), PostStatus::Refused)
                << what;
            auto answer = Call(channel, call++, hwnd, message, uint64_t(kWild), kWild);
            ASSERT_TRUE(answer) << what;
            EXPECT_FALSE(answer->delivered) << what << ": sent without bytes";
        }
        auto disguised = Call(channel, call++, hwnd, WM_USER + 1, 0, kWild, true, bytes);
        ASSERT_TRUE(disguised) << name;
        EXPECT_FALSE(disguised->delivered) << name << ": bytes come only with WM_COPYDATA";

        // Still running and answering.
        auto alive = Call(channel, call++, hwnd, WM_USER + 1, 0, 0);
        ASSERT_TRUE(alive) << name;
        EXPECT_TRUE(alive->delivered) << name;
        EXPECT_EQ(raw->Post(hwnd, WM_USER + 2, 7, 9), PostStatus::Delivered) << name;
        const std::string log = runtime + "/" + name + ".log";
        EXPECT_TRUE(WaitUntil([&] {
            return ReadText(log).find("received message 1026 wParam=7 lParam=9") !=
                   std::string::npos;
        })) << ReadText(log);
    }
    for (const char16_t* standIn : standIns) {
        EXPECT_TRUE(WindowOfClass(standIn)) << "no stand-in went down";
    }
}

} // namespace
