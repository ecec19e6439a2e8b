// The form's presentation by mode and status: which rows and parts take room, the mode's
// texts, the error line, the busy text and whether the form or the busy text is visible.

#include "client/play/sign_in/form.hpp"
#include "client/play/sign_in/systems.hpp"

namespace vornhall::sign_in {

using namespace ecs;

namespace {

void set_display(Mut<ui::Node>& node, bool is_shown);
void set_visibility(Mut<transform::Visibility>& visibility, bool is_shown);

}  // namespace

// The texts are literals, so the result stays valid for the whole run. SignIn's heading is empty
// because `show_form_state` hides the heading in that mode.
ModeTexts mode_texts(FormMode mode) noexcept {
    switch (mode) {
        case FormMode::SignIn:
            return {"", "Sign In", "New here? Create an account"};
        case FormMode::CreateAccount:
            return {"Create an Account", "Create Account", "Have an account? Sign in"};
        case FormMode::SaveProgress:
            return {"Save Your Progress", "Save Progress", "Back to the game"};
    }
    return {};
}

// Update progress, when there is any to report, takes precedence over the mode's own text.
std::string busy_text(FormMode mode, const base::UpdateStatus& update) {
    if (std::optional<std::string> progress = base::format_update_progress(update)) {
        return std::move(*progress);
    }
    return mode == FormMode::SaveProgress ? "Saving\u2026" : "Signing in\u2026";
}

// Only the look at the stored session on opening hides the form. During `Calling`, `LoadingGuest`
// and `RestoringGuest` it stays visible.
bool shows_form(const SignInStatus& status) noexcept {
    return !std::holds_alternative<Start>(status) && !std::holds_alternative<Loading>(status) &&
           !std::holds_alternative<Restoring>(status);
}

void show_form_state(
    OptRes<SignInScreen> screen, Res<base::UpdateStatus> update,
    Query<const FieldRow&, ui::Node&> rows,
    Query<ui::Node&, Has<GuestPart>, Or<With<GuestPart>, With<SaveNote>>, Without<FieldRow>> parts,
    FormLabels labels, Query<transform::Visibility&, With<Form>> forms) {
    // The update status counts as well, because the busy text may show its progress while the
    // screen itself stays unchanged.
    if (!screen || (!screen.is_changed() && !update.is_changed())) {
        return;
    }
    const FormMode mode = screen->mode;
    const bool is_sign_in = mode == FormMode::SignIn;
    for (auto [row, node] : rows) {
        // Relies on the numbering of `Field`: DisplayName (1) and Confirm (3) are the rows SignIn
        // does without. Renumbering the fields would hide the wrong rows.
        const bool is_odd = (static_cast<int>(row.field) % 2) == 1;
        set_display(node, !(is_sign_in && is_odd));
    }
    for (auto [node, is_guest] : parts) {
        // The query matches guest parts and save notes, so a part that isn't `is_guest` is a note.
        // In SaveProgress a guest part gives true != true and is hidden, while a note gives true
        // != false and is shown; the other modes reverse both.
        set_display(node, (mode == FormMode::SaveProgress) != is_guest);
    }
    const ModeTexts texts = mode_texts(mode);
    for (auto [node, text] : labels.headings) {
        set_display(node, !is_sign_in);
        if (text.get().value != texts.heading) {
            text->value = std::string(texts.heading);
        }
    }
    set_texts(labels.error_lines, screen->error);
    set_texts(labels.submit_labels, texts.submit);
    set_texts(labels.switch_labels, texts.switch_link);
    // The label names what a press will do, not the present state.
    set_texts(labels.reveal_labels, screen->reveal ? "Hide" : "Show");

    const bool is_form_shown = shows_form(screen->status);
    const std::string busy = busy_text(mode, *update);
    for (auto [text, visibility] : labels.busy_texts) {
        if (text.get().value != busy) {
            text->value = busy;
        }
        // The opposite of what the forms get below, so the busy text and the form are not shown
        // together.
        set_visibility(visibility, !is_form_shown);
    }
    for (Mut<transform::Visibility> visibility : forms) {
        set_visibility(visibility, is_form_shown);
    }
}

void show_forgot_link(OptRes<SignInScreen> screen, Query<ui::Node&, With<ForgotLink>> links) {
    if (!screen || !screen.is_changed()) {
        return;
    }
    for (Mut<ui::Node> node : links) {
        set_display(node, screen->mode == FormMode::SignIn);
    }
}

namespace {

/// Shown takes the normal flex display; removed takes no room.
void set_display(Mut<ui::Node>& node, bool is_shown) {
    const ui::Display wanted = is_shown ? ui::Display::Flex : ui::Display::None;
    // Reads through `get()` first, because writing an equal value would still signal a change to
    // the node.
    if (node.get().display != wanted) {
        node->display = wanted;
    }
}

/// Shown inherits the parent's visibility.
void set_visibility(Mut<transform::Visibility>& visibility, bool is_shown) {
    const transform::Visibility wanted{is_shown ? transform::Visibility::Mode::Inherited
                                                : transform::Visibility::Mode::Hidden};
    visibility.set_if_neq(wanted);
}

}  // namespace
}  // namespace vornhall::sign_in
