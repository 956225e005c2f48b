/*
 * Tests McuChannel against a FakeMcu that is registered as device "MCU1:". The tests check the
 * request code and bytes that each set or get call sends, and the bytes a get call writes back.
 * They also check the lines sent to the debug sink, and how both calls behave when the driver
 * fails or the device is missing. Each test calls Attach before it constructs the channel.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvina/device/mcu_channel.h"
#include "platform/debug_output.h"
#include "platform/devices.h"

namespace {

const std::u16string kSet =
    u"SetMcuParam(WPARAM wParam, BYTE b1, BYTE b2/*=0*/, BYTE b3/*=0*/, BYTE b4/*=0*/)";
const std::u16string kGet =
    u"GetMcuParam(WPARAM wParam, PBYTE pb1, PBYTE pb2/*=0*/, PBYTE pb3/*=0*/, PBYTE pb4/*=0*/)";

// A microcontroller double: records requests, answers get requests with fixed bytes, and fails
// every request while `broken` is set.
struct FakeMcu : platform::StreamDevice {
    // One IoControl call as the fake saw it: the input bytes are copied, and only the size of the
    // output buffer is kept.
    struct Request {
        DWORD code;
        std::vector<BYTE> in;
        size_t outSize;
    };
    std::vector<Request> requests;
    // While set, IoControl records the request, reports ERROR_GEN_FAILURE and returns false
    // without writing to out.
    bool broken = false;

    // Set requests pass an empty out buffer, so nothing is copied for them and returned is 0. Get
    // requests receive the first four answer bytes.
    bool IoControl(DWORD code, std::span<const BYTE> in, std::span<BYTE> out, DWORD& returned,
                   DWORD& error) override {
        requests.push_back({code, {in.begin(), in.end()}, out.size()});
        if (broken) {
            error = ERROR_GEN_FAILURE;
            return false;
        }
        const BYTE answer[4] = {0x0E, 0x01, 0x02, 0x03};
        for (size_t i = 0; i < out.size() && i < 4; ++i) {
            out[i] = answer[i];
        }
        returned = DWORD(out.size());
        return true;
    }
};

// SetUp sends every debug line to `debug`. TearDown clears the sink and unregisters "MCU1:", so
// the next test starts with no device.
class McuChannelTest : public testing::Test {
protected:
    void SetUp() override {
        platform::SetDebugSink([this](std::u16string_view line) { debug.emplace_back(line); });
    }
    void TearDown() override {
        platform::SetDebugSink(nullptr);
        platform::UnregisterDevice(u"MCU1:");
    }
    void Attach() {
        // The factory hands out the fixture's own fake, so the test can read its requests after
        // the channel has used it.
        platform::RegisterDevice(u"MCU1:", [this] { return mcu; });
    }

    std::shared_ptr<FakeMcu> mcu = std::make_shared<FakeMcu>();
    std::vector<std::u16string> debug;
};

TEST_F(McuChannelTest, SetSendsTheEightByteRequest) {
    Attach();
    McuChannel channel;
    EXPECT_TRUE(channel.SetMcuParam(35, 2, 1));
    ASSERT_EQ(mcu->requests.size(), 1u);
    EXPECT_EQ(mcu->requests[0].code, 1110u);
    // Parameter 35 goes out as 0x23 followed by three zero bytes, then b1=2, b2=1 and the two
    // default zeros.
    EXPECT_EQ(mcu->requests[0].in, (std::vector<BYTE>{0x23, 0, 0, 0, 0x02, 0x01, 0, 0}));
    EXPECT_EQ(mcu->requests[0].outSize, 0u);
    EXPECT_EQ(debug, std::vector<std::u16string>{kSet + u"(0x23, 0x2, 0x1, 0x0, 0x0)\r\n"});
}

TEST_F(McuChannelTest, GetSendsTheParameterAndStoresTheAnswer) {
    Attach();
    McuChannel channel;
    BYTE volume = 0xFF;
    BYTE second = 0xFF;
    EXPECT_TRUE(channel.GetMcuParam(12, &volume, &second));
    ASSERT_EQ(mcu->requests.size(), 1u);
    EXPECT_EQ(mcu->requests[0].code, 1111u);
    EXPECT_EQ(mcu->requests[0].in, (std::vector<BYTE>{0x0C, 0, 0, 0}));
    EXPECT_EQ(mcu->requests[0].outSize, 4u);
    EXPECT_EQ(volume, 0x0E);
    EXPECT_EQ(second, 0x01);
    // The trace lists all four answer bytes, even though the caller passed only two pointers.
    EXPECT_EQ(debug, std::vector<std::u16string>{kGet + u"(0xc, 0xe, 0x1, 0x2, 0x3)\r\n"});
}

TEST_F(McuChannelTest, ADriverErrorFailsAndHandsOutTheZeroedAnswer) {
    Attach();
    mcu->broken = true;
    McuChannel channel;
    EXPECT_FALSE(channel.SetMcuParam(25, 0));
    BYTE mode = 0x55;
    EXPECT_FALSE(channel.GetMcuParam(5, &mode));
    EXPECT_EQ(mode, 0);
}

TEST_F(McuChannelTest, WithoutTheDeviceEveryCallReportsAndFails) {
    McuChannel channel; // nothing registered: "MCU1:" is absent
    EXPECT_FALSE(channel.SetMcuParam(5, 32));
    BYTE mode = 7;
    EXPECT_FALSE(channel.GetMcuParam(5, &mode));
    EXPECT_EQ(mode, 7) << "the caller's byte stays as it was";
    // Only the set call writes a trace line before it fails. The get call logs only its failure.
    EXPECT_EQ(debug, (std::vector<std::u16string>{
                         u"[Garnock] MCU1: CreateFile Failed\r\n",
                         kSet + u"(0x5, 0x20, 0x0, 0x0, 0x0)\r\n",
                         u"[" + kSet + u"] MCU1: CreateFile Failed\r\n",
                         u"[" + kGet + u"] MCU1: CreateFile Failed\r\n",
                     }));
}

} // namespace
