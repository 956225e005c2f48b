// A fixture for tests of windows on the virtual clock. A fixture built on it calls SetUp first
// and TearDown where its windows may go: the windows are destroyed there, so their procedures
// must still find what they use.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "virtual_windows.h"

namespace testing_support {

class VirtualWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { windows_.emplace(); }
    void TearDown() override { windows_.reset(); }

private:
    std::optional<VirtualWindows> windows_;
};

} // namespace testing_support
