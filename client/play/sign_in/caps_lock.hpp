#pragma once
// Infers whether Caps Lock is on from what the keys type (an upper-case letter without
// Shift, or a lower-case one with Shift, means on) and clears the form's error mark as
// soon as the player edits the field the error is about.

#include <optional>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/focus.hpp"

#include "client/play/sign_in/screen.hpp"

namespace vornhall::sign_in {

/// Whether a text is exactly one cased letter, and then whether it is upper case; none for
/// anything else (a digit, a symbol, a letter without case, several characters).
[[nodiscard]] std::optional<bool> is_upper_case_letter(std::string_view text);

/// Each of the frame's key presses (repeats too) in order: the Caps Lock key flips a known
/// state; a press that typed one cased letter sets the state from its case and whether a
/// Shift key was held at that press; a press that typed text, or a Backspace or Delete, in the
/// field that `error_field` names clears `error_field`. Writes only on a real change; releases do
/// nothing.
void watch_caps_lock(ecs::Res<input::InputState> input, ecs::OptRes<ui::InputFocus> focus,
                     ecs::Query<const Field&> fields, ecs::ResMut<CapsLock> caps_lock,
                     ecs::ResMut<SignInScreen> screen);

}  // namespace vornhall::sign_in
