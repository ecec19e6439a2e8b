/*
 * Turns the form state held in `SignInScreen` into input focus, Tab order and border colours. A
 * failed call sets `refocus` and `error_field`; `focus_field` consumes the first and leaves the
 * second for `color_field_borders` to read. Clearing `refocus` also marks the screen changed,
 * which is the condition `update_tab_order` waits for. Text inputs and secret fields pass through
 * the same queries, so the component a field lacks arrives as a null pointer.
 */
#include "client/play/sign_in/field_focus.hpp"

#include <array>
#include <optional>

namespace vornhall::sign_in {

using namespace vornhall::ecs;

namespace {

/// The first field entity of kind `kind`, or null.
template <class Fields>
Entity first_of_kind(const Fields& fields, Field kind) {
    for (auto [entity, field, input, secret] : fields) {
        if (field == kind) {
            return entity;
        }
    }
    return Entity::null();
}

/// Whether the first field of kind `kind` holds no text (committed text for a text input,
/// the `Secret` text for a secret field); none when there is no such field with a text.
template <class Fields>
std::optional<bool> is_first_empty(const Fields& fields, Field kind) {
    for (auto [entity, field, input, secret] : fields) {
        if (field != kind) {
            continue;
        }
        // The two kinds of field keep their text in different components, so each is tried in
        // turn; a field with neither gives none, not empty.
        if (secret) {
            return secret.get().text.empty();
        }
        if (input != nullptr) {
            return input->value.empty();
        }
        return std::nullopt;
    }
    return std::nullopt;
}

void clear_secret(Mut<Secret>& secret) {
    // The test reads through `get`, so a secret that is already empty is not marked changed.
    const Secret& now = secret.get();
    if (!now.text.empty() || now.caret != 0 || now.all_selected) {
        secret->text.clear();
        secret->caret = 0;
        secret->all_selected = false;
    }
}

}  // namespace

void focus_field(ResMut<SignInScreen> screen,
                 Query<Entity, const Field&, const ui::TextInput*, Secret*> fields,
                 ResMut<ui::InputFocus> focus) {
    if (!screen.get().refocus) {
        return;
    }
    // Cleared before a target is sought, so a request is used up even when no field can take the
    // focus.
    screen->refocus = false;
    const std::optional<Field> blamed = screen.get().error_field;
    if (!blamed) {
        constexpr std::array<Field, 4> order{Field::Email, Field::DisplayName, Field::Password,
                                             Field::Confirm};
        for (Field kind : order) {
            if (!is_field_shown(kind, screen.get().mode)) {
                continue;
            }
            // A missing field counts as not empty, so the lookup below has an entity to find. In
            // SignIn mode with Email filled and Password empty, DisplayName is skipped as hidden
            // and Password gets the focus.
            if (is_first_empty(fields, kind).value_or(false)) {
                focus.set_if_neq(ui::InputFocus{first_of_kind(fields, kind), false});
                return;
            }
        }
        return;
    }
    if (*blamed == Field::Password || *blamed == Field::Confirm) {
        for (auto [entity, field, input, secret] : fields) {
            if (secret && (*blamed == Field::Password || field == Field::Confirm)) {
                clear_secret(secret);
            }
        }
    }
    const Entity target = first_of_kind(fields, *blamed);
    if (!target.is_null()) {
        focus.set_if_neq(ui::InputFocus{target, false});
    }
}

void update_tab_order(Res<SignInScreen> screen,
                      Query<Entity, const Field&, const ui::TabIndex*> fields,
                      OptResMut<ui::InputFocus> focus, Commands cmds) {
    if (!screen.is_changed()) {
        return;
    }
    for (auto [entity, field, index] : fields) {
        if (is_field_shown(field, screen->mode)) {
            // NOTE: a text input comes with a default tab index of its own; the kind's index
            // replaces it so Tab keeps the form's order.
            const ui::TabIndex wanted{static_cast<int>(field)};
            if (index == nullptr || *index != wanted) {
                cmds.entity(entity).insert(wanted);
            }
            continue;
        }
        if (index != nullptr) {
            cmds.entity(entity).remove<ui::TabIndex>();
        }
        // Removing the tab index does not move the focus, so a field that has just been hidden
        // would otherwise keep it.
        if (focus && focus.get().entity == entity) {
            focus.set_if_neq(ui::InputFocus{});
        }
    }
}

void color_field_borders(Res<SignInScreen> screen,
                         Query<Entity, const Field&, const FieldBox&> fields,
                         Query<ui::BorderColor*> boxes, OptRes<ui::InputFocus> focus,
                         Commands cmds) {
    if (!focus) {
        return;
    }
    for (auto [entity, field, box] : fields) {
        ui::Color color = border_colors::plain;
        // The error is tested first, so a blamed field keeps the error colour even while focused.
        // An unset `error_field` equals no field.
        if (screen->error_field == field) {
            color = border_colors::error;
        } else if (focus.get().entity == entity) {
            color = border_colors::focused;
        }
        auto border = boxes.get(box.box);
        // No result means the box entity was not matched at all; a box without a border colour
        // comes back as a null pointer and gets one by command below.
        if (!border) {
            continue;
        }
        Mut<ui::BorderColor> current = *border;
        if (current) {
            current.set_if_neq(ui::BorderColor::all(color));
        } else {
            cmds.entity(box.box).insert(ui::BorderColor::all(color));
        }
    }
}

}  // namespace vornhall::sign_in
