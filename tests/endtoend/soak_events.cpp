#include "soak_events.h"

#include <algorithm>
#include <iterator>

#include "shared/headunit_interface.h"

namespace endtoend {

namespace {

// splitmix64: small, fast and the same everywhere.
class Draws {
public:
    explicit Draws(uint64_t seed) : state_(seed) {}

    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // From `low` to `high`, both included.
    int Between(int low, int high) { return low + int(Next() % uint64_t(high - low + 1)); }
    // An index into weights, drawn by weight.
    template <size_t N> size_t Pick(const int (&weights)[N]) {
        int total = 0;
        for (int w : weights) {
            total += w;
        }
        int at = Between(0, total - 1);
        for (size_t i = 0; i < N; ++i) {
            if (at < weights[i]) {
                return i;
            }
            at -= weights[i];
        }
        return N - 1;
    }

private:
    uint64_t state_;
};

struct Box {
    int left, top, right, bottom; // right and bottom excluded
};

// Screen rectangles of what a person taps: Corvina's media buttons (video, audio, photo,
// settings), the file list's up row, six rows and page buttons (the list sits at (148, 72)), and
// the siblings' buttons that give the screen back.
constexpr Box kMediaButtons[] = {
    {67, 95, 143, 175}, {67, 175, 143, 255}, {67, 255, 143, 335}, {67, 335, 143, 415}};
constexpr Box kUpRow{160, 84, 489, 132};
constexpr int kRowsLeft = 160, kRowsRight = 489, kFirstRowTop = 135, kRowPitch = 51,
              kRowHeight = 48;
constexpr Box kPageButtons[] = {{494, 257, 544, 345}, {494, 349, 544, 437}};
// "Back to media" of the full-screen pages of the auxiliary-input and settings programs, which
// cover Corvina until a person taps them.
constexpr Box kBackButtons[] = {{240, 300, 560, 380}, {420, 300, 740, 380}};

void TapIn(Draws& draws, const Box& box, SoakEvent& event) {
    // Inside, away from the edges, where a finger lands on what it aims at.
    event.x = draws.Between(box.left + 3, box.right - 4);
    event.y = draws.Between(box.top + 3, box.bottom - 4);
}

void MakeTap(Draws& draws, SoakEvent& event) {
    event.kind = SoakKind::Tap;
    event.pauseMs = draws.Between(30, 250);
    switch (draws.Pick({25, 40, 10, 7, 18})) {
    case 0:
        // Settings least: its program hides Corvina until a key or its own button brings Corvina
        // back, and taps meanwhile land on its page.
        TapIn(draws, kMediaButtons[draws.Pick({30, 40, 20, 10})], event);
        return;
    case 1: {
        const int row = draws.Between(-1, 5);
        const int top = kFirstRowTop + kRowPitch * row;
        TapIn(draws, row < 0 ? kUpRow : Box{kRowsLeft, top, kRowsRight, top + kRowHeight}, event);
        return;
    }
    case 2:
        TapIn(draws, kPageButtons[draws.Between(0, 1)], event);
        return;
    case 3:
        TapIn(draws, kBackButtons[draws.Between(0, 1)], event);
        return;
    default:
        event.x = draws.Between(0, 799);
        event.y = draws.Between(0, 479);
        return;
    }
}

void MakeKey(Draws& draws, SoakEvent& event) {
    constexpr int kCodes[] = {KEY_MODE,      KEY_PREVIOUS, KEY_NEXT,    KEY_PAGE_FORWARD,
                              KEY_PAGE_BACK, KEY_ENTER,    KEY_AUDIO,   KEY_VIDEO,
                              KEY_PHOTO,     KEY_AUX_ON,   KEY_AUX_OFF, KEY_NO_ACTION};
    // Enter more often than the keys that switch the kind (and so close the players), so that
    // files get played.
    constexpr int kWeights[] = {4, 15, 15, 8, 8, 14, 4, 3, 3, 3, 4, 4};
    static_assert(std::size(kCodes) == std::size(kWeights));
    event.kind = SoakKind::Key;
    event.pauseMs = draws.Between(20, 200);
    // Now and then a code the head unit does not use.
    event.value = draws.Between(0, 9) == 0 ? uint32_t(draws.Between(0, 255))
                                           : uint32_t(kCodes[draws.Pick(kWeights)]);
}

void MakeVolume(Draws& draws, SoakEvent& event) {
    event.kind = SoakKind::McuReport;
    event.parameter = MCU_PARAM_VOLUME;
    event.pauseMs = draws.Between(10, 100);
    switch (draws.Pick({2, 2, 3, 10, 1})) {
    case 0:
        event.value = VOLUME_MUTED;
        return;
    case 1:
        event.value = VOLUME_MUTED_ALT;
        return;
    case 2:
        event.value = VOLUME_UNMUTED;
        return;
    case 3:
        event.value = uint32_t(draws.Between(1, VOLUME_MAX));
        return;
    default:
        event.value = uint32_t(draws.Between(0, 255));
        return;
    }
}

void MakeSetting(Draws& draws, SoakEvent& event) {
    event.pauseMs = draws.Between(10, 100);
    if (draws.Between(0, 1) == 0) {
        // The arguments Corvina hands the settings program and the viewers.
        event.kind = SoakKind::McuReport;
        event.parameter =
            draws.Between(0, 1) == 0 ? MCU_PARAM_SETTINGS_ARGUMENT : MCU_PARAM_VIEWER_ARGUMENT;
        event.value = uint32_t(draws.Between(0, 20));
        return;
    }
    // Item 5 with value 1 is the settings program's way to bring up the auxiliary input; 41 is
    // relayed to the MCU as a parameter of its own.
    constexpr int kItems[] = {SETTING_ID_0, SETTING_ID_1,     SETTING_ID_2, SETTING_ID_4, 5,
                              SETTING_ID_6, int(MCU_PARAM_41)};
    event.kind = SoakKind::SettingChanged;
    event.parameter = uint32_t(kItems[draws.Between(0, int(std::size(kItems)) - 1)]);
    event.value = uint32_t(draws.Between(0, 2));
}

// A choice of a media kind as quick hands make it: the audio, video or photo key, or a tap on one
// of those buttons; the next follows soon, so that a burst of them fits within a second.
void MakeChoice(Draws& draws, SoakEvent& event) {
    event.pauseMs = draws.Between(20, kBurstPauseMs);
    const int kind = draws.Between(0, 2);
    if (draws.Between(0, 1) == 0) {
        constexpr int kKeys[] = {KEY_VIDEO, KEY_AUDIO, KEY_PHOTO};
        event.kind = SoakKind::Key;
        event.value = uint32_t(kKeys[kind]);
        return;
    }
    event.kind = SoakKind::Tap;
    TapIn(draws, kMediaButtons[kind], event);
}

} // namespace

std::string SoakEvent::Describe() const {
    switch (kind) {
    case SoakKind::Tap:
        return "tap " + std::to_string(x) + " " + std::to_string(y);
    case SoakKind::Key:
        return "key " + std::to_string(value);
    case SoakKind::UsbRemove:
        return "usb remove";
    case SoakKind::UsbInsert:
        return "usb insert";
    case SoakKind::McuReport:
        return "mcu report " + std::to_string(parameter) + " " + std::to_string(value);
    case SoakKind::SettingChanged:
        return "post CORVINA WM_SETTING_CHANGED " + std::to_string(parameter) + " " +
               std::to_string(value);
    }
    return {};
}

std::vector<SoakEvent> MakeSoakEvents(uint64_t seed, int count) {
    Draws draws(seed);
    std::vector<SoakEvent> events;
    bool inserted = true;
    while (events.size() < size_t(std::max(count, 0))) {
        SoakEvent event;
        // The disk goes now and then; most of the time a person browses and plays.
        switch (draws.Pick({50, 32, 2, 8, 8, 2})) {
        case 0:
            MakeTap(draws, event);
            break;
        case 1:
            MakeKey(draws, event);
            break;
        case 2:
            event.kind = inserted ? SoakKind::UsbRemove : SoakKind::UsbInsert;
            event.pauseMs = draws.Between(300, 1500);
            inserted = !inserted;
            break;
        case 3:
            MakeVolume(draws, event);
            break;
        case 4:
            MakeSetting(draws, event);
            break;
        default:
            // A burst of choices; the run ends where `count` says, even within one.
            for (int n = draws.Between(kBurstMin, kBurstMax);
                 n > 1 && events.size() + 1 < size_t(count); --n) {
                SoakEvent choice;
                MakeChoice(draws, choice);
                events.push_back(choice);
            }
            MakeChoice(draws, event);
            break;
        }
        events.push_back(event);
    }
    return events;
}

} // namespace endtoend
