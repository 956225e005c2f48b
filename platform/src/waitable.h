// Kernel objects that WaitForSingleObject can wait on, and the cancellation points of threads.
#pragma once

#include "handles.h"
#include "platform/clock.h"

namespace platform {

class Waitable : public KernelObject {
public:
    // Waits until the object is signalled or the clock reaches deadline (clock::kForever: no
    // limit). Returns WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
    virtual DWORD Wait(clock::Millis deadline) = 0;
};

// Thrown at a cancellation point of a thread that TerminateThread has ended; caught where the
// thread began, never by program code.
struct ThreadTerminated {};

// Cancellation point: throws ThreadTerminated when the calling thread has been terminated.
void CheckTerminated();
// True when the calling thread has been terminated (for waits that poll).
bool TerminationRequested();

// Marks a step that TerminateThread must not cut in half (starting a process): TerminateThread
// waits until the step has finished, and the step checks for termination before it begins.
class NonCancellableSection {
public:
    NonCancellableSection();
    ~NonCancellableSection();
    NonCancellableSection(const NonCancellableSection&) = delete;
    NonCancellableSection& operator=(const NonCancellableSection&) = delete;
};

} // namespace platform
