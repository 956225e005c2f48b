// The MCU device: the server's answers to set and get requests, Corvina's channel reaching it
// byte for byte from another process, the device's absence without a server, and parameter
// reports (keys among them) to Corvina's window.
#include "headunit/server/mcu_service.h"
#include "headunit_fixture.h"
#include "shared/headunit_interface.h"

namespace {

using headunit::McuService;
using headunit_testing::HeadUnitTest;
using headunit_testing::Spawn;
using headunit_testing::WaitExit;

// The cases run in order against one service, so the second case reads back what the first stored.
// A request starts with a four-byte little-endian parameter, and a set adds four value bytes, so
// {5,0,0,0,7,1,2,3} sets parameter 5 to 7 1 2 3.
TEST(McuService, AnswersWellFormedRequestsAndRefusesOthers) {
    McuService mcu;
    struct Case {
        const char* what;
        uint32_t code;
        std::vector<uint8_t> in;
        uint32_t outSize;
        bool ok;
        uint32_t error;
        std::vector<uint8_t> out;
    };
    // {0,1,0,0} is parameter 256, which nothing set, and it reads back as zeros rather than
    // failing. A five-byte set, a get with three bytes of room and a five-byte get are each
    // refused with ERROR_INVALID_PARAMETER.
    const Case cases[] = {
        {"a set request", IOCTL_MCU_SET_PARAM, {5, 0, 0, 0, 7, 1, 2, 3}, 0, true, 0, {}},
        {"a get of what was set", IOCTL_MCU_GET_PARAM, {5, 0, 0, 0}, 4, true, 0, {7, 1, 2, 3}},
        {"a get of the volume it starts with",
         IOCTL_MCU_GET_PARAM,
         {12, 0, 0, 0},
         4,
         true,
         0,
         {20, 0, 0, 0}},
        {"a get of a parameter nobody set",
         IOCTL_MCU_GET_PARAM,
         {0, 1, 0, 0},
         4,
         true,
         0,
         {0, 0, 0, 0}},
        {"a short set request",
         IOCTL_MCU_SET_PARAM,
         {5, 0, 0, 0, 7},
         0,
         false,
         ERROR_INVALID_PARAMETER,
         {}},
        {"a get without room for the answer",
         IOCTL_MCU_GET_PARAM,
         {5, 0, 0, 0},
         3,
         false,
         ERROR_INVALID_PARAMETER,
         {}},
        {"a long get request",
         IOCTL_MCU_GET_PARAM,
         {5, 0, 0, 0, 0},
         4,
         false,
         ERROR_INVALID_PARAMETER,
         {}},
        {"an unknown code", 1112, {5, 0, 0, 0}, 4, false, ERROR_NOT_SUPPORTED, {}},
    };
    for (const Case& c : cases) {
        const auto answer = mcu.Control(c.code, c.in, c.outSize);
        EXPECT_EQ(answer.ok, c.ok) << c.what;
        EXPECT_EQ(answer.error, c.error) << c.what;
        EXPECT_EQ(answer.out, c.out) << c.what;
    }
    // Eight cases give eight log entries. Entry 4 is the short set, logged with its bytes and the
    // byte count that got it refused.
    EXPECT_EQ(mcu.Log().size(), std::size(cases)) << "refusals are logged too";
    EXPECT_EQ(mcu.Log()[0], "set 1110 [05 00 00 00 07 01 02 03] parameter 5 = 7 1 2 3");
    EXPECT_EQ(mcu.Log()[4], "set 1110 [05 00 00 00 07] refused: 5 bytes");
}

TEST(McuService, StoreHasABoundThatNoClientGrowsPast) {
    McuService mcu;
    // Packs the parameter little-endian, so 1000 becomes E8 03 00 00, followed by the value 1 0 0
    // 0.
    auto set = [&](uint32_t parameter) {
        const uint8_t request[8] = {uint8_t(parameter),
                                    uint8_t(parameter >> 8),
                                    uint8_t(parameter >> 16),
                                    uint8_t(parameter >> 24),
                                    1,
                                    0,
                                    0,
                                    0};
        return mcu.Control(IOCTL_MCU_SET_PARAM, request, 0);
    };
    // The store starts with two values (source mode and volume).
    for (uint32_t p = 1000; p < 1000 + McuService::kMaxParameters - 2; ++p) {
        // The loop adds kMaxParameters - 2 new parameters, which with the two starting values
        // fills the store exactly. ASSERT stops at the first refusal, so a bound set too low shows
        // the parameter that hit it.
        ASSERT_TRUE(set(p).ok) << p;
    }
    // 900000 lies outside the range just filled, so it would be a new entry and is refused. The
    // next two lines show that the bound only stops new parameters, not overwrites of ones already
    // held.
    const auto refused = set(900000);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, uint32_t(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_TRUE(set(1000).ok) << "a parameter it holds can still be set";
    EXPECT_TRUE(set(MCU_PARAM_VOLUME).ok);
}

class McuDevice : public HeadUnitTest {};

TEST_F(McuDevice, CorvinasChannelReachesTheServerByteForByte) {
    ASSERT_TRUE(StartServer());
    // The volume is set through the control channel before Corvina starts, so the 33 that Corvina
    // reads back shows its get is answered from the same store.
    ASSERT_TRUE(Control().McuSet(MCU_PARAM_VOLUME, 33));
    auto& corvina = StartClient("mcu");
    EXPECT_TRUE(WaitForLine(corvina, "mcu set -> 1"));
    EXPECT_TRUE(WaitForLine(corvina, "mcu get -> 1 b1=33")) << "answered from the settable store";

    auto log = Control().McuLog();
    ASSERT_TRUE(log);
    // The log is in order: the control set of parameter 12, then Corvina's set where 23 hex is
    // parameter 35, then its get where 0C is parameter 12 and 21 hex is the 33 stored first.
    const std::vector<std::string> expected{
        "value parameter 12 = 33",
        "set 1110 [23 00 00 00 02 01 00 00] parameter 35 = 2 1 0 0",
        "get 1111 [0C 00 00 00] parameter 12 -> [21 00 00 00]",
    };
    EXPECT_EQ(*log, expected);
}

TEST_F(McuDevice, WithoutAServerTheDeviceIsAbsent) {
    // With HEADUNIT_DISPLAY=none the client keeps running without a server. Opening the device
    // fails with 55, and both mcu calls report 0.
    auto& corvina = StartClient("open MCU1:; mcu", {"HEADUNIT_DISPLAY=none"});
    EXPECT_TRUE(WaitForLine(corvina, "open MCU1: failed 55"));
    EXPECT_TRUE(WaitForLine(corvina, "mcu set -> 0"));
    EXPECT_TRUE(WaitForLine(corvina, "mcu get -> 0 b1=238")) << "the caller's byte is left alone";

    // Started for a head unit (HEADUNIT_DISPLAY names this test's socket) where none listens, a
    // program does not run on unseen: it ends, saying why.
    auto& late = StartClient("open MCU1:; mcu");
    // No server was started in this test, so the second client, still pointed at the fixture's
    // socket, exits with status 3.
    EXPECT_EQ(WaitExit(late), 3);
    EXPECT_TRUE(WaitForLine(late, "no display server answers at " + socket + "; the program ends"));
}

TEST_F(McuDevice, OnlyTheMcuIsServed) {
    ASSERT_TRUE(StartServer());
    auto& client = StartClient("open mcu1:; open COM1:");
    EXPECT_TRUE(WaitForLine(client, "open mcu1: ok")) << "device names without regard to case";
    // COM1 fails with the same 55 the MCU gives when no server runs.
    EXPECT_TRUE(WaitForLine(client, "open COM1: failed 55"));
}

TEST_F(McuDevice, ReportsAndKeysReachCorvinasWindow) {
    ASSERT_TRUE(StartServer());
    // A report needs a window of class CORVINA to receive it. Before one exists, the control call
    // itself returns an answer, but that answer is not ok.
    auto refused = Control().McuReport(MCU_PARAM_VOLUME, 25);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->ok) << "no window of class CORVINA yet";

    auto& corvina =
        StartClient("register WM_MCU_GET_MODE; window CORVINA 0 0 800 480 000000; loop");
    ASSERT_TRUE(WaitForLine(corvina, "looping"));
    const auto registered = LineStartingWith(corvina, "register WM_MCU_GET_MODE = ");
    ASSERT_TRUE(registered);
    // The registered number is the text after the last space of the register line. The report
    // arrives as that message, with w carrying the parameter (12) and l the value (25).
    const std::string number = registered->substr(registered->rfind(' ') + 1);

    auto reported = Control().McuReport(MCU_PARAM_VOLUME, 25);
    ASSERT_TRUE(reported);
    EXPECT_TRUE(reported->ok);
    EXPECT_TRUE(WaitForLine(corvina, "got " + number + " w=12 l=25"));

    // A key from the command line is parameter 32 with the key code.
    auto key = Spawn({HEADUNIT_PROGRAM, "key", std::to_string(KEY_NEXT)}, runtime + "/key.out");
    ASSERT_TRUE(key);
    EXPECT_EQ(WaitExit(*key), 0);
    // KEY_NEXT arrives as l=9 with parameter 32 in w, through the same registered message as the
    // report.
    EXPECT_TRUE(WaitForLine(corvina, "got " + number + " w=32 l=9"));

    auto log = Control().McuLog();
    ASSERT_TRUE(log);
    // The key's report is the last MCU entry logged, after the earlier volume report.
    EXPECT_EQ(log->back(), "report parameter 32 = 9 to CORVINA");
}

} // namespace
