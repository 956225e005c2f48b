// The image disk's changes in the server's turns: an image mounted, unmounted, pulled.
#include <cstdio>

#include "headunit/server/display_server.h"
#include "headunit/server/printable.h"
#include "platform/unicode.h"
#include "shared/headunit_interface.h"

namespace headunit {

namespace {

// Suffix added to a report whenever PostToCorvina returns false; the class name is converted from
// UTF-16 so it can be joined to the UTF-8 message.
std::string NoCorvina() {
    return " (no window of class " + platform::Utf16ToUtf8(CLASS_CORVINA) + " to tell)";
}

} // namespace

// The log sits beside the server's socket: "/run/hu/sock" gives "/run/hu/fusefat.log", "/sock"
// gives "/fusefat.log" (the slash at 0 leaves an empty folder), and a path without a slash gives
// "./fusefat.log".
std::string DisplayServer::FusefatLog() const {
    const size_t slash = options_.socketPath.rfind('/');
    return (slash == std::string::npos ? std::string(".") : options_.socketPath.substr(0, slash)) +
           "/fusefat.log";
}

// Only an image disk has a helper process, the fusefat driver; a folder disk, no disk or a driver
// without a positive pid yields an empty list.
std::vector<pid_t> DisplayServer::HelperProcesses() const {
    const FatImageMount* image = usb_.Image();
    if (image == nullptr || image->DriverPid() <= 0) {
        return {};
    }
    return {image->DriverPid()};
}

// Blocking counterpart of StartImageInsert: it waits in WaitMounted for up to kMountPatience (10
// s) inside one call instead of polling across turns. On failure it lazily unmounts and forgets
// the image, so the next insert finds no disk in the way.
UsbResult DisplayServer::InsertUsbImage(const std::string& image, bool readOnly) {
    UsbResult result = usb_.StartImage(image, readOnly, FusefatLog());
    if (!result.ok) {
        return result;
    }
    FatImageMount& mount = *usb_.Image();
    if (!mount.WaitMounted(UsbChange::kMountPatience)) {
        // Built before TryUnmount and ForgetImage because ForgetImage destroys the mount; `mount`
        // must not be touched after the next two lines.
        result = {false, "cannot mount " + mount.Image() + ": " + mount.Problem()};
        mount.TryUnmount(true);
        usb_.ForgetImage();
        return result;
    }
    // Replaces the "mounting ..." message from StartImage with what is in now; Corvina is told
    // only once the mount is up.
    result.message = "the image " + mount.Image() + (mount.ReadOnly() ? ", read-only" : "");
    if (!PostToCorvina(REGISTERED_USB_GET_MODE, USB_STATE_INSERTED, USB_STATE_INSERTED)) {
        result.message += NoCorvina();
    }
    return result;
}

// withNotes marks a plain insert command, whose ControlUsbInsert answer carries a notes list;
// image changes have no notes, so the list is empty.
void DisplayServer::ReplyUsb(ClientSession& client, uint32_t request, bool withNotes,
                             const frames::Status& status) {
    if (withNotes) {
        Reply(client, request, frames::ControlUsbInsert::Answer{status, {}});
    } else {
        Reply(client, request, status);
    }
}

// A failure to start fusefat is answered at once. Otherwise the Mounting change is recorded with a
// deadline 10 s ahead and advanced immediately, so a mount that is already up or already failed is
// finished within this same turn.
void DisplayServer::StartImageInsert(ClientSession& client, uint32_t request,
                                     const std::string& image, bool readOnly, bool withNotes) {
    const UsbResult started = usb_.StartImage(image, readOnly, FusefatLog());
    if (!started.ok) {
        ReplyUsb(client, request, withNotes, frames::Status::Of(false, started.message));
        return;
    }
    UsbChange change;
    change.phase = UsbChange::Phase::Mounting;
    change.clientId = client.Id();
    change.request = request;
    change.answerWithNotes = withNotes;
    change.deadline = UsbChange::Clock::now() + UsbChange::kMountPatience;
    change.report = started.message;
    // Held until FinishUsbChange resets it; each later turn's AdvanceUsbChange polls the mount
    // through it.
    usbChange_ = std::move(change);
    AdvanceUsbChange();
}

// Needs an image disk, since it dereferences usb_.Image(). The removal is announced first, then
// the programs get kUnmountPatience (5 s): until the deadline AdvanceUsbChange tries clean
// unmounts, after it lazy ones. answerWithNotes stays false, so a plain status is sent.
void DisplayServer::StartImageRemoval(ClientSession& client, uint32_t request) {
    UsbChange change;
    change.phase = UsbChange::Phase::Unmounting;
    change.clientId = client.Id();
    change.request = request;
    // Told first, as for any disk: Corvina lets go of it and closes the players, whose files
    // are then closed when the unmount comes.
    change.report = "removed the image " + usb_.Image()->Image();
    if (!PostToCorvina(REGISTERED_USB_GET_MODE, USB_STATE_REMOVED, USB_STATE_REMOVED)) {
        change.report += NoCorvina();
    }
    change.deadline = UsbChange::Clock::now() + UsbChange::kUnmountPatience;
    usbChange_ = std::move(change);
    AdvanceUsbChange();
}

// Unlike the image changes, this does not advance at once: the thread wakes the server when it is
// done, and AdvanceUsbChange then sees `done` and calls FinishUsbCopy. The shared UsbCopy is what
// the thread and the server both hold.
void DisplayServer::StartCopyInsert(ClientSession& client, uint32_t request,
                                    const std::string& folder) {
    UsbChange change;
    change.phase = UsbChange::Phase::Copying;
    change.clientId = client.Id();
    change.request = request;
    change.answerWithNotes = true;
    change.copy = std::make_shared<UsbCopy>();
    // The copy touches only the root's files; while it runs every other change of the disk is
    // refused as busy, so nothing else touches the disk's state.
    change.copier = std::jthread([this, folder, copy = change.copy](std::stop_token stop) {
        copy->result = usb_.Insert(folder, std::move(stop));
        // The result is written before the atomic flag is set, so the server thread that reads
        // `done` as true also sees the finished result.
        copy->done = true;
        Wake();
    });
    usbChange_ = std::move(change);
}

// Corvina hears of the insert only when the copy succeeded. The change is moved out and cleared
// before replying, and the copier thread inside `done` is joined when `done` goes out of scope at
// return.
void DisplayServer::FinishUsbCopy(UsbResult result) {
    if (result.ok &&
        !PostToCorvina(REGISTERED_USB_GET_MODE, USB_STATE_INSERTED, USB_STATE_INSERTED)) {
        result.message += NoCorvina();
    }
    const UsbChange done = std::move(*usbChange_);
    usbChange_.reset();
    std::printf("headunit: usb: %s\n", Printable(result.message).c_str());
    for (const std::string& note : result.notes) {
        std::printf("headunit: usb: %s\n", Printable(note).c_str());
    }
    std::fflush(stdout);
    // The client may have gone while the copy ran; then the outcome is only printed.
    ClientSession* client = ClientById(done.clientId);
    if (client == nullptr) {
        return;
    }
    frames::ControlUsbInsert::Answer answer;
    answer.status = frames::Status::Of(result.ok, result.message);
    for (const std::string& note : result.notes) {
        // Each note is cut to the frame's message limit, as the status message is.
        answer.notes.push_back(note.substr(0, frames::Status::kMaxMessageBytes));
    }
    Reply(*client, done.request, answer);
}

// No client is recorded, so the later finish replies to no one; the command is answered here
// instead. `pulled` makes the final report say the dead mount is gone, and the deadline (now plus
// `delay`) is when the removal is announced.
void DisplayServer::StartPull(ClientSession& client, uint32_t request,
                              std::chrono::milliseconds delay) {
    FatImageMount& mount = *usb_.Image();
    mount.Pull();
    UsbChange change;
    change.phase = UsbChange::Phase::Pulled;
    change.pulled = true;
    change.deadline = UsbChange::Clock::now() + delay;
    change.report = "pulled the image " + mount.Image();
    usbChange_ = std::move(change);
    // Answered at once: the disk has gone now; its removal is announced on the server's time.
    Reply(client, request,
          frames::Status::Of(true, "pulled " + mount.Image() +
                                       ": its file system stopped answering; the removal is "
                                       "announced in " +
                                       std::to_string(delay.count()) + " ms"));
}

// clientId 0 means nobody waits: a pull, or a Detached change whose client was already answered.
void DisplayServer::FinishUsbChange(bool ok, const std::string& message) {
    const UsbChange done = std::move(*usbChange_);
    usbChange_.reset();
    std::printf("headunit: usb: %s\n", Printable(message).c_str());
    std::fflush(stdout);
    if (ClientSession* client = done.clientId != 0 ? ClientById(done.clientId) : nullptr) {
        ReplyUsb(*client, done.request, done.answerWithNotes, frames::Status::Of(ok, message));
    }
}

// Called once per server turn while a change exists, and right after a change starts. Copying is
// handled first because it has no image to dereference.
void DisplayServer::AdvanceUsbChange() {
    if (!usbChange_) {
        return;
    }
    UsbChange& change = *usbChange_;
    if (change.phase == UsbChange::Phase::Copying) {
        if (change.copy->done) {
            FinishUsbCopy(std::move(change.copy->result));
        }
        return;
    }
    // Every phase below works on an image disk.
    FatImageMount& mount = *usb_.Image();
    const auto now = UsbChange::Clock::now();
    switch (change.phase) {
    case UsbChange::Phase::Copying:
        return; // above
    case UsbChange::Phase::Mounting: {
        const FatImageMount::State state = mount.Poll();
        // Still starting before the 10 s deadline: try again next turn. Still starting at or past
        // it counts as a timeout below.
        if (state == FatImageMount::State::Starting && now < change.deadline) {
            return;
        }
        if (state == FatImageMount::State::Mounted) {
            const bool told =
                PostToCorvina(REGISTERED_USB_GET_MODE, USB_STATE_INSERTED, USB_STATE_INSERTED);
            FinishUsbChange(true, "inserted the image " + mount.Image() +
                                      (mount.ReadOnly() ? ", read-only" : "") +
                                      (told ? "" : NoCorvina()));
            return;
        }
        // Reached for any state other than Mounted and an early Starting: a Failed mount reports
        // its own problem, anything else reports "not mounted within 10000 ms".
        const std::string problem =
            state == FatImageMount::State::Failed
                ? mount.Problem()
                : "not mounted within " + std::to_string(UsbChange::kMountPatience.count()) + " ms";
        mount.TryUnmount(true);
        usb_.ForgetImage();
        FinishUsbChange(false, "cannot mount the image: " + problem);
        return;
    }
    // Waits out the delay, then announces the removal and turns into Unmounting with the deadline
    // set to now, so the next turn's unmount is lazy straight away; no unmount is tried in this
    // turn.
    case UsbChange::Phase::Pulled:
        if (now < change.deadline) {
            return;
        }
        if (!PostToCorvina(REGISTERED_USB_GET_MODE, USB_STATE_REMOVED, USB_STATE_REMOVED)) {
            change.report += NoCorvina();
        }
        change.report += "; its removal announced";
        // Nothing is left to write on a pulled stick: detached at once, open files or not.
        change.phase = UsbChange::Phase::Unmounting;
        change.deadline = now;
        return;
    case UsbChange::Phase::Unmounting:
    case UsbChange::Phase::Detached:
        break;
    }
    // Before the deadline only clean unmounts are tried, one per turn; from the deadline on they
    // are lazy.
    const bool lazy = now >= change.deadline;
    // On success the image is forgotten (and kept as the last image unless its mount had failed).
    // The ending is picked in order: a pull first, then a detach, else a clean unmount.
    if (mount.TryUnmount(lazy)) {
        usb_.ForgetImage();
        const char* end = change.pulled ? "; the dead mount is gone"
                          : change.phase == UsbChange::Phase::Detached
                              ? "; the last open file closed, fusefat ended"
                              : "; unmounted, the image is whole";
        FinishUsbChange(true, change.report + end);
        return;
    }
    // The lazy unmount has not ended fusefat yet, but the mount point is gone: the files are still
    // open. This is taken only from Unmounting, so it happens once; Detached then keeps retrying
    // TryUnmount each turn.
    if (lazy && change.phase == UsbChange::Phase::Unmounting && !IsMountPoint(mount.MountPoint())) {
        // Detached while files are open: the command is answered now, fusefat ends when they
        // close.
        change.phase = UsbChange::Phase::Detached;
        change.report += "; detached while files were still open";
        if (ClientSession* client = change.clientId != 0 ? ClientById(change.clientId) : nullptr) {
            Reply(*client, change.request,
                  frames::Status::Of(true, change.report + "; fusefat ends when they close"));
        }
        // Already answered, so the final FinishUsbChange only prints the report.
        change.clientId = 0;
    }
}

} // namespace headunit
