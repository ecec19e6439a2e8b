/*
 * Turns the cursor into a ground spell's aim point and moves a dead player's ghost, both against
 * the arena shapes held by the session. For the aim, one cursor ray is marched twice, with and
 * without decks; one of the two points is chosen by height and nearby units, then measured for
 * range and sight, shown by the reticle and, on a click, written to the player's intent. World
 * points have y up, while the arena plane uses x and minus z with the height apart, so every
 * crossing between the two flips a sign. Shared resources are mostly compared before they are
 * written, so that change detection reports real changes.
 */
#include "client/play/input/ground_aim.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include <glm/geometric.hpp>

#include "engine/input/input_state.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"

#include "client/play/shared/clock.hpp"
#include "client/play/death/death.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/input_links.hpp"
#include "client/play/input/pointer.hpp"
#include "client/play/shared/snapshot_reading.hpp"
#include "client/play/shared/kit.hpp"
#include "client/play/plates/plates.hpp"
#include "client/play/death/local_walker.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/play/shared/shared.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "content/pack/pack.hpp"
#include "protocol/snapshot.hpp"
#include "session/session.hpp"
#include "session/snapshots.hpp"
#include "sim/geometry.hpp"

namespace vornhall::play {

using namespace ecs;
using namespace detail;

namespace {

/// Metres between the points of the march along the cursor ray.
constexpr float march_step = 0.25f;
/// Most points of the march.
constexpr std::uint32_t most_march_points = 4096;
/// Bisections refining the first point found inside a floor.
constexpr int bisections = 5;
/// Height difference from which the two floor points are told apart by the units near them.
constexpr float candidate_gap = 2.0f;
/// Height above the feet of the sight line's ends.
constexpr float sight_height = 1.5f;
/// The reticle's lift above the floor.
constexpr float reticle_lift = 0.05f;

// Drops the height and flips z: the world point (3, 1, -4) lies at (3, 4) in the arena plane.
sim::Vec2 plane_of(glm::vec3 p) { return sim::Vec2{p.x, -p.z}; }

/// The floor top containing a world point (its arena plane position and height).
std::optional<float> floor_at(const sim::ZizorShapes& shapes, glm::vec3 p, bool ignore_decks) {
    // The height goes last here: the world point (3, 1, -4) is asked for as (3, 4, 1).
    return sim::floor_top_containing(shapes, sim::Vec3{p.x, -p.z, p.y}, ignore_decks);
}

/// A shape's bounds in the arena plane.
struct Bounds {
    sim::Vec2 low;
    sim::Vec2 high;
};

// The box only serves to sort floors out early, so it may be larger than the shape but never
// smaller. A circle gives a square around its centre, a polygon the extremes of its points.
Bounds bounds_of(const sim::CollisionShape& shape) {
    if (const auto* circle = std::get_if<sim::CollisionCircle>(&shape)) {
        const float r = circle->radius;
        return Bounds{{circle->center.x - r, circle->center.y - r},
                      {circle->center.x + r, circle->center.y + r}};
    }
    const auto& polygon = std::get<sim::CollisionPolygon>(shape);
    constexpr float far = std::numeric_limits<float>::infinity();
    // The box starts inside out, so the first point sets both corners: (1, 2) and then (4, 0) end
    // as low (1, 0) and high (4, 2).
    Bounds bounds{{far, far}, {-far, -far}};
    for (const sim::Vec2& p : polygon.points) {
        bounds.low = {std::min(bounds.low.x, p.x), std::min(bounds.low.y, p.y)};
        bounds.high = {std::max(bounds.high.x, p.x), std::max(bounds.high.y, p.y)};
    }
    return bounds;
}

/// Whether the plane segment from `a` to `b` meets the box (slab test), with a margin.
bool segment_meets(sim::Vec2 a, sim::Vec2 b, Bounds box) {
    // One centimetre on each side, so that rounding does not lose a floor whose edge the segment
    // just touches.
    constexpr float margin = 0.01f;
    float t0 = 0.0f;
    float t1 = 1.0f;
    const float from[2] = {a.x, a.y};
    const float way[2] = {b.x - a.x, b.y - a.y};
    const float low[2] = {box.low.x - margin, box.low.y - margin};
    const float high[2] = {box.high.x + margin, box.high.y + margin};
    for (int axis = 0; axis < 2; ++axis) {
        // Without movement on this axis the divisions below would be by zero; the segment is
        // either between the two edges for its whole length or never.
        if (way[axis] == 0.0f) {
            if (from[axis] < low[axis] || from[axis] > high[axis]) {
                return false;
            }
            continue;
        }
        float enter = (low[axis] - from[axis]) / way[axis];
        float leave = (high[axis] - from[axis]) / way[axis];
        // Moving toward lower values crosses the high edge first. From 5 with a way of -10 and a
        // box from 0 to 2, margin aside, the low edge gives 0.5 and the high edge 0.3; swapped,
        // the segment is inside from 0.3 to 0.5.
        if (enter > leave) {
            std::swap(enter, leave);
        }
        // Keeps the part of the segment that is inside on both axes so far; once it is empty the
        // box is missed, even if each axis alone is crossed.
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
        if (t0 > t1) {
            return false;
        }
    }
    return true;
}

/// The floors whose outline the ray's way over the plane, from its origin to `end`, can
/// cross; the march tests only these (a floor beside the way never contains a point of it).
sim::ZizorShapes floors_along(const sim::ZizorShapes& shapes, glm::vec3 origin, glm::vec3 end) {
    // Only `floors` is filled, with copies in their original order; the result serves floor
    // lookups and not sight tests.
    sim::ZizorShapes along;
    const sim::Vec2 a = plane_of(origin);
    const sim::Vec2 b = plane_of(end);
    for (const sim::FloorShape& floor : shapes.floors) {
        if (segment_meets(a, b, bounds_of(floor.shape))) {
            along.floors.push_back(floor);
        }
    }
    return along;
}

void hide(Mut<transform::Visibility>& visibility) {
    // Read first and written only on a difference, so a reticle that stays hidden is not marked as
    // changed each frame.
    if (visibility.get().mode != transform::Visibility::Mode::Hidden) {
        visibility->mode = transform::Visibility::Mode::Hidden;
    }
}

/// Whether the gates count as open for the sight test: without a snapshot they do.
bool gates_open(const protocol::Snapshot* latest) {
    if (latest == nullptr) {
        return true;
    }
    const protocol::Gates gates = protocol::gates_of(latest->phase);
    // Either the phase already has the gates open, or the snapshot's tick has reached their
    // opening tick.
    return gates.is_open || latest->tick >= gates.opens_at;
}

}  // namespace

std::optional<glm::vec3> cursor_zizor_point(const render::Ray& ray,
                                            const sim::ZizorShapes& shapes, bool ignore_decks) {
    // With a unit direction, the distances along the ray below are metres.
    const glm::vec3 direction = glm::normalize(ray.direction);
    // The negated comparison also turns away a NaN, which normalising a zero direction gives.
    if (!(std::fabs(direction.y) >= 0.0001f)) {
        return std::nullopt;
    }
    // Solves for height 0: from 10 m up with a direction y of -0.5, the ground is 20 m along the
    // ray. A result of zero or less means that the plane is not ahead.
    const float t = -ray.origin.y / direction.y;
    if (!(t > 0.0f)) {
        return std::nullopt;
    }
    const glm::vec3 ground = ray.origin + t * direction;
    if (shapes.floors.empty()) {
        return ground;
    }
    const float d = glm::length(ground - ray.origin);
    const auto at = [&](float s) { return ray.origin + s * direction; };
    // Four points per metre, rounded up so that the last one reaches the ground or passes it: 10.1
    // m gives 41 points, the last at 10.25 m. The cap ends the march at 1024 m and is applied
    // before the cast, so the number fits the integer.
    const auto n = static_cast<std::uint32_t>(
        std::min(std::ceil(4.0f * d), static_cast<float>(most_march_points)));
    // The outlines are tested up to the last march point, not just to the ground hit, so a floor
    // met in the overrun is still among the candidates.
    const sim::ZizorShapes candidates =
        floors_along(shapes, ray.origin, at(static_cast<float>(n) * march_step));
    // `lo` is the last distance not found inside a floor and `hi` the first one found inside; the
    // bisection closes in on the edge between them.
    float lo = 0.0f;
    float hi = 0.0f;
    std::optional<float> top;
    for (std::uint32_t i = 1; i <= n && !top; ++i) {
        const float s = static_cast<float>(i) * march_step;
        top = floor_at(candidates, at(s), ignore_decks);
        if (top) {
            // The last step can overrun the ground hit, so its distance is cut back: a floor found
            // at 10.25 m with the ground at 10.1 m gives 10.1.
            hi = std::min(s, d);
            lo = s - march_step;
        }
    }
    if (!top) {
        return std::nullopt;
    }
    // NOTE: the height is the top found at `hi`, which always lies inside a floor; a last
    // bisection point that missed must not drop the point to the ground.
    for (int i = 0; i < bisections; ++i) {
        // Each round halves the 0.25 m step, so five leave less than 0.01 m between the two ends.
        const float mid = (lo + hi) * 0.5f;
        if (const std::optional<float> found = floor_at(candidates, at(mid), ignore_decks)) {
            hi = mid;
            top = found;
        } else {
            lo = mid;
        }
    }
    // The ray gives the place in the plane and the floor gives the height, so the result can lie
    // slightly off the ray.
    glm::vec3 point = at(hi);
    point.y = *top;
    return point;
}

std::optional<float> nearest_unit_near_point(std::span<const protocol::UnitState> units,
                                             std::optional<std::uint16_t> excluded, float height,
                                             sim::Vec2 point) {
    std::optional<float> nearest;
    for (const protocol::UnitState& unit : units) {
        // Without an `excluded` id the comparison is false for every unit, so only the dead are
        // skipped.
        if (unit.id == excluded || unit.health == 0) {
            continue;
        }
        if (!(std::fabs(height_of(unit) - height) < 2.0f)) {
            continue;
        }
        const sim::Vec2 at = position_of(unit);
        const float distance = std::hypot(at.x - point.x, at.y - point.y);
        // Exactly 5 m still counts, while a height difference of exactly 2 m does not. On a tie
        // the earlier unit stays, which leaves the returned distance the same.
        if (distance <= 5.0f && (!nearest || distance < *nearest)) {
            nearest = distance;
        }
    }
    return nearest;
}

glm::vec3 choose_aim_point(glm::vec3 with_decks, glm::vec3 without_decks, bool is_under_deck,
                           std::span<const protocol::UnitState> units,
                           std::optional<std::uint16_t> local) {
    const glm::vec3 preferred = is_under_deck ? without_decks : with_decks;
    const glm::vec3 second = is_under_deck ? with_decks : without_decks;
    // Two points this close in height are treated as the same storey, and the units are not asked.
    if (std::fabs(preferred.y - second.y) < candidate_gap) {
        return preferred;
    }
    // The local unit is left out, since the hero's own place would otherwise pull the aim to the
    // storey the hero stands on.
    const std::optional<float> near_preferred =
        nearest_unit_near_point(units, local, preferred.y, plane_of(preferred));
    const std::optional<float> near_second =
        nearest_unit_near_point(units, local, second.y, plane_of(second));
    // The second point needs a strictly nearer unit. With a unit 3 m from it and none near the
    // preferred one it wins; with both at 2 m the preferred one stays.
    if (near_second && (!near_preferred || *near_preferred > *near_second)) {
        return second;
    }
    return preferred;
}

std::optional<float> reticle_radius(const content::Pack& pack, const content::SpellEntry& spell) {
    // The order of the effects decides, as the first usable radius is returned. A trap or area
    // index beyond the pack's list is passed over and the search goes on.
    for (const content::Effect& effect : spell.effects) {
        if (effect.to.kind == content::EffectTargetKind::Ground) {
            if (const auto* trap = std::get_if<content::checked_effect::Trap>(&effect.kind);
                trap != nullptr && trap->trap < pack.traps.size()) {
                return pack.traps[trap->trap].radius;
            }
            if (const auto* area = std::get_if<content::checked_effect::Area>(&effect.kind);
                area != nullptr && area->area < pack.areas.size()) {
                return pack.areas[area->area].radius;
            }
        }
        if (effect.to.kind == content::EffectTargetKind::EnemiesNearSpot) {
            return effect.to.radius;
        }
    }
    return std::nullopt;
}

void aim_at_ground(NonSend<online::NetState> net, AimPointer pointer, Res<Content> content,
                   Res<Kit> kit, OptRes<UnderDeck> under_deck, AimOrders orders,
                   Query<transform::Transform&, transform::Visibility&,
                         const render::MeshMaterial3d*, With<Reticle>>
                       reticles,
                   OptResMut<render::RenderWorld> stores) {
    // Cleared ahead of every early return, so the flag cannot outlast the frame after it was set,
    // even when the session or the reticle is gone.
    if (orders.aiming.get().ended) {
        orders.aiming->ended = false;
    }
    auto found = reticles.get_single();
    if (!found) {
        return;
    }
    auto [placed, visibility, material] = *found;
    const session::GameSession* session = net->session ? &*net->session : nullptr;
    if (session == nullptr || !orders.aiming.get().active) {
        hide(visibility);
        return;
    }
    // The plate press is taken out of the resource here, so it counts for one frame only. While no
    // spell is aimed the function has already returned and the press is left untouched.
    std::optional<ui::PointerButton> plate_button;
    if (orders.plate && orders.plate.get().button) {
        plate_button = orders.plate.get().button;
        orders.plate->button.reset();
    }
    // Asked before the aim point is worked out, so the aim can be given up with the cursor outside
    // the window or over no floor.
    const bool is_cancelled =
        pointer.input->keys.just_pressed(input::KeyCode::Escape) ||
        pointer.input->mouse_buttons.just_pressed(input::mouse_buttons::right) ||
        plate_button == ui::PointerButton::Secondary;
    if (is_cancelled) {
        orders.aiming->active = false;
        orders.aiming->ended = true;
        hide(visibility);
        return;
    }

    std::optional<glm::vec3> with_decks;
    std::optional<glm::vec3> without_decks;
    const ui::UiSurface shown_surface = pointer.surface ? pointer.surface.get() : ui::UiSurface{};
    if (const std::optional<ScreenCursor> cursor = screen_cursor(*pointer.input, shown_surface)) {
        if (auto camera = pointer.cameras.get_single()) {
            const auto [camera_at, lens] = *camera;
            if (const auto ray = cursor_ray(lens, camera_at.to_matrix(), *cursor)) {
                // The same ray gives both candidates: one stops at the first floor of any kind,
                // the other passes through decks to what lies below.
                with_decks = cursor_zizor_point(*ray, session->shapes, false);
                without_decks = cursor_zizor_point(*ray, session->shapes, true);
            }
        }
    }
    // A missing point only hides the reticle; the aim stays active and the ring returns once the
    // cursor is over a floor again.
    if (!with_decks || !without_decks) {
        hide(visibility);
        return;
    }
    const protocol::Snapshot* latest = session::newest_snapshot(*session);
    const std::span<const protocol::UnitState> units =
        latest != nullptr ? std::span<const protocol::UnitState>(latest->units)
                          : std::span<const protocol::UnitState>{};
    // One moment serves the hero's state, the refusal line and the global cooldown, so they agree
    // within the frame.
    const net::Clock::time_point now = clock_now(*net);
    const auto local = session::local_unit_state(*session, now);
    const std::optional<std::uint16_t> local_id =
        local ? std::optional(local->second) : std::nullopt;
    const glm::vec3 point = choose_aim_point(*with_decks, *without_decks,
                                             under_deck && under_deck->under, units, local_id);

    // The aimed spell is an index into the loadout, so it is checked against the list before it is
    // used.
    if (!kit->loadout || orders.aiming.get().spell >= kit->loadout->spells.size() ||
        !content->pack) {
        return;
    }
    const content::SpellEntry& spell = kit->loadout->spells[orders.aiming.get().spell];
    if (spell.target != content::Targeting::Ground) {
        hide(visibility);
        return;
    }
    const std::optional<float> radius = reticle_radius(*content->pack, spell);
    if (!local || !radius) {
        hide(visibility);
        return;
    }
    const session::DisplayState& me = local->first;
    // The distance is taken in three dimensions: a point 3 m away in the plane and 4 m higher is 5
    // m off.
    const float distance = glm::length(glm::vec3(me.position.x - point.x,
                                                 me.position.y - (-point.z), me.height - point.y));
    bool is_in_range = spell.min_range <= distance && distance <= spell.range;
    // A blocked sight line is treated like a point out of range: the ring turns red and a click is
    // refused. The test is only run when the distance already fits.
    if (is_in_range && spell.line_of_sight) {
        const sim::Vec3 from{me.position.x, me.position.y, me.height + sight_height};
        const sim::Vec3 to{point.x, -point.z, point.y + sight_height};
        is_in_range = sim::line_of_sight_clear(session->shapes, from, to, gates_open(latest));
    }

    transform::Transform at = placed.get();
    at.translation = point + glm::vec3(0.0f, reticle_lift, 0.0f);
    // The ring spans only a share of the mesh, so the mesh is made larger than the spell: a radius
    // of 4.4 gives 8.8 / 0.88 = 10.
    at.scale = glm::vec3(2.0f * *radius / reticle_ring_share);
    placed.set_if_neq(at);
    if (visibility.get().mode != transform::Visibility::Mode::Inherited) {
        visibility->mode = transform::Visibility::Mode::Inherited;
    }
    // The tint is written only when it differs, and past the change detection of the whole render
    // world, so a new ring colour does not mark that resource as changed.
    if (stores && material != nullptr) {
        const glm::vec4 colour = is_in_range ? reticle_in_range : reticle_out_of_range;
        const render::StandardMaterial* shown = stores.get().materials.get(material->material);
        if (shown != nullptr && shown->base_color != colour) {
            stores.bypass_change_detection().materials.get_mut(material->material)->base_color =
                colour;
        }
    }

    const bool is_left_pressed =
        pointer.input->mouse_buttons.just_pressed(input::mouse_buttons::left);
    // A nameplate is part of the interface but must not block the aim, so over the interface a
    // left click counts only together with a plate press from this frame. Clicks on other
    // interface parts never confirm.
    const bool is_confirmed = pointer_over_interface(pointer.hover ? &pointer.hover.get() : nullptr)
                                  ? plate_button.has_value() && is_left_pressed
                                  : is_left_pressed;
    if (!is_confirmed) {
        return;
    }
    // Set for a refused click as well, whereas `active` is cleared only after a cast is written; a
    // refusal therefore leaves the spell aimed for another try.
    orders.aiming->ended = true;
    if (!is_in_range) {
        // Only the lower limit gives "too close". With a minimum of 8 m a point at 5 m does; a
        // point too far away or out of sight gives the other refusal.
        const LocalRefusal code =
            distance < spell.min_range ? LocalRefusal::TooClose : LocalRefusal::OutOfRange;
        orders.feedback->push(local_refusal_text(code), now);
        return;
    }
    const std::optional<sim::QuantizedPosition> quantized =
        sim::quantize_position(sim::Vec3{point.x, -point.z, point.y});
    // A point that cannot be quantised sends nothing and starts no cooldown.
    if (!quantized) {
        return;
    }
    orders.intent->action =
        protocol::action::CastAt{orders.aiming.get().spell, quantized->x, quantized->y,
                                 static_cast<std::uint16_t>(quantized->z)};
    // The cooldown starts at the click, without waiting for the server's answer.
    if (spell.triggers_gcd) {
        orders.feedback->global_cooldown_at = now;
    }
    orders.aiming->active = false;
    hide(visibility);
}

void walk_as_ghost(NonSend<online::NetState> net, Res<RealTime> real,
                   OptResMut<Spectating> spectating, ResMut<online::PlayerIntent> intent) {
    if (!spectating || !spectating.get().died_at) {
        return;
    }
    // Kept before the intent is emptied below, because the ghost still walks by these keys.
    const sim::Vec2 movement = intent.get().move;
    if (intent.get().aim || intent.get().move != sim::Vec2{} || intent.get().jump) {
        intent->aim.reset();
        intent->move = sim::Vec2{};
        intent->jump = false;
    }
    // A movement ends the watching even during the delay after the death. Without one, a watching
    // player's ghost stays put, while a ghost that watches nobody is still stepped with zero
    // movement.
    const bool is_moving = movement != sim::Vec2{};
    if (is_moving) {
        if (spectating.get().watched) {
            spectating->watched.reset();
        }
    } else if (spectating.get().watched) {
        return;
    }
    // Measured on the real clock: with a death at 100.0 s the walker is first stepped at 101.5 s.
    const double since = real->elapsed_secs() - static_cast<double>(*spectating.get().died_at);
    if (since < ghost_walk_delay || !net->session || !spectating.get().walker) {
        return;
    }
    // The step is made on a copy, and only a walker that really changed is stored, so a resting
    // ghost does not mark `Spectating` as changed.
    LocalWalker walker = *spectating.get().walker;
    walk_locally(walker, net->session->shapes, real->delta_secs(), movement);
    if (walker != *spectating.get().walker) {
        spectating->walker = walker;
    }
}

}  // namespace vornhall::play
