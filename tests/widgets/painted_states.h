// A control of any kind that records the state of each paint and when it happened, so that tests
// see what a person would have seen and for how long.
#pragma once

#include <utility>
#include <vector>

#include "corvina/widgets/control.h"
#include "platform/clock.h"

namespace widget_testing {

struct Paint {
    ControlState state;
    platform::clock::Millis at;
    bool operator==(const Paint&) const = default;
};

template <class Base> class PaintedStates : public Base {
public:
    BOOL Paint(HDC hdc) override {
        painted.push_back({this->state, platform::clock::Now()});
        return Base::Paint(hdc);
    }
    std::vector<widget_testing::Paint> painted;
};

} // namespace widget_testing
