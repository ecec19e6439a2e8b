// The slots' presentation: flashes, pulse and scale (`animate_slot_fx`), the quick keybind
// glow, the cooldown timer text and the key labels.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "engine/app/time.hpp"
#include "engine/input/input_state.hpp"

#include "client/play/hotbar/hotbar_internal.hpp"
#include "client/play/shared/action_lookups.hpp"
#include "client/settings/settings.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/tooltip.hpp"

namespace vornhall::play::detail {

using namespace ecs;

namespace {

/// Seconds of each flash.
constexpr float press_time = 0.12f;
// `animate_slot_fx` multiplies the time left by 4 to get a fraction from 1 to 0, so that factor
// has to change together with this value.
constexpr float ready_time = 0.25f;
constexpr float pop_time = 0.15f;
constexpr ui::Color ready_light = ui::srgba(1.0f, 0.86f, 0.45f, 1.0f);
/// Cooldowns shorter than this many seconds show no number.
constexpr float least_timer = 1.5f;

BoundAction slot_action(SlotNumber key);
const Binding& slot_binding(const KeyBindings& keys, SlotNumber key);
ui::Color mix_with_white(ui::Color color, float amount);
bool is_untransformed(const ui::UiTransform& transform, float scale);

}  // namespace

void animate_slot_fx(Res<Time> time, OptRes<MomentLeft> moment, Res<SlotStates> states,
                     Res<SlotClick> click, Res<Settings> settings, Res<input::InputState> input,
                     Res<Wheel> wheel,
                     Query<const SlotFrame&, SlotFx&, ui::UiTransform&, ui::BorderColor&,
                           const ui::Interaction*> frames,
                     Query<const SlotLight&, ui::BackgroundColor&> lights) {
    // The sine is shifted from -1..1 to 0..1 and then scaled, so the pulse runs between 0 and
    // 0.35, about once every 1.26 seconds.
    const float pulse =
        0.35f * (0.5f + 0.5f * std::sin(5.0f * static_cast<float>(time->elapsed_secs())));
    const float dt = time->delta_secs();
    const ActionInputs inputs = inputs_of(*input, *wheel);
    // NOTE: by slot key in a fixed array, so a frame allocates nothing for it.
    std::array<std::optional<ui::Color>, slot_keys::count> light_of{};
    for (auto [frame, fx, transform, border, interaction] : frames) {
        const auto found = states->slots.find(frame.key);
        // A slot without a state is treated as idle, with no cooldown and no highlight.
        const SlotState state = found != states->slots.end() ? found->second : SlotState{};
        // Works on a copy: `next` still holds the previous run's values here, and the tests below
        // compare them with the new state to catch the moment something changes.
        SlotFx next = fx.get();
        const BoundAction action = slot_action(frame.key);
        // Set again on each run in which the slot is clicked or its binding is active, so the
        // flash fades only once that stops.
        if (click->clicked == frame.key ||
            binding_is_active(settings->keys, inputs, action.kind, action.index)) {
            next.press = press_time;
        }
        // Fires on the one run where the cooldown passes from running to over. It uses the
        // previous duration, as the new state may no longer carry it. A cooldown of 8 seconds
        // flashes, one of 1.5 doesn't.
        if (next.remaining > 0.0 && state.remaining <= 0.0 &&
            next.duration > bar_look::long_cooldown) {
            next.ready = ready_time;
        }
        // Only the switch from off to on starts the growth; a highlight that stays on doesn't
        // repeat it.
        if (state.highlight && !next.highlight) {
            next.pop = pop_time;
        }
        // These copies must come after the tests above; made earlier, old and new would be equal
        // and neither the ready flash nor the growth would start.
        next.remaining = state.remaining;
        next.duration = state.duration;
        next.highlight = state.highlight;
        next.casting = state.casting;
        // The timers run down after being set, so a new flash has already lost one frame's time
        // when it is first drawn. The lower bound of 0 keeps the fractions below from going
        // negative.
        next.press = std::max(next.press - dt, 0.0f);
        next.ready = std::max(next.ready - dt, 0.0f);
        next.pop = std::max(next.pop - dt, 0.0f);
        // NOTE: a flash of the moment a replay's jump left, or one the jump itself set off (a
        // cooldown of the moment left gone), would play by the game's clock, which stands while
        // the replay is paused: the slot stayed lit for the whole pause.
        if (is_moment_left(moment ? &moment.get() : nullptr)) {
            next.press = next.ready = next.pop = 0.0f;
        }
        fx.set_if_neq(next);

        // A full press shrinks the slot by 6 percent and a fresh highlight grows it by 10. With
        // 0.06 of the 0.12 seconds left and no highlight growth, the scale is 0.97.
        const float scale = 1.0f - 0.06f * (next.press / press_time) + 0.1f * (next.pop / pop_time);
        if (!is_untransformed(transform.get(), scale)) {
            transform.set_if_neq(ui::UiTransform{{}, glm::vec2(scale), 0.0f});
        }
        if (state.highlight || state.casting) {
            // The mix starts from the top edge's colour and the result goes on all four sides.
            border.set_if_neq(ui::BorderColor::all(mix_with_white(border.get().top, pulse)));
        }
        ui::Color light;
        // The gold flash takes precedence over press and hover. Its opacity falls from 0.6 to 0:
        // with 0.125 seconds left it is 0.125 * 4 * 0.6 = 0.3.
        if (next.ready * 4.0f > 0.0f) {
            light =
                ui::srgba(ready_light.r, ready_light.g, ready_light.b, next.ready * 4.0f * 0.6f);
        } else {
            const bool is_hovered = interaction != nullptr && *interaction != ui::Interaction::None;
            // The stronger of the two counts, not their sum: a press fades from 0.45, and under
            // the cursor the light doesn't drop below 0.1.
            light = ui::srgba(1.0f, 1.0f, 1.0f,
                              std::max(next.press / press_time * 0.45f, is_hovered ? 0.1f : 0.0f));
        }
        if (frame.key < light_of.size()) {
            light_of[frame.key] = light;
        }
    }
    // The overlays are entities of their own, so they are matched to the frames by slot key in a
    // second pass. An overlay whose key got no light keeps its colour.
    for (auto [marker, background] : lights) {
        if (marker.key < light_of.size() && light_of[marker.key]) {
            background.set_if_neq(ui::BackgroundColor{*light_of[marker.key]});
        }
    }
}

void show_bind_glow(OptRes<toolkit::menu::MenuState> menu,
                    Query<const SlotFrame&, const ui::RelativeCursorPosition&> frames,
                    Query<const BindGlow&, transform::Visibility&, ui::BackgroundColor&> glows) {
    // Saved earlier keys in the menu state are what marks quick keybind mode as on.
    const bool is_binding = menu && menu->keys_before.has_value();
    std::optional<SlotNumber> hovered;
    for (auto [frame, cursor] : frames) {
        if (cursor.is_over_subtree) {
            hovered = frame.key;
            break;
        }
    }
    for (auto [glow, visibility, background] : glows) {
        const auto mode = is_binding ? transform::Visibility::Mode::Inherited
                                     : transform::Visibility::Mode::Hidden;
        visibility.set_if_neq(transform::Visibility{mode});
        // With no slot under the cursor `hovered` is empty and equals no key, so each glow gets
        // the dimmer colour.
        background.set_if_neq(ui::BackgroundColor{hovered == glow.key ? bar_look::bind_glow_hovered
                                                                      : bar_look::bind_glow});
    }
}

void show_slot_timer(Res<SlotStates> states, Res<Settings> settings,
                     Query<const SlotTimer&, ui::Text&, ui::TextColor&> timers) {
    for (auto [timer, text, color] : timers) {
        const auto found = states->slots.find(timer.key);
        const auto left = static_cast<float>(found != states->slots.end() ? found->second.remaining
                                                                         : 0.0);
        std::string wanted;
        // Cooldowns with the setting off, or with under 1.5 seconds left, leave `wanted` empty,
        // which also erases the last number shown.
        if (left >= least_timer && settings->interface.cooldown_numbers) {
            wanted = format_countdown(left);
        }
        if (text.get().value != wanted) {
            text->value = std::move(wanted);
        }
        // The colour doesn't depend on whether a number is shown: 12 seconds left is white, 4 is
        // the warning colour, and 0 is white again.
        color.set_if_neq(
            ui::TextColor{left > 0.0f && left < 5.0f ? bar_look::timer_soon : ui::white});
    }
}

void label_slot_keys(Res<Settings> settings, Query<const KeyLabel&, ui::Text&> labels) {
    for (auto [label, text] : labels) {
        std::string wanted = key_label_text(slot_binding(settings->keys, label.key));
        if (text.get().value != wanted) {
            text->value = std::move(wanted);
        }
    }
}

std::string key_label_text(const Binding& binding) {
    std::string text;
    if (binding.ctrl) {
        text += 'C';
    }
    if (binding.alt) {
        text += 'A';
    }
    if (binding.shift) {
        text += 'S';
    }
    // The dash appears only after a modifier: Ctrl and Shift with an unnamed key read "CS-?", the
    // same key alone just "?".
    if (!text.empty()) {
        text += '-';
    }
    const std::optional<KeyName> name = name_key(binding);
    text += name ? std::string(name->short_name) : std::string("?");
    return text;
}

namespace {

BoundAction slot_action(SlotNumber key) {
    // The ranges are tested from the lowest key up, and each subtraction relies on the earlier
    // tests having taken the smaller keys. Whatever is left counts as the opener.
    if (is_bar_slot(key)) {
        return BoundAction{BoundKind::HotbarSlot, static_cast<std::uint8_t>(key)};
    }
    if (key < slot_keys::first_utility) {
        return BoundAction{BoundKind::ClassAbility,
                           static_cast<std::uint8_t>(key - slot_keys::first_class_ability)};
    }
    if (key < slot_keys::opener) {
        return BoundAction{BoundKind::Utility,
                           static_cast<std::uint8_t>(key - slot_keys::first_utility)};
    }
    return BoundAction{BoundKind::Opener, 0};
}

const Binding& slot_binding(const KeyBindings& keys, SlotNumber key) {
    // These literal keys must agree with the `slot_keys` ranges in `slot_action`; if they drift
    // apart, a slot shows one key and flashes for another.
    switch (key) {
        case 8:
            return keys.stealth;
        case 9:
            return keys.class_2;
        case 10:
            return keys.class_3;
        case 11:
            return keys.trinket;
        case 12:
            return keys.utility_2;
        case 13:
            return keys.opener;
        default:
            break;
    }
    // Bar slots index the array directly. Keys 8 to 13 have returned above, so the limit of 7 only
    // matters for a key past 13, which gets the last bar slot's binding instead of reading beyond
    // it.
    return keys.hotbar[std::min<SlotNumber>(key, 7)];
}

ui::Color mix_with_white(ui::Color color, float amount) {
    // Amount 0 keeps the colour and 1 gives white; a channel at 0.5 with amount 0.35 becomes
    // 0.675.
    return color + (ui::white - color) * amount;
}

/// Whether the transform already is no translation, `scale` by `scale` and no rotation.
bool is_untransformed(const ui::UiTransform& transform, float scale) {
    // An automatic offset and one of 0 pixels both mean no shift but differ as values, so a plain
    // comparison would rewrite the transform needlessly.
    const auto is_zero = [](const ui::Val& v) {
        return v.is_auto() || (v.kind == ui::ValKind::Px && v.value == 0.0f);
    };
    return is_zero(transform.translation.x) && is_zero(transform.translation.y) &&
           transform.scale == glm::vec2(scale) && transform.rotation == 0.0f;
}

}  // namespace
}  // namespace vornhall::play::detail
