// The head unit's screen in a window: the composed screen is copied to the window where it
// changed; the mouse is the pen, the keyboard the head unit's keys, closing the window ends the
// server.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "headunit/front_end.h"

namespace headunit {

class SdlFrontEnd : public FrontEnd {
public:
    // Opens the window; null with a reason when there is no display to open it on.
    static std::unique_ptr<SdlFrontEnd> Open(std::string& error);
    ~SdlFrontEnd() override;

    // About 60 turns a second while the window is open.
    int PollTimeout() const override { return 16; }
    void Update(DisplayServer& server) override;

    SdlFrontEnd(SDL_Window* window) : window_(window) {}

private:
    void HandleEvent(const SDL_Event& event, DisplayServer& server);
    // Copies these screen rectangles to the window.
    void Show(const platform::Surface& screen, const Region& area);

    SDL_Window* window_;
    bool fullRedraw_ = true;
    bool penDown_ = false;
};

} // namespace headunit
