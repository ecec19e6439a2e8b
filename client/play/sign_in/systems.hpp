#pragma once
// The sign-in screen's systems and the helpers they share, for the plugin and the tests.
// Other features use `SignInPlugin` and the types of `screen.hpp` only.
//
// Sections: field values; actions and call results; set-up and presentation; hints;
// waiting buttons.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_state.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/color.hpp"
#include "engine/ui/focus.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/text_input.hpp"

#include "client/account/session.hpp"
#include "client/base/launch_options.hpp"
#include "client/base/open_url.hpp"
#include "client/base/states.hpp"
#include "client/base/update_plugin.hpp"
#include "client/play/sign_in/screen.hpp"
#include "client/toolkit/button.hpp"

namespace vornhall::sign_in {

// --- Field values ---

/// The ordinary text inputs of the form.
using TextFields = ecs::Query<const Field&, const ui::TextInput&>;
/// The secret fields of the form.
using SecretFields = ecs::Query<const Field&, const Secret&>;

/// One field's kind and text.
using FieldValue = std::pair<Field, std::string>;

/// The (kind, text) pairs of the form's fields: the text inputs' committed texts first, then
/// a copy of each secret field's text.
[[nodiscard]] std::vector<FieldValue> collect_field_values(const TextFields& inputs,
                                                           const SecretFields& secrets);

/// The text of the first value of `kind`, empty when there is none.
[[nodiscard]] std::string_view value_of(const std::vector<FieldValue>& values, Field kind);

/// The new account of the form: the first e-mail, display name and password texts.
[[nodiscard]] account::NewAccount pick_account_fields(const std::vector<FieldValue>& values);

/// The forgot-password page of a server: its account page with the query "forgot".
[[nodiscard]] std::string forgot_password_link(std::string_view server);

// --- Actions and call results ---

/// Enter or keypad Enter pressed this frame, without Alt held at that key, requests Submit.
void submit_on_enter(ecs::Res<input::InputState> input, ecs::ResMut<SignInScreen> screen);

/// Carries out the requested action (clearing it); may start an account call.
void run_form_action(ecs::ResMut<SignInScreen> screen,
                     ecs::ResMut<ecs::NextState<base::AppState>> next,
                     ecs::Res<base::LaunchOptions> options, ecs::OptRes<base::DownloadOffer> offer,
                     ecs::OptRes<account::Session> session, TextFields inputs, SecretFields secrets,
                     ecs::OptRes<base::Browser> browser);

/// On Start restores the stored session; takes the answer of the call in flight and acts.
void poll_account_call(ecs::ResMut<SignInScreen> screen,
                       ecs::ResMut<ecs::NextState<base::AppState>> next,
                       ecs::Res<base::LaunchOptions> options, ecs::Res<base::UpdateStatus> update,
                       ecs::OptRes<account::Session> session, ecs::Commands cmds);

/// Shows the download button while a newer client is offered (a `DownloadOffer` with an
/// address; no resource is no offer).
void show_download_button(ecs::OptRes<base::DownloadOffer> offer, ecs::Local<bool> was_offered,
                          ecs::Query<ecs::Entity, ecs::Added<DownloadButton>> added,
                          ecs::Query<ui::Node&, ecs::With<DownloadButton>> buttons,
                          ecs::Query<ui::Text&, ecs::With<DownloadLabel>> labels);

// --- Set-up and presentation ---

/// On entering SignIn: a fresh `SignInScreen` (normal or save-progress opening), the notices'
/// place (`toolkit::ToastPlace`) in the band above the panel, the camera, the root, the panel and
/// the form. Consumes `SaveGuest`.
void open_sign_in_screen(ecs::Commands cmds, ecs::OptRes<SaveGuest> save_guest,
                         ecs::OptRes<account::Session> session);

/// On leaving SignIn: notices hang where they do elsewhere (`toolkit::ToastPlace`'s default).
void give_notices_their_place_back(ecs::Commands cmds);

/// The form's headings, error line, labels and busy text.
struct FormLabels : ecs::ParamGroup {
    ecs::Query<ui::Node&, ui::Text&, ecs::With<Heading>, ecs::Without<FieldRow>,
               ecs::Without<GuestPart>, ecs::Without<SaveNote>>
        headings;
    ecs::Query<ui::Text&, ecs::With<ErrorLine>> error_lines;
    ecs::Query<ui::Text&, ecs::With<SubmitLabel>> submit_labels;
    ecs::Query<ui::Text&, ecs::With<SwitchLabel>> switch_labels;
    ecs::Query<ui::Text&, ecs::With<RevealLabel>> reveal_labels;
    ecs::Query<ui::Text&, transform::Visibility&, ecs::With<Busy>> busy_texts;
};

/// Rows, heading, labels, error line, busy text and the form's visibility by mode and status;
/// runs only when `SignInScreen` or `UpdateStatus` changed.
void show_form_state(
    ecs::OptRes<SignInScreen> screen, ecs::Res<base::UpdateStatus> update,
    ecs::Query<const FieldRow&, ui::Node&> rows,
    ecs::Query<ui::Node&, ecs::Has<GuestPart>, ecs::Or<ecs::With<GuestPart>, ecs::With<SaveNote>>,
               ecs::Without<FieldRow>>
        parts,
    FormLabels labels, ecs::Query<transform::Visibility&, ecs::With<Form>> forms);

/// The forgot-password link only in the SignIn mode; runs only when `SignInScreen` changed.
void show_forgot_link(ecs::OptRes<SignInScreen> screen,
                      ecs::Query<ui::Node&, ecs::With<ForgotLink>> links);

/// The heading, submit label and switch label of a mode.
struct ModeTexts {
    std::string_view heading;
    std::string_view submit;
    std::string_view switch_link;
};

/// The texts of `mode`.
[[nodiscard]] ModeTexts mode_texts(FormMode mode) noexcept;

/// The busy text: the update's progress, else "Saving…" or "Signing in…".
[[nodiscard]] std::string busy_text(FormMode mode, const base::UpdateStatus& update);

/// Whether the form is shown in `status` (else the busy text is).
[[nodiscard]] bool shows_form(const SignInStatus& status) noexcept;

// --- Hints ---

/// A hint line's text and colour.
struct HintLine {
    std::string text;
    ui::Color color;
    bool operator==(const HintLine&) const = default;
};

namespace hint_colors {
inline constexpr ui::Color grey = ui::srgba(0.66f, 0.66f, 0.62f, 1.0f);
inline constexpr ui::Color green = ui::srgba(0.3f, 1.0f, 0.3f, 1.0f);
inline constexpr ui::Color red = ui::srgba(1.0f, 0.25f, 0.2f, 1.0f);
inline constexpr ui::Color orange = ui::srgba(1.0f, 0.45f, 0.2f, 1.0f);
}  // namespace hint_colors

/// The hint under the field of `kind`, or none; `caps_lock` is whether Caps Lock is known to
/// be on and `focused` the kind of the focused field, if any.
[[nodiscard]] std::optional<HintLine> choose_hint(Field kind, FormMode mode, bool caps_lock,
                                                  std::optional<Field> focused,
                                                  const std::vector<FieldValue>& values);

/// Writes every hint line (text, colour, display) from the fields and Caps Lock.
void update_hints(ecs::OptRes<SignInScreen> screen, ecs::Res<CapsLock> caps_lock,
                  ecs::OptRes<ui::InputFocus> focus, ecs::Query<const Field&> fields,
                  TextFields inputs, SecretFields secrets,
                  ecs::Query<const Hint&, ui::Text&, ui::TextColor&, ui::Node&> hints);

// --- Waiting buttons ---

/// The reason the form buttons carry while a call is in flight.
inline constexpr std::string_view waiting_reason = "Waiting for the server";

/// One to three dots, changing 2.5 times a second with `seconds`.
[[nodiscard]] std::string waiting_dots(double seconds);

/// Marks the form buttons as waiting while a call is in flight and animates the pressed
/// button's label.
void show_waiting_buttons(ecs::OptRes<SignInScreen> screen, ecs::Res<ecs::Time> time,
                          ecs::Query<toolkit::UiButton&, ecs::With<FormButton>> buttons,
                          ecs::Query<ui::Text&, ecs::With<SubmitLabel>> submit_labels,
                          ecs::Query<ui::Text&, ecs::With<GuestLabel>> guest_labels);

}  // namespace vornhall::sign_in
