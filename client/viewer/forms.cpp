/*
 * Gives the roster heroes the look of a chosen form aura and eases them into and out of it.
 * `build_form_looks` assembles the content pack, parses the visuals against it and has `look_of`
 * reduce each named aura to a tint, a glow and a scale. `apply_form_looks` keeps that list in
 * `FormLook` and, frame by frame, compares the heroes with the look in force, leaving the glow to
 * `step_glow`. The list follows the order of `form_names`, so `shown` indexes both.
 */
#include "client/viewer/forms.hpp"

#include <algorithm>
#include <expected>
#include <optional>

#include "client/wc3/effects/body_glow_look.hpp"
#include "content/builtin/builtin_texts.hpp"
#include "content/pack/build.hpp"
#include "content/pack/lookups.hpp"
#include "content/visuals/lookups.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::viewer {

using namespace ecs;

namespace {

/// The look of the aura named `name`: tint and glow from its visuals, size from its scale
/// modifiers. An aura the pack lacks looks like the heroes' own.
Look look_of(const content::Pack& pack, const content::visuals::Visuals& visuals,
             std::string_view name);
/// Moves `hero`'s glow one frame toward `glow` (none fades it out).
void step_glow(Entity hero, Mut<wc3::BodyGlow>& shown, const std::optional<wc3::BodyGlow>& glow,
               float dt, Commands& cmds);

}  // namespace

std::vector<Look> build_form_looks(std::string_view visuals_text) {
    const std::expected<content::Pack, content::ContentError> pack =
        content::assemble_builtin_content();
    if (!pack) {
        return {};
    }
    const std::expected<content::visuals::Visuals, content::ContentError> visuals =
        content::visuals::parse_visuals(visuals_text, *pack);
    if (!visuals) {
        return {};
    }
    std::vector<Look> looks;
    for (const std::string_view name : form_names) {
        looks.push_back(look_of(*pack, *visuals, name));
    }
    return looks;
}

void apply_form_looks(
    Res<input::InputState> input, Res<Time> time, ResMut<FormLook> form_look,
    Query<Entity, transform::Transform&, wc3::BodyGlow*, const wc3::Tint*, With<Displayed>> heroes,
    Commands cmds) {
    // G counts none, 0, 1, 2 and then none again, where none means the heroes' own look.
    if (input->keys.just_pressed(input::KeyCode::KeyG)) {
        const std::optional<std::size_t> shown = form_look.get().shown;
        form_look->shown = !shown                           ? std::optional<std::size_t>(0)
                           : *shown + 1 < form_names.size() ? std::optional(*shown + 1)
                                                            : std::nullopt;
    }
    // Runs once, even if the build fails: the empty list still fills the optional, so the costly
    // build is not repeated each frame.
    if (!form_look.get().looks) {
        form_look->looks = build_form_looks(content::builtin_visuals_text());
    }
    // Taken after the build above, because `looks` is dereferenced below. With an empty list the
    // bounds check yields no look, and the heroes keep their own.
    const FormLook& state = form_look.get();
    const Look* look =
        state.shown && *state.shown < state.looks->size() ? &(*state.looks)[*state.shown] : nullptr;
    const float dt = time->delta_secs();
    const float goal = look != nullptr ? look->scale : 1.0f;
    for (auto [hero, at, glow, tint] : heroes) {
        if (look != nullptr && look->tint) {
            // Inserted only when missing or different, so a steady tint queues no command.
            if (tint == nullptr || tint->color != *look->tint) {
                cmds.entity(hero).insert(wc3::Tint{*look->tint});
            }
        } else if (tint != nullptr) {
            cmds.entity(hero).remove<wc3::Tint>();
        }
        step_glow(hero, glow, look != nullptr ? look->body_glow : std::nullopt, dt, cmds);
        const float s = at.get().scale.x;
        // Closes a share of the remaining gap: at 0.05 s a frame the share is 0.3, so from 1
        // toward 2 the size goes 1.3, then 1.51. The cap at 1 keeps a frame longer than 1/6 s from
        // overshooting the goal.
        const glm::vec3 scale(s + (goal - s) * std::min(scale_rate * dt, 1.0f));
        if (at.get().scale != scale) {
            at->scale = scale;
        }
    }
}

namespace {

Look look_of(const content::Pack& pack, const content::visuals::Visuals& visuals,
             std::string_view name) {
    Look look;
    const std::optional<content::AuraId> id = content::find_aura_by_name(pack, name);
    if (!id) {
        return look;
    }
    if (const content::visuals::AuraVisuals* seen = content::visuals::aura_visuals(visuals, *id)) {
        if (seen->tint) {
            look.tint = glm::vec3((*seen->tint)[0], (*seen->tint)[1], (*seen->tint)[2]);
        }
        if (seen->body_glow) {
            look.body_glow = wc3::body_glow_of(*seen->body_glow);
        }
    }
    if (const content::AuraEntry* aura = content::find_aura(pack, *id)) {
        // Several scale modifiers multiply: 1.2 and 1.5 together enlarge by 1.8.
        for (const content::Modifier& modifier : aura->modifiers) {
            if (const auto* scale = std::get_if<content::checked_modifier::Scale>(&modifier)) {
                look.scale *= scale->value;
            }
        }
    }
    return look;
}

void step_glow(Entity hero, Mut<wc3::BodyGlow>& shown, const std::optional<wc3::BodyGlow>& glow,
               float dt, Commands& cmds) {
    // The share of a full fade this frame covers: 0.06 s gives 0.1.
    const float step = dt / glow_fade_seconds;
    if (glow) {
        if (!shown) {
            wc3::BodyGlow added = *glow;
            // The floor of 0.01 starts the glow above zero even when the frame's time is 0.
            added.fade = std::min(std::max(step, 0.01f), 1.0f);
            cmds.entity(hero).insert(added);
            return;
        }
        // Takes the new look's glow at once but carries the fade level over, so a change between
        // two glowing forms, or a return during a fade-out, does not start again from dark.
        wc3::BodyGlow wanted = *glow;
        wanted.fade = std::min(shown.get().fade + step, 1.0f);
        // NOTE: written only on a change, so a steady glow is not rebuilt or re-tinted.
        shown.set_if_neq(wanted);
        return;
    }
    if (!shown) {
        return;
    }
    const float level = shown.get().fade - step;
    if (level <= 0.0f) {
        cmds.entity(hero).remove<wc3::BodyGlow>();
        return;
    }
    // Only the level drops; the rest of the old glow stays in place until the component is removed
    // at zero.
    shown->fade = level;
}

}  // namespace

}  // namespace vornhall::viewer
