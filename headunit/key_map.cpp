/*
 * Turns host keyboard input into the head unit's key codes in two ways. Named keys are matched by
 * SDL key code. Punctuation is matched by the character that text input produced, so it works
 * whatever keys or layout made it. A fixed table describes the same bindings for display.
 */
#include "headunit/key_map.h"

#include "shared/headunit_interface.h"

namespace headunit {

namespace {

// The lookups below never read this table, so a changed binding has to change both here and in the
// matching switch.
const KeyBinding kBindings[] = {
    {"M", KEY_MODE, "mode: the next media kind"},
    {"Up", KEY_PREVIOUS, "list: previous row"},
    {"Down", KEY_NEXT, "list: next row"},
    {"Page Down", KEY_PAGE_FORWARD, "list: next page"},
    {"Page Up", KEY_PAGE_BACK, "list: previous page"},
    {"Enter", KEY_ENTER, "list: open the folder or play the file"},
    {"+", KEY_AUDIO, "audio"},
    {",", KEY_VIDEO, "video"},
    {"-", KEY_PHOTO, "photo"},
    {".", KEY_AUX_ON, "auxiliary input on"},
    {"/", KEY_AUX_OFF, "auxiliary input off"},
};

} // namespace

std::span<const KeyBinding> KeyBindings() {
    // The span views a static array, so it stays valid for the whole run.
    return kBindings;
}

std::optional<uint8_t> KeyCodeForKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_m:
        return KEY_MODE;
    case SDLK_UP:
        return KEY_PREVIOUS;
    case SDLK_DOWN:
        return KEY_NEXT;
    case SDLK_PAGEDOWN:
        return KEY_PAGE_FORWARD;
    case SDLK_PAGEUP:
        return KEY_PAGE_BACK;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KEY_ENTER;
    default:
        return std::nullopt;
    }
}

std::optional<uint8_t> KeyCodeForCharacter(char character) {
    switch (character) {
    case '+':
        return KEY_AUDIO;
    case ',':
        return KEY_VIDEO;
    case '-':
        return KEY_PHOTO;
    case '.':
        return KEY_AUX_ON;
    case '/':
        return KEY_AUX_OFF;
    default:
        return std::nullopt;
    }
}

} // namespace headunit
