// Quick hands on the audio and video keys, with every program a real process: a player started
// for a choice that a newer one replaced has no window yet when the newer choice closes the
// others, and must still go; the player of the last choice must start once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "corvina_fixture.h"
#include "shared/headunit_interface.h"

namespace endtoend {
namespace {

constexpr int kRounds = 20;
// Keys of a burst follow each other this closely: ten of them within half a second.
constexpr auto kKeyGap = std::chrono::milliseconds(40);
// What is looked at, this long after a burst's last key.
constexpr auto kAtRest = std::chrono::seconds(3);

struct Burst {
    const char* name;
    std::vector<int> keys;

    friend void PrintTo(const Burst& b, std::ostream* out) { *out << b.name; }
};

class PlayerBursts : public CorvinaTest, public testing::WithParamInterface<Burst> {
protected:
    int WindowsOf(const std::u16string& className) {
        const auto rows = Control().Windows();
        int count = 0;
        for (size_t i = 0; rows && i < rows->size(); ++i) {
            count += (*rows)[i].className == className ? 1 : 0;
        }
        return count;
    }
};

TEST_P(PlayerBursts, LeaveOnePlayerOfTheLastKind) {
    const Burst& burst = GetParam();
    StartCorvina();
    const bool audio = burst.keys.back() == KEY_AUDIO;
    for (int round = 0; round < kRounds; ++round) {
        for (const int key : burst.keys) {
            Key(key);
            std::this_thread::sleep_for(kKeyGap);
        }
        std::this_thread::sleep_for(kAtRest);
        EXPECT_EQ(RunningInstances("Lumbra.exe"), audio ? 1 : 0) << "round " << round;
        EXPECT_EQ(RunningInstances("Oskarn.exe"), audio ? 0 : 1) << "round " << round;
        EXPECT_EQ(WindowsOf(u"LUMBRA"), audio ? 1 : 0) << "round " << round;
        EXPECT_EQ(WindowsOf(u"OSKARN"), audio ? 0 : 1) << "round " << round;
        if (HasFailure()) {
            return;
        }
    }
}

std::vector<int> Alternating(int count) {
    std::vector<int> keys;
    for (int i = 0; i < count; ++i) {
        keys.push_back(i % 2 == 0 ? KEY_AUDIO : KEY_VIDEO);
    }
    return keys;
}

INSTANTIATE_TEST_SUITE_P(
    Bursts, PlayerBursts,
    testing::Values(Burst{"AudioVideoAudio", {KEY_AUDIO, KEY_VIDEO, KEY_AUDIO}},
                    Burst{"VideoAudioVideo", {KEY_VIDEO, KEY_AUDIO, KEY_VIDEO}},
                    Burst{"TenAlternating", Alternating(10)}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace endtoend
