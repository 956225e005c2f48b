// A change of the USB disk that takes time, advanced by the server at each turn so that it never
// waits in one: a folder being copied in (off the server's thread, answered with the notes of what
// was left out once the copy is in place), an image being mounted (announced and answered once it
// is up), an image being unmounted after its removal was announced (cleanly, so that fusefat writes
// what it holds; after a patience detached, as the programs may still hold files open), and a
// pulled stick, whose file system stops answering at once and whose removal is announced a moment
// later, as the head unit's USB driver notices it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "headunit/server/usb_disk.h"

namespace headunit {

// What the thread that copies a folder in reports, once `done`.
struct UsbCopy {
    UsbResult result;
    std::atomic<bool> done = false;
};

struct UsbChange {
    using Clock = std::chrono::steady_clock;

    // How long fusefat may take to mount an image.
    static constexpr std::chrono::milliseconds kMountPatience{10000};
    // How long the programs may keep files open on a removed disk before it is detached (they
    // close them when Corvina closes them on the removal).
    static constexpr std::chrono::milliseconds kUnmountPatience{5000};
    // A pulled stick's removal is announced after this long unless the command says otherwise.
    static constexpr std::chrono::milliseconds kDefaultPullDelay{300};

    enum class Phase {
        Copying,    // a folder is being copied in; announced as inserted once it is in place
        Mounting,   // fusefat started; announced as inserted once the mount is up
        Pulled,     // the file system stopped answering; the removal is announced at `deadline`
        Unmounting, // the removal announced; unmounted cleanly, detached after `deadline`
        Detached,   // detached with files still open; done when fusefat has ended
    };

    Phase phase = Phase::Mounting;
    uint32_t clientId = 0; // the control command that waits for the answer (0: none)
    uint32_t request = 0;
    bool answerWithNotes = false; // asked as a plain insert (ControlUsbInsert's answer)
    bool pulled = false;          // the stick was pulled: nothing was written at its end
    Clock::time_point deadline;
    std::string report;            // what happened so far, for the answer and the server's output
    std::shared_ptr<UsbCopy> copy; // Phase::Copying
    // Last, so that it goes first: a copy still running is asked to stop and waited for.
    std::jthread copier;
};

} // namespace headunit
