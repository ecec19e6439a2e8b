/*
 * Builds the sign-in form as a tree of entities through queued commands, and holds the click
 * handlers that write the player's choice into `SignInScreen`. `spawn_form_contents` attaches the
 * parts in the order they are to appear, and the helpers below return the new entity so that the
 * caller can add a label, marker or observer. Texts that depend on the form's state are spawned
 * empty with a marker component to find them by. A click does no work of its own beyond storing a
 * `FormAction`, or flipping `reveal` for the password button.
 */
#include "client/play/sign_in/form.hpp"

#include <array>
#include <string>

#include "engine/ui/decoration.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text_input.hpp"

#include "client/play/sign_in/secret_field.hpp"
#include "client/toolkit/skin.hpp"

namespace vornhall::sign_in {

using namespace ecs;

namespace {

void spawn_guest_block(Entity form, Commands& cmds);
void spawn_field_row(Entity form, Field field, Commands& cmds);
Entity spawn_wide_button(Entity parent, std::string_view name, FormAction action, Commands& cmds);
Entity spawn_link_button(Entity parent, std::string_view name, Commands& cmds);
EntityCommands spawn_text(Entity parent, std::string_view text, float size, ui::Color color,
                          Commands& cmds);
EntityCommands spawn_note(Entity parent, std::string_view text, Commands& cmds);

// In logical pixels; shared by the boxes, wide buttons, divider, notes and error line so that
// their edges line up.
constexpr float form_width = 300.0f;

}  // namespace

void spawn_form_contents(Entity form, Commands& cmds) {
    spawn_guest_block(form, cmds);
    spawn_text(form, "", 17.0f, form_colors::gold, cmds).insert(Heading{});
    spawn_note(form, "You keep your heroes, settings and ratings.", cmds).insert(SaveNote{});
    // All four rows are spawned whatever the mode is, so a mode switch needs no new field entities
    // and typed text has a place to stay. The list order is the order on screen.
    for (Field field : {Field::Email, Field::DisplayName, Field::Password, Field::Confirm}) {
        spawn_field_row(form, field, cmds);
    }
    {
        EntityCommands error = spawn_text(form, "", 13.0f, form_colors::error, cmds);
        ui::Node style;
        // Caps the line at the form's width, so a long message wraps instead of widening the form.
        style.max_width = ui::px(form_width);
        error.insert(style, ErrorLine{}, Name{"sign-in error"});
    }
    const Entity submit = spawn_wide_button(form, "sign-in submit", FormAction::Submit, cmds);
    spawn_text(submit, "", 14.0f, form_colors::gold, cmds).insert(SubmitLabel{});

    // A link button comes without a click handler, unlike a wide button, so the action is attached
    // here.
    const Entity forgot = spawn_link_button(form, "sign-in forgot password", cmds);
    cmds.entity(forgot)
        .insert(ForgotLink{})
        .observe([](Trigger<toolkit::Clicked>, ResMut<SignInScreen> screen) {
            press_form_button(FormAction::ForgotPassword, screen);
        });
    spawn_text(forgot, "Forgot your password?", 12.0f, form_colors::parchment, cmds);

    const Entity switch_button =
        spawn_wide_button(form, "sign-in switch", FormAction::Switch, cmds);
    spawn_text(switch_button, "", 14.0f, form_colors::gold, cmds).insert(SwitchLabel{});

    const Entity download = spawn_wide_button(form, "sign-in download", FormAction::Download, cmds);
    cmds.entity(download).insert(DownloadButton{});
    spawn_text(download, "", 14.0f, form_colors::gold, cmds).insert(DownloadLabel{});
}

// The label serves twice: as the visible text above the box and as the tail of the field entity's
// name, so rewording one changes the other.
std::string_view field_label(Field field) noexcept {
    switch (field) {
        case Field::Email:
            return "Email";
        case Field::DisplayName:
            return "Display name";
        case Field::Password:
            return "Password";
        case Field::Confirm:
            return "Password again";
    }
    // Reached only by a value outside the enumerators; it also gives the function a return on
    // every path.
    return "";
}

// There is room for one action: a second press before the first is read replaces it. The write
// marks the screen changed even when the same action is stored again.
void press_form_button(FormAction action, ResMut<SignInScreen>& screen) { screen->action = action; }

// Clicking the button would leave the player outside the field, so the focus is put on the
// password entity and typing can go on. The flag flips even when no password field exists. Only
// the entity of the focus is written; its other state stays as it was.
void toggle_reveal(Trigger<toolkit::Clicked>, ResMut<SignInScreen> screen,
                   ResMut<ui::InputFocus> focus, Query<Entity, const Field&> fields) {
    screen->reveal = !screen.get().reveal;
    for (auto [entity, field] : fields) {
        if (field == Field::Password) {
            focus->entity = entity;
            return;
        }
    }
}

namespace {

void spawn_guest_block(Entity form, Commands& cmds) {
    ui::Node block;
    block.flex_direction = ui::FlexDirection::Column;
    block.align_items = ui::AlignItems::Center;
    block.row_gap = ui::px(6);
    block.margin.bottom = ui::px(4);
    // The button, note and divider all hang below this one entity, so the `GuestPart` marker is
    // enough to reach the whole block.
    const Entity guest =
        cmds.spawn(block, GuestPart{}, Name{"sign-in guest part"}).set_parent(form).id();

    const Entity button = spawn_wide_button(guest, "sign-in guest", FormAction::PlayAsGuest, cmds);
    spawn_text(button, "Play as Guest", 18.0f, form_colors::gold, cmds).insert(GuestLabel{});
    spawn_note(guest, "No account needed. Save your progress any time.", cmds);

    ui::Node divider;
    divider.flex_direction = ui::FlexDirection::Row;
    divider.width = ui::px(form_width);
    divider.margin.top = ui::px(6);
    divider.column_gap = ui::px(10);
    divider.align_items = ui::AlignItems::Center;
    const Entity row = cmds.spawn(divider).set_parent(guest).id();
    ui::Node line;
    line.height = ui::px(1);
    // Both lines grow equally and share what the word and the two gaps leave. If "or" is 14 wide,
    // each line gets (300 - 14 - 2 * 10) / 2 = 133.
    line.flex_grow = 1.0f;
    cmds.spawn(line, ui::BackgroundColor{form_colors::divider}).set_parent(row);
    spawn_text(row, "or", 12.0f, form_colors::parchment, cmds);
    cmds.spawn(line, ui::BackgroundColor{form_colors::divider}).set_parent(row);
}

void spawn_field_row(Entity form, Field field, Commands& cmds) {
    // The same number `update_tab_order` wants for this kind, so a field that is shown from the
    // start needs no correction.
    const auto index = static_cast<int>(field);
    ui::Node row_style;
    row_style.flex_direction = ui::FlexDirection::Column;
    row_style.row_gap = ui::px(3);
    const Entity row = cmds.spawn(row_style, FieldRow{field}).set_parent(form).id();
    spawn_text(row, field_label(field), 13.0f, ui::white, cmds);

    ui::Node box_style;
    box_style.width = ui::px(form_width);
    box_style.height = ui::px(30);
    box_style.padding = ui::UiRect{ui::px(8), ui::px(8), ui::px(4), ui::px(4)};
    box_style.border = ui::UiRect::all(ui::px(1));
    // Text longer than the box is cut at its edge instead of running over the neighbouring parts.
    box_style.overflow = ui::Overflow::clip();
    box_style.align_items = ui::AlignItems::Center;
    const Entity box =
        cmds.spawn(box_style, ui::BackgroundColor{form_colors::input_fill},
                   ui::BorderColor{form_colors::input_border, form_colors::input_border,
                                   form_colors::input_border, form_colors::input_border})
            .set_parent(row)
            .id();

    const std::string name = "sign-in " + std::string(field_label(field));
    if (field == Field::Email || field == Field::DisplayName) {
        ui::TextInput input;
        // The limit is set per kind on the input itself, so it applies while typing.
        input.max_chars = max_chars_of(field);
        ui::Node input_style;
        input_style.flex_grow = 1.0f;
        EntityCommands entity = cmds.spawn(
            input, input_style, ui::TextFont{{}, 15.0f, ui::FontWeight::Normal},
            ui::TextColor{ui::white}, ui::TextLayout{ui::Justify::Left, ui::LineBreak::NoWrap},
            field, ui::TabIndex{index}, FieldBox{box}, Name{name});
        entity.set_parent(box);
        // Just one field may ask for the initial focus, and Email is the first in the form.
        if (field == Field::Email) {
            entity.insert(ui::AutoFocus{});
        }
    } else {
        // A secret field has no `TextInput`; its text lives in `Secret` and its keys are handled
        // by the observers added below. The full height and the growth make the entity fill the
        // box even while it has no text to give it a size.
        ui::Node secret_style;
        secret_style.height = ui::percent(100);
        secret_style.flex_grow = 1.0f;
        secret_style.align_items = ui::AlignItems::Center;
        EntityCommands secret_field = cmds.spawn(secret_style, Secret{}, field, ui::TabIndex{index},
                                                 FieldBox{box}, Name{name});
        secret_field.set_parent(box);
        observe_secret_keys(secret_field);
        const Entity secret = secret_field.id();
        // The shown text is three runs in a fixed order: the `Dots` text, the caret, then a last
        // span. The caret can thus stand between two parts of the text, and the spans must stay
        // children of `Dots` in this order. The text ignores the pointer, so a click reaches the
        // secret field beneath it.
        const Entity dots =
            cmds.spawn(ui::Text{""}, ui::TextFont{{}, 15.0f, ui::FontWeight::Normal},
                       ui::TextColor{ui::white},
                       ui::TextLayout{ui::Justify::Left, ui::LineBreak::NoWrap},
                       ui::Pickable::ignore(), Dots{})
                .set_parent(secret)
                .id();
        cmds.spawn(ui::TextSpan{"|"}, ui::TextFont{{}, 15.0f, ui::FontWeight::Normal},
                   ui::TextColor{form_colors::caret}, Caret{})
            .set_parent(dots);
        cmds.spawn(ui::TextSpan{""}, ui::TextFont{{}, 15.0f, ui::FontWeight::Normal},
                   ui::TextColor{ui::white})
            .set_parent(dots);
    }

    // The button is a sibling of the field inside the box, so the growing field leaves it its own
    // width at the end. Confirm gets no button, as `reveal` is a single flag for the screen.
    if (field == Field::Password) {
        const Entity reveal = spawn_link_button(box, "sign-in reveal", cmds);
        cmds.entity(reveal).observe(toggle_reveal);
        spawn_text(reveal, "Show", 11.0f, form_colors::parchment, cmds).insert(RevealLabel{});
    }

    ui::Node hint_style;
    hint_style.max_width = ui::px(form_width);
    // Not displayed at first, so an unused hint takes no height and no row gap.
    hint_style.display = ui::Display::None;
    spawn_text(row, "", 11.0f, form_colors::hint, cmds).insert(hint_style, Hint{field});
}

Entity spawn_wide_button(Entity parent, std::string_view name, FormAction action, Commands& cmds) {
    ui::Node style;
    style.width = ui::px(form_width);
    style.margin.top = ui::px(4);
    style.padding = ui::UiRect{ui::px(12), ui::px(12), ui::px(8), ui::px(8)};
    style.border = ui::UiRect::all(ui::px(1));
    style.justify_content = ui::JustifyContent::Center;
    return cmds
        .spawn(style, ui::BackgroundColor{form_colors::button_fill},
               ui::BorderColor{form_colors::button_border, form_colors::button_border,
                               form_colors::button_border, form_colors::button_border},
               toolkit::UiButton{}, toolkit::Carved{false}, FormButton{}, Name{std::string(name)})
        .set_parent(parent)
        .observe([action](Trigger<toolkit::Clicked>, ResMut<SignInScreen> screen) {
            press_form_button(action, screen);
        })
        .id();
}

// No width is set, so the button is as wide as its label and padding. The caller must add both the
// label and the click observer.
Entity spawn_link_button(Entity parent, std::string_view name, Commands& cmds) {
    ui::Node style;
    style.padding = ui::UiRect{ui::px(5), ui::px(5), ui::px(2), ui::px(2)};
    return cmds
        .spawn(style, ui::BackgroundColor{form_colors::link_fill}, toolkit::UiButton{},
               Name{std::string(name)})
        .set_parent(parent)
        .id();
}

/// A text with the form's shadow that neither takes nor blocks the pointer.
EntityCommands spawn_text(Entity parent, std::string_view text, float size, ui::Color color,
                          Commands& cmds) {
    // The view is copied into an owned string, so the caller's text need not outlive the queued
    // command.
    EntityCommands entity =
        cmds.spawn(ui::Text{std::string(text)}, ui::TextFont{{}, size, ui::FontWeight::Normal},
                   ui::TextColor{color}, ui::TextShadow{form_colors::shadow, {1.0f, 1.0f}},
                   ui::Pickable::ignore());
    entity.set_parent(parent);
    return entity;
}

/// A small centred note, at most the form's width.
EntityCommands spawn_note(Entity parent, std::string_view text, Commands& cmds) {
    EntityCommands note = spawn_text(parent, text, 12.0f, form_colors::parchment, cmds);
    // `spawn_text` adds no style of its own, so the width limit is inserted here; without it the
    // centred, word-wrapped layout would have no edge to break at.
    ui::Node style;
    style.max_width = ui::px(form_width);
    note.insert(style, ui::TextLayout{ui::Justify::Center, ui::LineBreak::WordBoundary});
    return note;
}

}  // namespace
}  // namespace vornhall::sign_in
