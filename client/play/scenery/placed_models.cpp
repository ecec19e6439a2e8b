/*
 * Turns one placement into entities: a lamp with an optional flame when it carries a light, and
 * then the model itself. Arena points with a height become world points here, and angles change
 * from degrees to radians. `spawn_placement` runs first, because `spawn_town_npc` takes the model
 * entity it returns, adds the townsperson components and removes the sequence request put there.
 * Lamp, flame and model are separate entities, each passed to `mark_piece` with the same purpose.
 */
#include "client/play/scenery/placed_models.hpp"

#include <cmath>
#include <string>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "engine/ecs/hierarchy.hpp"
#include "engine/render/light.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/scenery/markers.hpp"
#include "client/play/shared/town_npc.hpp"
#include "client/play/unit_motion/npc_motion.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/model/spawn.hpp"
#include "content/scenery/patrol.hpp"
#include "content/scenery/texture_size.hpp"

namespace vornhall::play::scenery {

using namespace vornhall::ecs;
using content::scenery::Placement;

namespace {

constexpr float radians_per_degree = 0.017453292f;

// Arena y runs along world −Z: the point (3, 5) at height 2 becomes (3, 2, −5).
[[nodiscard]] glm::vec3 world_point(content::Vec2 p, float height) noexcept {
    return {p.x, height, -p.y};
}

[[nodiscard]] transform::Transform at_point(glm::vec3 p) noexcept {
    return transform::Transform::from_xyz(p.x, p.y, p.z);
}

/// An animation in its initial state with the repeat flag as asked.
[[nodiscard]] wc3::Wc3Animation repeating_animation(bool repeats) noexcept {
    wc3::Wc3Animation animation;
    animation.repeat = repeats;
    return animation;
}

}  // namespace

// The colour is compared as given, before any sRGB conversion, and the test is strict: (1.0, 0.6,
// 0.2) passes since 1.0 > 0.35, while white fails since 1.0 < 1.15.
bool is_fire_color(const content::Color& color) noexcept { return color.r > color.b + 0.15f; }

// Depends on the position alone, so a lamp gets the same phase, from 0 to 100, in every build,
// while lamps at different places usually differ.
float lamp_phase(float x, float z) noexcept {
    return std::fabs(std::sin(78.233f * z + 12.9898f * x)) * 100.0f;
}

Entity spawn_placement(Commands& cmds, const Placement& placed, glm::vec4 team_color,
                       bool repeats, PiecePurpose purpose) {
    const glm::vec3 base = world_point(placed.position, placed.elevation);
    if (placed.light) {
        const content::scenery::Light& light = *placed.light;
        // The light stands straight above the model's foot, so `base` and `at` share x and z and
        // either would give the same phase.
        const glm::vec3 at = world_point(placed.position, placed.elevation + light.height);
        render::PointLight point;
        point.color = glm::vec3(render::srgb_color(light.color.r, light.color.g, light.color.b));
        point.intensity = light.intensity;
        point.range = light.range;
        const Entity lamp =
            cmds.spawn(Name{placed.model + " light"}, point, at_point(at),
                       Lamp{.intensity = light.intensity,
                            .position = at,
                            .phase = lamp_phase(base.x, base.z),
                            .flame = is_fire_color(light.color)})
                .id();
        mark_piece(purpose, lamp, cmds);
        if (light.flame) {
            transform::Transform flame_at = at_point(at);
            // The light's flame value is the fire model's uniform scale; the placement's own scale
            // does not reach it.
            flame_at.scale = glm::vec3(*light.flame);
            const Entity flame =
                cmds.spawn(Name{"flame"}, wc3::Wc3Model{.path = std::string(flame_model_path)},
                           repeating_animation(true), wc3::PlaySequence{"stand"}, flame_at)
                    .id();
            mark_piece(purpose, flame, cmds);
        }
    }
    transform::Transform placed_at = at_point(base);
    const float angle = placed.facing_degrees * radians_per_degree;
    // glm takes w first, then the half angle's sine on the y axis. A facing of 90° gives (0.707,
    // 0, 0.707, 0), which turns +X to −Z, the arena's +y, so facings run counter-clockwise on the
    // arena.
    placed_at.rotation = glm::quat(std::cos(angle / 2.0f), 0.0f, std::sin(angle / 2.0f), 0.0f);
    placed_at.scale = glm::vec3(placed.scale);
    // The size itself is carried by the transform, which is why the model's own scale below stays
    // 1. Only models that keep their texture size are told the placement's scale here.
    const float texture_scale =
        content::scenery::keeps_texture_size(placed.model) ? placed.scale : 1.0f;
    const Entity model =
        cmds.spawn(
                Name{placed.model},
                wc3::Wc3Model{.path = placed.model, .scale = 1.0f, .texture_scale = texture_scale},
                wc3::ShadowIfLarger{1.0f}, wc3::TeamColor{team_color}, repeating_animation(repeats),
                wc3::PlaySequence{"stand"}, placed_at)
            .id();
    mark_piece(purpose, model, cmds);
    return model;
}

void spawn_town_npc(Commands& cmds, Entity model, const Placement& placed, PiecePurpose purpose) {
    // Leaving here keeps the model exactly as `spawn_placement` made it, "stand" request included.
    if (!placed.npc || purpose != PiecePurpose::Match ||
        placed.npc->role == content::scenery::NpcRole::Download) {
        return;
    }
    const content::scenery::Npc& npc = *placed.npc;
    std::optional<content::scenery::PatrolPlan> plan;
    if (npc.walk) {
        // The seed comes from the name and the position, so the same NPC at the same place starts
        // from the same seed in each build.
        content::scenery::PatrolPlan laid = content::scenery::build_patrol_plan(
            placed.position, placed.facing_degrees, *npc.walk,
            content::scenery::patrol_seed(npc.name, placed.position));
        // A walk whose loop takes no time is dropped, leaving `patrol` empty just as for an NPC
        // without a walk.
        if (laid.loop_seconds > 0.0) {
            plan = std::move(laid);
        }
    }
    // An explicit setting wins, even when it is false; otherwise the model's path decides, and it
    // must contain "/units/" with both slashes.
    const bool turns = npc.turns.value_or(placed.model.find("/units/") != std::string::npos);
    // Home stays in arena coordinates, with y not negated as it is in `world_point`.
    const glm::vec2 home(placed.position.x, placed.position.y);
    const float facing = placed.facing_degrees * radians_per_degree;
    // Current position, height and facing start equal to their home values, so the NPC begins
    // where its model was placed.
    NpcMotion motion;
    motion.patrol = std::move(plan);
    motion.idle = npc.idle;
    motion.talk = npc.talk;
    motion.home = home;
    motion.position = home;
    motion.home_facing = facing;
    motion.home_height = placed.elevation;
    motion.scale = placed.scale;
    motion.height = placed.elevation;
    motion.facing = facing;
    motion.turns = turns;
    cmds.entity(model)
        .insert(
            TownNpc{
                .npc = npc, .point = home, .elevation = placed.elevation, .scale = placed.scale},
            std::move(motion))
        .remove<wc3::PlaySequence>();
}

}  // namespace vornhall::play::scenery
