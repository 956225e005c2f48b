// The soak's events: what a person and the head unit do to Corvina, drawn from a seeded generator
// so that a run that fails can be run again event for event. Taps land anywhere on the screen but
// mostly on the media buttons and the list's rows and page buttons; keys are mostly the head
// unit's own; the USB disk goes and comes; volume and setting reports arrive; now and then quick
// hands choose a kind several times within a second (a burst).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace endtoend {

enum class SoakKind {
    Tap,           // the pen at (x, y)
    Key,           // a key of the head unit (MCU parameter 32) with code `value`
    UsbRemove,     // the disk goes
    UsbInsert,     // the disk that went comes back
    McuReport,     // "WM_MCU_GET_MODE" (parameter, value): volume, the programs' arguments
    SettingChanged // WM_SETTING_CHANGED (parameter = the setting's item, value)
};

// A burst: this many choices of audio, video or photo (keys or taps on their buttons), each
// followed by a pause of at most kBurstPauseMs.
inline constexpr int kBurstMin = 5;
inline constexpr int kBurstMax = 10;
inline constexpr int kBurstPauseMs = 90;

struct SoakEvent {
    SoakKind kind = SoakKind::Tap;
    int x = 0;
    int y = 0;
    uint32_t parameter = 0;
    uint32_t value = 0;
    int pauseMs = 0; // how long the driver waits after the event

    // One line for a person reading a failed run.
    std::string Describe() const;
};

// `count` events from `seed`: the same seed gives the same events on every machine (the generator
// and the draws are ours, not the standard library's distributions). Removals and insertions
// alternate, starting with the disk inserted.
std::vector<SoakEvent> MakeSoakEvents(uint64_t seed, int count);

} // namespace endtoend
