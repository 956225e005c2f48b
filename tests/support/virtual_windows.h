// The virtual clock on and a clean window system while the object lives, both put back
// afterwards: windows, timers and messages of one test never reach the next.
#pragma once

namespace testing_support {

class VirtualWindows {
public:
    VirtualWindows();
    ~VirtualWindows();
    VirtualWindows(const VirtualWindows&) = delete;
    VirtualWindows& operator=(const VirtualWindows&) = delete;
};

} // namespace testing_support
