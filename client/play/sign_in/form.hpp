#pragma once
// The sign-in form's entities: `spawn_form_contents` fills the form node once per opening
// with everything any mode shows, and attaches the controls' click observers. The screen's
// systems then show, hide and label the parts by mode and status.

#include <string_view>

#include "engine/app/app.hpp"
#include "engine/ui/color.hpp"
#include "engine/ui/focus.hpp"
#include "engine/ui/text.hpp"

#include "client/play/sign_in/screen.hpp"
#include "client/toolkit/button.hpp"

namespace vornhall::sign_in {

/// Queues the spawning of the whole form (all modes) under `form`.
void spawn_form_contents(ecs::Entity form, ecs::Commands& cmds);

/// The label of a field kind ("Email", "Display name", "Password", "Password again").
[[nodiscard]] std::string_view field_label(Field field) noexcept;

/// Replaces the text of every entity of `texts` whose text differs from `value`; equal texts
/// are not touched, so no change is signalled for them.
template <class Texts>
void set_texts(Texts& texts, std::string_view value) {
    for (ecs::Mut<ui::Text> text : texts) {
        if (text.get().value != value) {
            text->value = std::string(value);
        }
    }
}

// --- Observers ---

/// Records the action of a form button or link in `SignInScreen` (a later click before it is
/// carried out replaces it).
void press_form_button(FormAction action, ecs::ResMut<SignInScreen>& screen);

/// Flips the reveal flag and gives the Password field the keyboard focus.
void toggle_reveal(ecs::Trigger<toolkit::Clicked> click, ecs::ResMut<SignInScreen> screen,
                   ecs::ResMut<ui::InputFocus> focus, ecs::Query<ecs::Entity, const Field&> fields);

// --- Look ---

namespace form_colors {
inline constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
inline constexpr ui::Color parchment = ui::srgba(0.75f, 0.72f, 0.65f, 1.0f);
inline constexpr ui::Color hint = ui::srgba(0.66f, 0.66f, 0.62f, 1.0f);
inline constexpr ui::Color error = ui::srgba(1.0f, 0.35f, 0.30f, 1.0f);
inline constexpr ui::Color shadow = ui::srgba(0.0f, 0.0f, 0.0f, 0.9f);
inline constexpr ui::Color button_fill = ui::srgba(0.12f, 0.10f, 0.08f, 0.95f);
inline constexpr ui::Color button_border = ui::srgba(0.62f, 0.50f, 0.25f, 1.0f);
inline constexpr ui::Color caret = button_border;
inline constexpr ui::Color input_fill = ui::srgba(0.02f, 0.02f, 0.03f, 0.85f);
inline constexpr ui::Color input_border = ui::srgba(0.35f, 0.32f, 0.25f, 1.0f);
inline constexpr ui::Color divider = input_border;
inline constexpr ui::Color link_fill = ui::Color{0.0f, 0.0f, 0.0f, 0.0f};
}  // namespace form_colors

}  // namespace vornhall::sign_in
