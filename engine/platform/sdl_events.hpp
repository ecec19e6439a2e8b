#pragma once
// Translates SDL2 events into the engine's input events and window messages.
// Implements: keys (scancode -> physical key, keycode -> logical key), modifiers with
// left/right and AltGr, text, IME pre-edit and commit, mouse buttons, motion, wheel,
// cursor enter/leave/move in physical pixels, window close/resize/focus and quit.
// Does not implement: touch, game controllers, drag and drop.

#include <functional>
#include <vector>

#include <SDL.h>

#include "engine/input/input_state.hpp"
#include "engine/platform/window_events.hpp"

namespace vornhall::platform {

/// State carried between events: modifiers last reported and whether IME is composing.
struct SdlEventTranslator {
    input::Modifiers modifiers;
    bool composing = false;
    /// Physical pixels per SDL window coordinate of a window (1 when unknown).
    std::function<float(std::uint32_t window)> pixels_per_point;
};

/// Appends what `event` means to `input` and `window` (nothing for unrelated events).
void translate_sdl_event(SdlEventTranslator& translator, const SDL_Event& event,
                         std::vector<input::InputEvent>& input,
                         std::vector<WindowEvent>& window);

/// The physical key for an SDL scancode.
[[nodiscard]] input::KeyCode key_code_from_sdl(SDL_Scancode scancode);

/// The logical key for an SDL keycode.
[[nodiscard]] input::Key logical_key_from_sdl(SDL_Keycode keycode);

/// The modifier state for SDL modifier bits.
[[nodiscard]] input::Modifiers modifiers_from_sdl(std::uint16_t mod);

}  // namespace vornhall::platform
