// The form's buttons while a call it started is in flight: each carries the waiting reason,
// and the label of the button that started the call shows progress with one to three dots.

#include <cmath>
#include <limits>

#include "client/play/sign_in/form.hpp"
#include "client/play/sign_in/systems.hpp"

namespace vornhall::sign_in {

using namespace ecs;

namespace {

constexpr std::string_view guest_label = "Play as Guest";

/// The progress word of the submit button in each mode.
std::string_view progress_word(FormMode mode) noexcept;

}  // namespace

std::string waiting_dots(double seconds) {
    const double steps = std::floor(seconds * 2.5);
    std::uint64_t count = 0;
    if (std::isnan(steps) || steps <= 0.0) {
        count = 0;
    } else if (steps >= 18446744073709551615.0) {
        count = std::numeric_limits<std::uint64_t>::max();
    } else {
        count = static_cast<std::uint64_t>(steps);
    }
    return std::string(static_cast<std::size_t>(count % 3) + 1, '.');
}

void show_waiting_buttons(OptRes<SignInScreen> screen, Res<Time> time,
                          Query<toolkit::UiButton&, With<FormButton>> buttons,
                          Query<ui::Text&, With<SubmitLabel>> submit_labels,
                          Query<ui::Text&, With<GuestLabel>> guest_labels) {
    if (!screen) {
        return;
    }
    const bool is_waiting = std::holds_alternative<LoadingGuest>(screen->status) ||
                            std::holds_alternative<RestoringGuest>(screen->status) ||
                            std::holds_alternative<Calling>(screen->status);
    const std::optional<std::string_view> reason =
        is_waiting ? std::optional(waiting_reason) : std::nullopt;
    for (Mut<toolkit::UiButton> button : buttons) {
        if (button.get().disabled != reason) {
            button->disabled = reason;
        }
    }
    const std::string dots = waiting_dots(time->elapsed_secs());
    if (is_waiting && screen->busy == FormAction::PlayAsGuest) {
        set_texts(guest_labels, "Joining" + dots);
        return;
    }
    if (is_waiting && screen->busy == FormAction::Submit) {
        set_texts(submit_labels, std::string(progress_word(screen->mode)) + dots);
    }
    set_texts(guest_labels, guest_label);
}

namespace {

std::string_view progress_word(FormMode mode) noexcept {
    switch (mode) {
        case FormMode::SignIn:
            return "Signing in";
        case FormMode::CreateAccount:
            return "Creating account";
        case FormMode::SaveProgress:
            return "Saving";
    }
    return "";
}

}  // namespace
}  // namespace vornhall::sign_in
