#pragma once
// Keeps the sign-in form's fields navigable and their state visible: `focus_field` places
// the input focus after a mode switch or an error, `update_tab_order` lets Tab visit only
// the fields the mode shows, and `color_field_borders` colours each field's box by error,
// focus or neither. They work on every field entity (`Field`), the UI layer's text inputs
// (Email, DisplayName) and the secret fields (Password, Confirm) alike.

#include "engine/app/app.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/focus.hpp"
#include "engine/ui/text_input.hpp"

#include "client/play/sign_in/screen.hpp"

namespace vornhall::sign_in {

/// Whether a field of kind `field` is shown in `mode`: SignIn shows only Email and Password.
[[nodiscard]] constexpr bool is_field_shown(Field field, FormMode mode) {
    return mode != FormMode::SignIn || field == Field::Email || field == Field::Password;
}

/// Field box border colours (sRGB).
namespace border_colors {
/// The field the error is about.
inline constexpr ui::Color error{1.0f, 0.35f, 0.3f, 1.0f};
/// The focused field.
inline constexpr ui::Color focused{0.62f, 0.5f, 0.25f, 1.0f};
inline constexpr ui::Color plain{0.35f, 0.32f, 0.25f, 1.0f};
}  // namespace border_colors

/// Acts only when `refocus` is set, and clears it. With an error about a field: an error
/// about Password empties every secret field, one about Confirm the Confirm fields only;
/// then that field takes the focus. Without one: the first shown field (Email, DisplayName,
/// Password, Confirm) whose committed text is empty takes the focus; when every shown field
/// holds text the focus stays. `error_field` is left set, so the box stays red.
void focus_field(ecs::ResMut<SignInScreen> screen,
                 ecs::Query<ecs::Entity, const Field&, const ui::TextInput*, Secret*> fields,
                 ecs::ResMut<ui::InputFocus> focus);

/// When `SignInScreen` has changed: gives each field shown in the mode a tab index equal to
/// its kind, takes it from the hidden ones (both queued) and clears the focus of a hidden
/// field.
void update_tab_order(ecs::Res<SignInScreen> screen,
                      ecs::Query<ecs::Entity, const Field&, const ui::TabIndex*> fields,
                      ecs::OptResMut<ui::InputFocus> focus, ecs::Commands cmds);

/// Colours the four border sides of each field's box: error, else focused, else plain.
/// Writes only when a colour differs; does nothing without the UI layer's input focus.
void color_field_borders(ecs::Res<SignInScreen> screen,
                         ecs::Query<ecs::Entity, const Field&, const FieldBox&> fields,
                         ecs::Query<ui::BorderColor*> boxes, ecs::OptRes<ui::InputFocus> focus,
                         ecs::Commands cmds);

}  // namespace vornhall::sign_in
