/*
 * Each run first ages, fades and places the rings already in the world, then spawns one if the
 * found target has no ring still in the shown state. A ring's state lives in its `TargetCircle`;
 * the steps edit a copy and hand it to `store_circle`, so that a steady ring marks no change. A
 * ring draws with its own copy of the hostile or friendly material, because its opacity moves
 * while another ring may be fading beside it. `free_ring_material` takes that copy out of the
 * store when the component goes.
 */
#include "client/play/scene/target_circle.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/render_plugin.hpp"

#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "content/pack/lookups.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

/// Seconds a ring takes to grow in, and to fade out.
constexpr float ring_fade = 0.12f;
/// Rate of the ring's turn toward the floor's slope, per second.
constexpr float tilt_rate = 14.0f;
/// A ring's side at rest for a unit of the dummy's radius.
constexpr float ring_per_diameter = 2.9f;
/// A new ring starts this much larger than at rest.
constexpr float ring_pop = 1.25f;
/// A ring's height above the floor, metres.
constexpr float ring_lift = 0.05f;

/// The session facts a ring needs.
struct Sides {
    const protocol::RosterEntry* local = nullptr;
    const protocol::RosterEntry* target = nullptr;
};

void animate_ring(Entity ring, Mut<TargetCircle>& circle, Mut<transform::Transform>& placed,
                  std::optional<std::uint16_t> found, float delta, render::RenderWorld* stores,
                  Commands& cmds);
void place_ring(TargetCircle& circle, transform::Transform& at, const transform::Transform& unit,
                const ZizorUnit& shown, const content::ZizorGeometry* floors, float k);
std::optional<Sides> sides_of(const online::NetState& net, std::uint16_t target);
const protocol::RosterEntry* find_entry(const std::vector<protocol::RosterEntry>& roster,
                                        std::uint16_t unit);
void spawn_ring(Commands& cmds, const RingLook& look, const Sides& sides,
                const content::Pack& pack, std::uint16_t target,
                render::AssetStore<render::StandardMaterial>* materials);
glm::quat turn_toward(glm::quat from, glm::quat to, float k);
glm::quat rotation_from_up(glm::vec3 up);
void store_circle(Mut<TargetCircle>& circle, const TargetCircle& next);

}  // namespace

RingLook make_ring_look(render::RenderWorld& stores) {
    return ring_assets(stores.images, stores.meshes, stores.materials);
}

float ring_base_scale(const content::Pack& pack, const protocol::RosterEntry& entry) {
    if (entry.class_id) {
        if (const content::ClassEntry* hero = content::find_class(pack, *entry.class_id)) {
            return 2.0f * hero->radius * ring_per_diameter;
        }
    }
    return ring_per_diameter;
}

void update_target_circle(NonSend<online::NetState> net, Res<Target> target, Res<Content> content,
                          CircleWorld ground, CircleMarks marks, Commands cmds) {
    const float delta = ground.time->delta_secs();
    // The share of the remaining turn made this frame, independent of the frame rate: at 60 frames
    // a second k is about 0.21, and two such steps leave the same rest as one step at 30.
    const float k = 1.0f - std::exp(-tilt_rate * delta);
    std::optional<std::uint16_t> found;
    // A target without an entity counts as no target, so its ring fades instead of waiting for it.
    if (target->unit && ground.units->units.contains(*target->unit)) {
        found = target->unit;
    }
    const content::Pack& pack = *content->pack;
    const content::ZizorGeometry* floors =
        ground.map->index < pack.maps.size() ? &pack.maps[ground.map->index] : nullptr;
    // NOTE: a headless app has no render world; its rings keep their logic and draw nothing.
    render::RenderWorld* store = ground.stores ? &ground.stores.bypass_change_detection() : nullptr;

    bool is_circled = false;
    for (auto [ring, circle, placed] : marks.rings) {
        animate_ring(ring, circle, placed, found, delta, store, cmds);
        const TargetCircle& now = circle.get();
        // A fading ring does not count even when it is on the right unit: fading is never undone,
        // so targeting the unit again spawns a fresh ring beside the old one.
        if (now.state == 0 && found && now.unit == *found) {
            is_circled = true;
        }
        if (now.state == 1 && now.fade >= ring_fade) {
            continue;
        }
        const auto unit = ground.units->units.find(now.unit);
        // With its unit's entity gone, a ring keeps its last place and tilt while it fades.
        if (unit == ground.units->units.end()) {
            continue;
        }
        auto on = marks.shown.get(unit->second);
        if (!on) {
            continue;
        }
        const auto [unit_at, unit_shown] = *on;
        TargetCircle next = circle.get();
        transform::Transform at = placed.get();
        place_ring(next, at, unit_at, unit_shown, floors, k);
        store_circle(circle, next);
        placed.set_if_neq(at);
    }

    if (!found || is_circled) {
        return;
    }
    const std::optional<Sides> sides = sides_of(*net, *found);
    if (!sides) {
        return;
    }
    // Without a store the look stays unset and the ring below gets empty handles; nothing empty is
    // kept, so the look is still made once a store is there.
    if (!*marks.look && store != nullptr) {
        *marks.look = make_ring_look(*store);
    }
    spawn_ring(cmds, marks.look->value_or(RingLook{}), *sides, pack, *found,
               store != nullptr ? &store->materials : nullptr);
}

