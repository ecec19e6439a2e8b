#pragma once
// Placed models of the scenery: a doodad or unit model standing at a placement, with its
// point light (and the lamp record the town's day and night drive) and, when the light asks
// for it, a burning-fire model at the light; and a town NPC made of such a model.
//
//     const ecs::Entity model = spawn_placement(cmds, placed, team_color, true, purpose);
//     cmds.entity(model).insert(BlocksCamera{});
//     spawn_town_npc(cmds, model, placed, purpose);

#include <cstdint>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/ecs/commands.hpp"

#include "client/play/scenery/piece_context.hpp"
#include "content/scenery/placement.hpp"

namespace vornhall::play::scenery {

/// The burning-fire model shown at a light that asks for a flame.
inline constexpr std::string_view flame_model_path =
    "war3.w3mod/doodads/cinematic/townburningfireemitter/townburningfireemitter.mdx";

/// Whether a light of this colour is a fire: red above blue + 0.15.
[[nodiscard]] bool is_fire_color(const content::Color& color) noexcept;

/// A lamp's flicker phase at world (x, z): |sin(78.233 z + 12.9898 x)| × 100.
[[nodiscard]] float lamp_phase(float x, float z) noexcept;

/// Spawns the placement's light and flame (when it has them) and its model, each marked for
/// `purpose`, and gives the model's entity. `repeats` sets the animation's repeat flag (props,
/// obstacle and floor models) or leaves it clear (gates, ready buttons). `team_color` is
/// linear RGBA.
ecs::Entity spawn_placement(ecs::Commands& cmds, const content::scenery::Placement& placed,
                            glm::vec4 team_color, bool repeats, PiecePurpose purpose);

/// Makes the model `model` of `placed` a town NPC (`TownNpc` and `NpcMotion`, its "stand"
/// request dropped) when the placement carries an NPC, the build is for the world and the NPC
/// is not the desktop app's download. Otherwise nothing.
void spawn_town_npc(ecs::Commands& cmds, ecs::Entity model,
                    const content::scenery::Placement& placed, PiecePurpose purpose);

}  // namespace vornhall::play::scenery
