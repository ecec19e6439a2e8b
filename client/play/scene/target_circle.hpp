#pragma once
// The player's target stands in a glowing ring on the ground: red for an enemy, green for a
// friend. A ring pops in slightly larger and settles in 0.12 s, fades out in 0.12 s when the
// target changes or goes, follows its unit on the floor under it however high the unit is,
// and tilts with the floor's slope. Changing the target fades the old ring while the new one
// grows in. Spectators, who have no unit of their own, get no ring.

#include <cstdint>
#include <optional>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/shared/ring_look.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/play/shared/shared.hpp"
#include "protocol/records.hpp"

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online

namespace vornhall::play {

/// A ring under a targeted unit (component); the occlusion finds the ring by it.
struct TargetCircle {
    /// 0 shown, 1 fading out.
    std::uint32_t state = 0;
    /// Seconds since the fade began.
    float fade = 0.0f;
    /// The ring's own material (a copy made for this ring).
    render::Handle<render::StandardMaterial> material;
    /// The ring's side at rest, metres.
    float base_scale = 1.0f;
    /// Seconds since the ring was spawned.
    float age = 0.0f;
    /// The material's base colour alpha when the ring was made.
    float base_opacity = 1.0f;
    /// The server unit id it circles.
    std::uint16_t unit = 0;
    /// The ring has been turned to the floor once.
    bool oriented = false;
    bool operator==(const TargetCircle&) const = default;
};

/// The target circle's look: the ring image and square, and the hostile and friendly
/// materials that each ring copies.
using RingLook = RingAssets;

/// Builds the ring look into the render stores.
[[nodiscard]] RingLook make_ring_look(render::RenderWorld& stores);

/// A ring's side at rest: 2 × radius × 2.9 for a hero of the content's class (2.9 at the
/// dummy's radius of 0.5), 2.9 for every other unit.
[[nodiscard]] float ring_base_scale(const content::Pack& pack, const protocol::RosterEntry& entry);

/// The units, the render stores, the map and the clock the circle is placed by.
struct CircleWorld : ecs::ParamGroup {
    ecs::Res<UnitEntities> units;
    ecs::OptResMut<render::RenderWorld> stores;
    ecs::Res<MatchMap> map;
    ecs::Res<ecs::Time> time;
};

/// The units shown, the rings and their look.
struct CircleMarks : ecs::ParamGroup {
    ecs::Query<const transform::Transform&, const ZizorUnit&, ecs::Without<TargetCircle>> shown;
    ecs::Query<ecs::Entity, TargetCircle&, transform::Transform&> rings;
    ecs::Local<std::optional<RingLook>> look;
};

/// `SceneSet::TargetCircle`: fades, grows, places and despawns the rings and spawns one under
/// a newly found target. The ring look is made on first need and kept for the whole run.
void update_target_circle(ecs::NonSend<online::NetState> net, ecs::Res<Target> target,
                          ecs::Res<Content> content, CircleWorld ground, CircleMarks marks,
                          ecs::Commands cmds);

/// When a ring goes (faded out, or with the world), its own material leaves the render world.
void free_ring_material(ecs::Trigger<ecs::OnRemove<TargetCircle>> gone,
                        ecs::Query<const TargetCircle&> rings,
                        ecs::OptResMut<render::RenderWorld> stores);

}  // namespace vornhall::play