void free_ring_material(Trigger<OnRemove<TargetCircle>> gone, Query<const TargetCircle&> rings,
                        OptResMut<render::RenderWorld> stores) {
    const Maybe<const TargetCircle&> ring = rings.get(gone.target());
    if (!ring || !stores) {
        return;
    }
    // No other ring uses this copy, so removing it affects this ring alone.
    stores.bypass_change_detection().materials.remove(ring->material);
}

namespace {

void animate_ring(Entity ring, Mut<TargetCircle>& circle, Mut<transform::Transform>& placed,
                  std::optional<std::uint16_t> found, float delta, render::RenderWorld* stores,
                  Commands& cmds) {
    TargetCircle next = circle.get();
    if ((!found || *found != next.unit) && next.state == 0) {
        next.state = 1;
    }
    next.age += delta;
    float p = 0.0f;
    if (next.state == 1) {
        next.fade += delta;
        if (next.fade >= ring_fade) {
            store_circle(circle, next);
            cmds.despawn(ring);
            return;
        }
        p = 1.0f - next.fade / ring_fade;
    } else {
        p = std::min(next.age / ring_fade, 1.0f);
    }
    // Eases out, quick at first and slow at the end. At an age of 0.06 s p is 0.5 and e 0.75, so
    // the ring stands at 1.25 - 0.25 × 0.75 = 1.0625 of its rest size with three quarters of its
    // opacity.
    const float e = 1.0f - (1.0f - p) * (1.0f - p);
    transform::Transform at = placed.get();
    const float grow = next.state == 1 ? 1.0f : ring_pop - (ring_pop - 1.0f) * e;
    at.scale = glm::vec3(grow * next.base_scale);
    const float opacity = e * next.base_opacity;
    const render::StandardMaterial* material =
        stores != nullptr ? stores->materials.get(next.material) : nullptr;
    // Asks for write access only when the alpha would move by more than 0.001, so a settled ring
    // leaves the material store untouched.
    if (material != nullptr && std::fabs(material->base_color.a - opacity) > 0.001f) {
        stores->materials.get_mut(next.material)->base_color.a = opacity;
    }
    store_circle(circle, next);
    placed.set_if_neq(at);
}

void place_ring(TargetCircle& circle, transform::Transform& at, const transform::Transform& unit,
                const ZizorUnit& shown, const content::ZizorGeometry* floors, float k) {
    const glm::vec3 ground = unit.translation - glm::vec3(0.0f, shown.lift, 0.0f);
    content::Vec2 slope{0.0f, 0.0f};
    if (floors != nullptr) {
        slope = content::floor_slope_at(*floors, content::Vec2{ground.x, -ground.z}, ground.y);
    }
    // The floor's second axis runs against world z, so the slope's y enters the normal with its
    // sign turned. A floor that rises 1 m per metre along +x, slope (1, 0), gives an up of (-0.71,
    // 0.71, 0).
    const glm::vec3 up = glm::normalize(glm::vec3(-slope.x, 1.0f, slope.y));
    const glm::quat wanted = rotation_from_up(up);
    // The first placement takes the floor's tilt at once; easing there would show the new ring
    // swinging up from its flat start.
    if (!circle.oriented) {
        at.rotation = wanted;
        circle.oriented = true;
    } else {
        at.rotation = turn_toward(at.rotation, wanted, k);
    }
    at.translation = ground + ring_lift * (at.rotation * glm::vec3(0.0f, 1.0f, 0.0f));
}

std::optional<Sides> sides_of(const online::NetState& net, std::uint16_t target) {
    if (!net.session || !net.session->match.roster) {
        return std::nullopt;
    }
    const std::optional<std::uint16_t> local = session::local_unit_id(*net.session);
    if (!local) {
        return std::nullopt;
    }
    const std::vector<protocol::RosterEntry>& roster = net.session->match.roster->units;
    Sides sides{find_entry(roster, *local), find_entry(roster, target)};
    if (sides.local == nullptr || sides.target == nullptr) {
        return std::nullopt;
    }
    return sides;
}

const protocol::RosterEntry* find_entry(const std::vector<protocol::RosterEntry>& roster,
                                        std::uint16_t unit) {
    const auto found = std::find_if(roster.begin(), roster.end(),
                                    [&](const protocol::RosterEntry& e) { return e.unit == unit; });
    return found != roster.end() ? &*found : nullptr;
}

void spawn_ring(Commands& cmds, const RingLook& look, const Sides& sides,
                const content::Pack& pack, std::uint16_t target,
                render::AssetStore<render::StandardMaterial>* materials) {
    const bool is_friend = sides.target->team == sides.local->team;
    TargetCircle circle;
    // Without a store or a shared material the ring keeps an empty handle and an opacity of 1, and
    // still runs its timing.
    const render::StandardMaterial* shared =
        materials != nullptr ? materials->get(is_friend ? look.friendly : look.hostile) : nullptr;
    if (shared != nullptr) {
        render::StandardMaterial copy = *shared;
        circle.base_opacity = copy.base_color.a;
        circle.material = materials->add(std::move(copy));
    }
    circle.base_scale = ring_base_scale(pack, *sides.target);
    circle.unit = target;
    transform::Transform at;
    at.scale = glm::vec3(ring_pop * circle.base_scale);
    cmds.spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{"target circle"}, circle,
               render::Mesh3d{look.mesh}, render::MeshMaterial3d{circle.material}, at,
               render::NotShadowCaster{}, render::NotShadowReceiver{});
}

