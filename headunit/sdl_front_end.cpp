/*
 * Shows the display server's composed screen in an SDL window and turns window input into pen and
 * key calls on the server. Each Update handles a bounded batch of pending events and takes the
 * server's changed region. After the window was exposed, resized or restored, it widens that
 * region to the whole screen, then copies only that region to the window surface. Open sets up SDL
 * and the window, and the destructor undoes both.
 */
#include "headunit/sdl_front_end.h"

#include <vector>

#include "headunit/key_map.h"
#include "platform/screen.h"
#include "shared/headunit_interface.h"

namespace headunit {

namespace {

// Events handled in one turn; the rest wait for the next.
constexpr int kEventsPerTurn = 256;
// Beyond this many rectangles one copy of their bounds is cheaper than many small ones.
constexpr size_t kMaxCopiedRects = 64;

} // namespace

std::unique_ptr<SdlFrontEnd> SdlFrontEnd::Open(std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Window* window =
        SDL_CreateWindow("Head unit 800 x 480", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         platform::kScreenWidth, platform::kScreenHeight, SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    // Enables SDL_TEXTINPUT events, through which KeyCodeForCharacter sees the punctuation keys.
    SDL_StartTextInput();
    return std::make_unique<SdlFrontEnd>(window);
}

SdlFrontEnd::~SdlFrontEnd() {
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

void SdlFrontEnd::HandleEvent(const SDL_Event& event, DisplayServer& server) {
    switch (event.type) {
    case SDL_QUIT:
        server.RequestStop();
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_RESTORED) {
            fullRedraw_ = true;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
            penDown_ = true;
            server.Pen(event.button.x, event.button.y, true);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        // A release counts only after a reported left press, so a release with no reported press
        // sends no pen-up.
        if (event.button.button == SDL_BUTTON_LEFT && penDown_) {
            penDown_ = false;
            server.Pen(event.button.x, event.button.y, false);
        }
        break;
    case SDL_KEYDOWN:
        if (auto code = KeyCodeForKey(event.key.keysym.sym)) {
            server.ReportMcu(MCU_PARAM_KEY, *code);
        }
        break;
    case SDL_TEXTINPUT:
        // The text is a fixed UTF-8 char array ending in a zero, and the size bound also stops at
        // its end. Bytes of multi-byte characters never equal the ASCII cases, so only single
        // punctuation characters report keys.
        for (size_t i = 0; i < sizeof event.text.text && event.text.text[i] != 0; ++i) {
            if (auto code = KeyCodeForCharacter(event.text.text[i])) {
                server.ReportMcu(MCU_PARAM_KEY, *code);
            }
        }
        break;
    default:
        break;
    }
}

void SdlFrontEnd::Update(DisplayServer& server) {
    SDL_Event event;
    // At most kEventsPerTurn events per call, so a flood of input cannot hold up the server's
    // turn; the rest stay queued for the next call.
    for (int i = 0; i < kEventsPerTurn && SDL_PollEvent(&event) != 0; ++i) {
        HandleEvent(event, server);
    }
    Region changed = server.TakeChanged();
    if (fullRedraw_) {
        fullRedraw_ = false;
        // fullRedraw_ starts true, so the first Update paints the whole screen.
        changed = Region(Rect{0, 0, server.Screen().Width(), server.Screen().Height()});
    }
    if (!changed.Empty()) {
        Show(server.Screen(), changed);
    }
}

void SdlFrontEnd::Show(const platform::Surface& screen, const Region& area) {
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (target == nullptr) {
        return;
    }
    // The screen's pixels are 0x00RRGGBB, SDL's RGB888; SDL converts when the window differs.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<platform::Pixel*>(screen.Pixels().data()), screen.Width(), screen.Height(), 32,
        screen.Width() * int(sizeof(platform::Pixel)), SDL_PIXELFORMAT_RGB888);
    // The source surface uses the screen's pixels in place rather than copying them, and it is
    // freed once the blits are done.
    if (source == nullptr) {
        return;
    }
    std::vector<Rect> rects = area.Rects();
    // For example, 100 scattered rectangles become one blit of their bounding box, copying some
    // unchanged pixels but saving 99 blits.
    if (rects.size() > kMaxCopiedRects) {
        rects = {area.Bounds()};
    }
    std::vector<SDL_Rect> updated;
    for (const Rect& r : rects) {
        SDL_Rect from{r.left, r.top, r.Width(), r.Height()};
        SDL_Rect to = from;
        SDL_BlitSurface(source, &from, target, &to);
        // SDL_BlitSurface rewrites `to` with the clipped area, so the untouched `from` is what
        // gets marked for the window update.
        updated.push_back(from);
    }
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurfaceRects(window_, updated.data(), int(updated.size()));
}

} // namespace headunit
