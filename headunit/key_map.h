// The keyboard as the head unit's keys: each bound key reports its key code to Corvina as MCU
// parameter 32.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <span>

namespace headunit {

struct KeyBinding {
    const char* key; // as the help text shows it
    uint8_t code;    // the head unit's key code
    const char* meaning;
};

std::span<const KeyBinding> KeyBindings();

// The key code of a pressed key (letters, arrows, page and enter keys).
std::optional<uint8_t> KeyCodeForKey(SDL_Keycode key);
// The key code of a typed character ('+', ',', '-', '.', '/'), whatever keys made it.
std::optional<uint8_t> KeyCodeForCharacter(char character);

} // namespace headunit