glm::quat turn_toward(glm::quat from, glm::quat to, float k) {
    float d = glm::dot(from, to);
    // A quaternion and its negative are the same rotation; flipping one keeps the turn on the
    // shorter way round.
    if (d < 0.0f) {
        to = -to;
        d = -d;
    }
    // For nearly equal rotations the sine that a spherical blend divides by goes to zero, so these
    // are blended straight and brought back to unit length.
    if (d > 0.9999999f) {
        return glm::normalize(from + (to - from) * k);
    }
    return glm::slerp(from, to, k);
}

/// The shortest rotation taking +Y to `up` (a unit vector with a positive y).
glm::quat rotation_from_up(glm::vec3 up) {
    // The half-way quaternion: 1 plus the cosine of the angle as w and the cross product as the
    // axis, scaled to unit length. A flat floor gives (2, 0, 0, 0), which becomes the identity; an
    // `up` of exactly -Y would leave nothing to normalize.
    const glm::vec3 axis = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), up);
    return glm::normalize(glm::quat(1.0f + up.y, axis.x, axis.y, axis.z));
}

// `aged` equals `next` exactly when nothing but the age differs. Until 0.12 s the age still drives
// the growth, so it is stored as a marked change; after that it is written silently.
void store_circle(Mut<TargetCircle>& circle, const TargetCircle& next) {
    TargetCircle aged = circle.get();
    aged.age = next.age;
    // NOTE: a ring at rest changes only its age, which nothing else reads; it is kept without
    // marking a change, so a steady ring writes nothing.
    if (aged == next && circle.get().age >= ring_fade) {
        circle.bypass_change_detection().age = next.age;
        return;
    }
    if (circle.get() != next) {
        *circle = next;
    }
}

}  // namespace

}  // namespace vornhall::play
