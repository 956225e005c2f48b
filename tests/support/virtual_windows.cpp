/*
 * Switches to the virtual clock, then clears windows. Teardown clears windows before restoring the
 * real clock, the reverse order.
 */
#include "virtual_windows.h"

#include "platform/clock.h"
#include "platform/ui_test.h"

namespace testing_support {

VirtualWindows::VirtualWindows() {
    platform::clock::UseVirtual();
    platform::ui::ResetWindows();
}

VirtualWindows::~VirtualWindows() {
    platform::ui::ResetWindows();
    platform::clock::UseReal();
}

} // namespace testing_support
