/*
 * Turns pointer events on `UiButton` entities into `Clicked` and keeps the buttons' looks in step.
 * The press observer stores the button in `Held`, the release observer fires the click if the
 * pointer comes up on that same button, and a system drops a hold that no release has ended. Other
 * systems read `Held` to push the button down by a pixel and, when a `UiButton` is added or
 * changed, show its disabled state as an overlay and a tip.
 */
#include "client/toolkit/button.hpp"

#include "engine/input/mouse.hpp"

#include "client/toolkit/ui.hpp"

namespace vornhall::toolkit {

using namespace vornhall::ecs;

namespace {

void hold_button(Trigger<ui::Pointer<ui::Press>> press, Query<const UiButton&> buttons,
                 ResMut<Held> held);
void click_button(Trigger<ui::Pointer<ui::Release>> release, Query<const UiButton&> buttons,
                  ResMut<Held> held, OptRes<ButtonAudio> audio, Commands cmds);
void release_held(OptRes<input::InputState> input, ResMut<Held> held);
void press_offset(Query<Entity, const UiButton&, const ui::Interaction&, ui::UiTransform*> buttons,
                  Res<Held> held, Commands cmds);
void grey_overlay(
    Query<Entity, const UiButton&, const Children*, Or<Added<UiButton>, Changed<UiButton>>> buttons,
    Query<Entity, With<Grey>> overlays, Commands cmds);
void grey_tip(Query<Entity, const UiButton&, Tip*, Or<Added<UiButton>, Changed<UiButton>>> buttons,
              Commands cmds);

}  // namespace

void ButtonPlugin::build(App& app) const {
    // `release_held` comes first in the chain so that a button let go is drawn raised in the same
    // frame.
    app.init_resource<Held>()
        .add_observer(hold_button)
        .add_observer(click_button)
        .add_systems(Update, chain(release_held, systems(press_offset, grey_overlay, grey_tip)));
}

std::optional<ClickCue> click_cue(const ButtonSounds& sounds) {
    std::optional<std::string> file = sounds.click_file();
    if (!file) {
        return std::nullopt;
    }
    return ClickCue{std::move(*file)};
}

namespace {

void hold_button(Trigger<ui::Pointer<ui::Press>> press, Query<const UiButton&> buttons,
                 ResMut<Held> held) {
    if (press->event.button != ui::PointerButton::Primary) {
        return;
    }
    auto button = buttons.get(press.target());
    if (!button) {
        return;
    }
    // A press on a disabled button also clears an older hold, so it cannot lead to a click.
    held.set_if_neq(Held{button->disabled ? std::nullopt : std::optional(press.target())});
}

void click_button(Trigger<ui::Pointer<ui::Release>> release, Query<const UiButton&> buttons,
                  ResMut<Held> held, OptRes<ButtonAudio> audio, Commands cmds) {
    if (release->event.button != ui::PointerButton::Primary) {
        return;
    }
    const Entity target = release.target();
    // Sliding off and letting go elsewhere is no click; the hold is left for `release_held`.
    if (held.get().button != target) {
        return;
    }
    held.set_if_neq(Held{});
    // The button may have been disabled, or have lost its `UiButton`, between press and release.
    auto button = buttons.get(target);
    if (!button || button->disabled) {
        return;
    }
    if (!button->silent && audio && audio->sounds) {
        if (std::optional<ClickCue> cue = click_cue(*audio->sounds)) {
            audio->sounds->play(std::move(*cue));
        }
    }
    cmds.trigger_target(Clicked{}, target);
}

// `click_button` needs the hold to still be there, so the release event has to reach it before
// this system sees the mouse button up. Without an `InputState` the button counts as up.
void release_held(OptRes<input::InputState> input, ResMut<Held> held) {
    const bool is_down = input && input->mouse_buttons.pressed(input::mouse_buttons::left);
    if (!is_down && held.get().button) {
        held.set_if_neq(Held{});
    }
}

void press_offset(Query<Entity, const UiButton&, const ui::Interaction&, ui::UiTransform*> buttons,
                  Res<Held> held, Commands cmds) {
    for (auto [entity, button, interaction, offset] : buttons) {
        // While the hold lasts, moving the pointer off raises the button and moving back lowers it
        // again.
        const bool pressed = held->button == entity && interaction != ui::Interaction::None;
        ui::UiTransform wanted;
        wanted.translation = ui::Val2{ui::px(0), ui::px(pressed ? 1.0f : 0.0f)};
        if (offset) {
            offset.set_if_neq(wanted);
        } else if (pressed) {
            cmds.entity(entity).insert(wanted);
        }
    }
}

void grey_overlay(
    Query<Entity, const UiButton&, const Children*, Or<Added<UiButton>, Changed<UiButton>>> buttons,
    Query<Entity, With<Grey>> overlays, Commands cmds) {
    for (auto [entity, button, children] : buttons) {
        std::optional<Entity> overlay;
        if (children != nullptr) {
            for (Entity child : *children) {
                if (overlays.get(child)) {
                    overlay = child;
                    break;
                }
            }
        }
        if (!button.disabled) {
            if (overlay) {
                cmds.entity(*overlay).despawn();
            }
            continue;
        }
        // An overlay already there is kept, so a changed reason does not stack a second one.
        if (overlay) {
            continue;
        }
        cmds.spawn(covering(0.0f), ui::BackgroundColor{grey_overlay_color}, ui::ZIndex{2},
                   ui::Pickable::ignore(), Grey{})
            .set_parent(entity);
    }
}

void grey_tip(Query<Entity, const UiButton&, Tip*, Or<Added<UiButton>, Changed<UiButton>>> buttons,
              Commands cmds) {
    for (auto [entity, button, tip] : buttons) {
        // A Plain tip is taken for the disabled reason: it is replaced when the reason changes and
        // emptied once the button is enabled, while other kinds survive on an enabled button.
        if (button.disabled) {
            const Tip wanted{tip::Plain{*button.disabled}};
            if (tip) {
                tip.set_if_neq(wanted);
            } else {
                cmds.entity(entity).insert(wanted);
            }
        } else if (tip && std::holds_alternative<tip::Plain>(tip.get().kind)) {
            *tip = Tip{};
        }
    }
}

}  // namespace
}  // namespace vornhall::toolkit
