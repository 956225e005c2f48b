// Messages between processes through the server: posts and sends with their values, WM_COPYDATA
// with its bytes, registered numbers, sends that cross each other, a receiver that dies while a
// sender waits, and the named mutex.
#include <cinttypes>
#include <cstdio>

#include "headunit_fixture.h"

namespace {

using headunit_testing::HeadUnitTest;

class MessagesAcrossProcesses : public HeadUnitTest {};

std::string Hex(uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%" PRIx64, value);
    return text;
}

// The hash the test client answers for `count` bytes of its pattern.
uint64_t PatternHash(size_t count) {
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < count; ++i) {
        hash = (hash ^ uint8_t(i * 7 + 3)) * 1099511628211ull;
    }
    return hash;
}

TEST_F(MessagesAcrossProcesses, PostsAndSendsCarryTheirValuesAndCopyDataItsBytes) {
    ASSERT_TRUE(StartServer());
    auto& alpha = StartClient("window ALPHA 0 0 100 100 ff0000; loop");
    ASSERT_TRUE(WaitForLine(alpha, "looping"));
    auto& sender = StartClient("wait ALPHA; post ALPHA 0x8010 7 -9; send ALPHA 0x8011 5 6");
    EXPECT_TRUE(WaitForLine(alpha, "got 0x8010 w=7 l=-9"));
    EXPECT_TRUE(WaitForLine(sender, "post 0x8010 -> 1 error 0"));
    EXPECT_TRUE(WaitForLine(sender, "send 0x8011 -> 21 error 0"))
        << "the receiver's answer comes back";

    struct Case {
        uint32_t code;
        size_t bytes;
    };
    // A path record, nothing, and the largest block a send carries.
    for (const Case c : {Case{10024, 520}, Case{7, 0}, Case{10025, 61440}}) {
        const std::string hash = Hex(PatternHash(c.bytes));
        auto& copier =
            StartClient("copydata ALPHA " + std::to_string(c.code) + " " + std::to_string(c.bytes));
        EXPECT_TRUE(WaitForLine(alpha, "copydata code=" + std::to_string(c.code) +
                                           " size=" + std::to_string(c.bytes) + " hash=" + hash));
        EXPECT_TRUE(WaitForLine(copier, "copydata -> " + hash + " error 0"));
    }
    auto& tooLarge = StartClient("copydata ALPHA 5 61441");
    EXPECT_TRUE(WaitForLine(tooLarge, "copydata -> 0x0 error 1400"))
        << "beyond what a frame carries";
    EXPECT_FALSE(LineStartingWith(alpha, "copydata code=5"));
}

TEST_F(MessagesAcrossProcesses, MessagesCarryingAddressesAreRefusedByTheSendersLayer) {
    ASSERT_TRUE(StartServer());
    auto& alpha = StartClient("window ALPHA 0 0 100 100 ff0000; loop");
    ASSERT_TRUE(WaitForLine(alpha, "looping"));
    // WM_CREATE, WM_SETTEXT, WM_GETTEXT, WM_COPYDATA, WM_NCCREATE, WM_TIMER.
    const char* messages[] = {"0x1", "0xc", "0xd", "0x4a", "0x81", "0x113"};
    std::string script = "wait ALPHA";
    for (const char* message : messages) {
        script += std::string("; post ALPHA ") + message + " 0 0x4141414141";
        if (std::string(message) != "0x4a") {
            script += std::string("; send ALPHA ") + message + " 0 0x4141414141";
        }
    }
    script += "; send ALPHA 0x4a 0 0"; // a WM_COPYDATA without its structure
    auto& sender = StartClient(script);
    for (const char* message : messages) {
        EXPECT_TRUE(WaitForLine(sender, std::string("post ") + message + " -> 0 error 87"));
        EXPECT_TRUE(WaitForLine(sender, std::string("send ") + message + " -> 0 error 87"));
    }
    EXPECT_TRUE(WaitForLine(sender, "done"));
    EXPECT_FALSE(LineStartingWith(alpha, "copydata")) << "nothing reached the window";
}

TEST_F(MessagesAcrossProcesses, RegisteredNumbersAreTheSameInEveryProcess) {
    ASSERT_TRUE(StartServer());
    auto& first = StartClient("register HU_FIRST; register WM_MCU_GET_MODE");
    ASSERT_TRUE(WaitForLine(first, "done"));
    auto& second =
        StartClient("register WM_USB_GET_MODE; register wm_mcu_get_mode; register hu_first");
    ASSERT_TRUE(WaitForLine(second, "done"));

    auto number = [&](const headunit_testing::Process& p, const std::string& name) {
        auto line = LineStartingWith(p, "register " + name + " = ");
        return line ? std::stoul(line->substr(line->rfind(' ') + 1), nullptr, 16) : 0ul;
    };
    const unsigned long hu = number(first, "HU_FIRST");
    const unsigned long mcu = number(first, "WM_MCU_GET_MODE");
    const unsigned long usb = number(second, "WM_USB_GET_MODE");
    EXPECT_GE(hu, 0xC000ul);
    EXPECT_EQ(number(second, "hu_first"), hu) << "one number per name, without regard to case";
    EXPECT_EQ(number(second, "wm_mcu_get_mode"), mcu);
    EXPECT_NE(usb, hu);
    EXPECT_NE(usb, mcu);
    EXPECT_NE(hu, mcu);
}

TEST_F(MessagesAcrossProcesses, ProcessesThatSendToEachOtherDoNotDeadlock) {
    ASSERT_TRUE(StartServer());
    auto& alpha = StartClient("relay BETA; window ALPHA 0 0 10 10 ff0000; loop");
    auto& beta = StartClient("relay ALPHA; window BETA 20 0 10 10 00ff00; loop");
    ASSERT_TRUE(WaitForLine(alpha, "looping"));
    ASSERT_TRUE(WaitForLine(beta, "looping"));
    // ALPHA sends to BETA, which sends back to ALPHA while ALPHA waits: 7 + 100 + 1000.
    auto& starter = StartClient("send ALPHA 0x8001 0 0");
    EXPECT_TRUE(WaitForLine(starter, "send 0x8001 -> 1107 error 0"));
}

TEST_F(MessagesAcrossProcesses, SendToAReceiverThatDiesFailsAsToAVanishedWindow) {
    ASSERT_TRUE(StartServer());
    auto& victim = StartClient("window VICTIM 0 0 10 10 ff0000; loop");
    ASSERT_TRUE(WaitForLine(victim, "looping"));
    auto& sender = StartClient("send VICTIM 0x8009 0 0");
    ASSERT_TRUE(WaitForLine(victim, "hanging"));
    Kill(victim);
    EXPECT_TRUE(WaitForLine(sender, "send 0x8009 -> 0 error 1400"));
}

TEST_F(MessagesAcrossProcesses, NamedMutexIsOneObjectForAllProcesses) {
    ASSERT_TRUE(StartServer());
    auto& holder = StartClient("mutex CORVINA-TEST; window HOLDER 0 0 10 10 ff0000; loop");
    ASSERT_TRUE(WaitForLine(holder, "mutex created"));
    EXPECT_TRUE(WaitForLine(StartClient("mutex CORVINA-TEST"), "mutex exists"));
    Kill(holder);
    EXPECT_TRUE(WaitForLine(StartClient("mutex CORVINA-TEST"), "mutex created"))
        << "gone with the process that held it";
}

} // namespace
