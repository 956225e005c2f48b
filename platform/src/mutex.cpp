// Mutexes. A named mutex is one object for all processes of a head unit: its lock file in the
// runtime folder carries a shared lock for every process that holds a handle (so a newcomer learns
// that the name exists) and an exclusive lock on a second byte while some thread owns it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>

#include "platform/device_root.h"
#include "platform/runtime_dir.h"
#include "platform/unicode.h"
#include "platform/unique_fd.h"
#include "waitable.h"

namespace platform {

namespace {

constexpr off_t kPresenceByte = 0;
constexpr off_t kOwnershipByte = 1;
// How often a wait for a mutex owned by another process looks again.
constexpr clock::Millis kCrossProcessPoll = 10;

bool LockByte(int fd, off_t byte, short type, bool wait) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0;
}

uint64_t Fnv1a(std::string_view text) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    return hash;
}

struct MutexState {
    std::mutex mutex;
    std::condition_variable released;
    DWORD owner = 0;
    int recursion = 0;
    UniqueFd lockFile; // of a named mutex; closing it drops this process's locks

    DWORD Acquire(clock::Millis deadline) {
        const DWORD self = GetCurrentThreadId();
        std::unique_lock lock(mutex);
        if (owner == self) {
            ++recursion;
            return WAIT_OBJECT_0;
        }
        if (!clock::WaitUntil(lock, released, deadline, [&] { return owner == 0; })) {
            return WAIT_TIMEOUT;
        }
        owner = self; // reserved in this process while the other processes are asked
        if (lockFile.Valid()) {
            while (!LockByte(lockFile.Get(), kOwnershipByte, F_WRLCK, false)) {
                if (deadline != clock::kForever && clock::Now() >= deadline) {
                    owner = 0;
                    released.notify_all();
                    return WAIT_TIMEOUT;
                }
                lock.unlock();
                usleep(kCrossProcessPoll * 1000);
                lock.lock();
            }
        }
        recursion = 1;
        return WAIT_OBJECT_0;
    }

    bool Release() {
        std::lock_guard lock(mutex);
        if (owner != GetCurrentThreadId() || recursion == 0) {
            return false;
        }
        if (--recursion == 0) {
            if (lockFile.Valid()) {
                LockByte(lockFile.Get(), kOwnershipByte, F_UNLCK, false);
            }
            owner = 0;
            released.notify_all();
        }
        return true;
    }
};

class MutexObject : public Waitable {
public:
    explicit MutexObject(std::shared_ptr<MutexState> state) : state_(std::move(state)) {}
    DWORD Wait(clock::Millis deadline) override { return state_->Acquire(deadline); }
    MutexState& State() { return *state_; }

private:
    std::shared_ptr<MutexState> state_;
};

struct NameTable {
    std::mutex mutex;
    std::map<std::u16string, std::weak_ptr<MutexState>> states;
};

NameTable& TheNames() {
    static NameTable names;
    return names;
}

// Opens the lock file of a name and takes this process's presence lock. existed tells whether
// another process held the name already.
UniqueFd OpenLockFile(std::u16string_view name, bool& existed) {
    auto dir = RuntimeDirectory();
    if (!dir) {
        return {};
    }
    const std::string scope = DeviceRootHostPath().value_or("") + '\0' + Utf16ToUtf8(name);
    char file[32];
    snprintf(file, sizeof file, "/mutex-%016llx", static_cast<unsigned long long>(Fnv1a(scope)));
    UniqueFd fd(open((*dir + file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.Valid()) {
        return {};
    }
    // Whoever gets the byte exclusively is first; it then shares it, atomically, with later ones.
    if (LockByte(fd.Get(), kPresenceByte, F_WRLCK, false)) {
        existed = false;
        LockByte(fd.Get(), kPresenceByte, F_RDLCK, false);
    } else {
        existed = true;
        LockByte(fd.Get(), kPresenceByte, F_RDLCK, true);
    }
    return fd;
}

} // namespace

} // namespace platform

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
    using namespace platform;
    std::shared_ptr<MutexState> state;
    bool existed = false;
    if (name == nullptr || *name == 0) {
        state = std::make_shared<MutexState>();
    } else {
        NameTable& names = TheNames();
        std::lock_guard lock(names.mutex);
        auto& slot = names.states[std::u16string(name)];
        state = slot.lock();
        if (state) {
            existed = true;
        } else {
            state = std::make_shared<MutexState>();
            state->lockFile = OpenLockFile(name, existed);
            slot = state;
        }
    }
    HANDLE handle = AddHandle(std::make_shared<MutexObject>(state));
    // An existing mutex is opened, not taken, whatever the caller asked for.
    if (initialOwner && !existed) {
        state->Acquire(clock::kForever);
    }
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseMutex(HANDLE mutex) {
    auto object = platform::LookupHandle<platform::MutexObject>(mutex);
    if (!object) {
        return FALSE;
    }
    if (!object->State().Release()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}
