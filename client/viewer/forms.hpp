#pragma once
// The heroes' form looks: the G key steps through the looks of three form auras (and back
// to the heroes' own), built once from the game's own content pack and spell visuals, and
// every roster hero eases toward the look in force: its tint at once, its body glow fading
// over 0.6 s, its size at a rate of 6 a second.

#include <array>
#include <string_view>
#include <vector>

#include "engine/app/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/input/input_state.hpp"
#include "engine/transform/transform.hpp"

#include "client/viewer/viewer_plugin.hpp"
#include "client/wc3/effects/body_glow.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::viewer {

/// The form auras' global names, in the order the G key steps through them.
inline constexpr std::array<std::string_view, 3> form_names{
    "warlock.metamorphosis", "priest.shadowform", "druid.moonkin_form"};

/// Seconds of a full glow fade in or out.
inline constexpr float glow_fade_seconds = 0.6f;
/// The share of the way to the look's size closed per second.
inline constexpr float scale_rate = 6.0f;

/// The three forms' looks from the built-in content pack and `visuals_text` read against it;
/// an empty list when either cannot be built (nothing is logged).
[[nodiscard]] std::vector<Look> build_form_looks(std::string_view visuals_text);

/// Update: G steps `FormLook::shown`; the first run builds the looks from the built-in texts;
/// every roster hero's tint, body glow and size move toward the look in force.
void apply_form_looks(
    ecs::Res<input::InputState> input, ecs::Res<ecs::Time> time, ecs::ResMut<FormLook> form_look,
    ecs::Query<ecs::Entity, transform::Transform&, wc3::BodyGlow*, const wc3::Tint*,
               ecs::With<Displayed>>
        heroes,
    ecs::Commands cmds);

}  // namespace vornhall::viewer
