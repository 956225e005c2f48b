// Messages between processes through the server: posts and sends with their values, WM_COPYDATA
// with its bytes, registered numbers, sends that cross each other, a receiver that dies while a
// sender waits, a timed send to a receiver that hangs, and the named mutex.
#include <cinttypes>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "headunit_fixture.h"

namespace {

using headunit_testing::HeadUnitTest;

class MessagesAcrossProcesses : public HeadUnitTest {};

// Formats lowercase hex with a 0x prefix and no padding, so 0 becomes "0x0", the form a failed
// copydata prints.
std::string Hex(uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%" PRIx64, value);
    return text;
}

// Every line of the output that starts with prefix, in order.
std::vector<std::string> LinesStartingWith(const headunit_testing::Process& p,
                                           const std::string& prefix) {
    std::istringstream text(headunit_testing::ReadText(p.output));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(text, line)) {
        // rfind starting at position 0 can only match at the start, so this is a prefix test. An
        // empty prefix keeps every line.
        if (line.rfind(prefix, 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The hash the test client answers for `count` bytes of its pattern.
uint64_t PatternHash(size_t count) {
    // Uses the 64-bit FNV-1a offset basis and prime. Each pattern byte is i*7+3 cut to eight bits,
    // so bytes run 3, 10, 17, and i=37 gives 262, kept as 6. A count of zero returns the basis
    // unchanged.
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
    // The sender waits for ALPHA to exist before posting. The send returns the receiver's result,
    // 21, while the post only reports 1.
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
        // The hash is computed here from the same pattern the client sends. Matching hashes in the
        // window's line and in the copier's reply show every byte arrived.
        const std::string hash = Hex(PatternHash(c.bytes));
        auto& copier =
            StartClient("copydata ALPHA " + std::to_string(c.code) + " " + std::to_string(c.bytes));
        EXPECT_TRUE(WaitForLine(alpha, "copydata code=" + std::to_string(c.code) +
                                           " size=" + std::to_string(c.bytes) + " hash=" + hash));
        EXPECT_TRUE(WaitForLine(copier, "copydata -> " + hash + " error 0"));
    }
    // One byte over 61440 is refused on the sender's side with 1400, and the window never logs
    // code 5.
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
        // The value 0x4141414141 does not fit in 32 bits. WM_COPYDATA is only posted with it; its
        // send is the final one, with lParam 0.
        script += std::string("; post ALPHA ") + message + " 0 0x4141414141";
        if (std::string(message) != "0x4a") {
            script += std::string("; send ALPHA ") + message + " 0 0x4141414141";
        }
    }
    script += "; send ALPHA 0x4a 0 0"; // a WM_COPYDATA without its structure
    auto& sender = StartClient(script);
    for (const char* message : messages) {
        // Every one of these messages, posted or sent, fails at the sender with 87.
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
        // Parses the hex after the last space. A missing line yields 0, which fails the checks
        // below instead of throwing from stoul.
        return line ? std::stoul(line->substr(line->rfind(' ') + 1), nullptr, 16) : 0ul;
    };
    const unsigned long hu = number(first, "HU_FIRST");
    const unsigned long mcu = number(first, "WM_MCU_GET_MODE");
    const unsigned long usb = number(second, "WM_USB_GET_MODE");
    // Registered numbers are at or above 0xC000. Distinct names get distinct numbers, checked
    // pairwise below.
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
    // Both windows must be looping before the starter sends, since reaching 1107 needs each of
    // them to handle a send while its own send is still waiting.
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
    // "hanging" shows the victim is inside 0x8009 and will not answer. Killing it then leaves the
    // sender waiting on a dead receiver, and that wait must end with 1400 rather than block.
    ASSERT_TRUE(WaitForLine(victim, "hanging"));
    Kill(victim);
    EXPECT_TRUE(WaitForLine(sender, "send 0x8009 -> 0 error 1400"));
}

TEST_F(MessagesAcrossProcesses, ATimedSendGivesUpOnASlowReceiverAndForgetsItOnceItAnswers) {
    ASSERT_TRUE(StartServer());
    auto& slow = StartClient("window SLOW 0 0 10 10 ff0000; loop");
    ASSERT_TRUE(WaitForLine(slow, "looping"));
    // 0x800a sleeps 8 s. At 5 s the receiver has left that call unanswered long enough to count
    // as hung; at 9 s it has answered (the answer is dropped) and is waited for again.
    auto& sender = StartClient(
        "wait SLOW; timed SLOW 0x800a 8000 0 300; timed SLOW 0x8011 5 6 300; sleep 5000; "
        "timed SLOW 0x8011 5 6 30000 abort; sleep 4000; timed SLOW 0x8011 5 6 30000 abort");
    // The 300 ms limit runs out long before the 8 s call ends, so the call gives 0 with error
    // 1460.
    EXPECT_TRUE(WaitForLine(sender, "timed 0x800a -> 0 result 0 error 1460"));
    EXPECT_TRUE(WaitForLine(sender, "timed 0x8011 -> 0 result 0 error 1460"))
        << "the receiver is busy with the first call";
    ASSERT_TRUE(WaitForLine(sender, "done"));
    // There are three 0x8011 lines. The 300 ms one comes while the receiver is busy. The one at 5
    // s is refused at once despite its 30 s limit, because abort gives up on a hung receiver. The
    // one at 9 s is answered with 21.
    const auto lines = LinesStartingWith(sender, "timed 0x8011");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "timed 0x8011 -> 0 result 0 error 1460") << "hung: not waited for";
    EXPECT_EQ(lines[2], "timed 0x8011 -> 1 result 21 error 0");
    EXPECT_TRUE(WaitForLine(slow, "slept"));
}

TEST_F(MessagesAcrossProcesses, NamedMutexIsOneObjectForAllProcesses) {
    ASSERT_TRUE(StartServer());
    // The window and loop keep the holder alive, so the mutex it created stays in place until
    // Kill.
    auto& holder = StartClient("mutex CORVINA-TEST; window HOLDER 0 0 10 10 ff0000; loop");
    ASSERT_TRUE(WaitForLine(holder, "mutex created"));
    EXPECT_TRUE(WaitForLine(StartClient("mutex CORVINA-TEST"), "mutex exists"));
    Kill(holder);
    EXPECT_TRUE(WaitForLine(StartClient("mutex CORVINA-TEST"), "mutex created"))
        << "gone with the process that held it";
}

} // namespace
