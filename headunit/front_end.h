// Where the screen is shown and a person's input comes from: a window (SDL2) or nothing at all
// (headless, where screenshots show the screen).
#pragma once

#include "headunit/server/display_server.h"

namespace headunit {

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // How long the server may wait for its clients before the front end needs its turn
    // (milliseconds; -1: as long as nothing happens).
    virtual int PollTimeout() const = 0;
    // Takes the person's input and shows what changed on the screen.
    virtual void Update(DisplayServer& server) = 0;
};

// Composes only when someone asks for the screen.
class HeadlessFrontEnd : public FrontEnd {
public:
    int PollTimeout() const override { return -1; }
    void Update(DisplayServer&) override {}
};

} // namespace headunit
