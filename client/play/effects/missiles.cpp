// Missiles in flight: waiting on the shooter, flying the course with bend and lob toward the
// moving aim, dashing to the struck unit once the hit is reported, and landing.

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "client/online/net_state.hpp"
#include "client/play/effects/effects_internal.hpp"

namespace vornhall::play::fx {

using namespace ecs;

namespace {

/// What one missile's frame works on.
struct FlightContext {
    EffectScene& scene;
    const ModelPoints& points;
    float dt = 0.0f;
};

/// The point P(u) of a unit: its position raised by the missile's height.
std::optional<glm::vec3> raised_point(const FlightContext& c, std::uint16_t unit, float height);
// Turns the missile toward `unit`, the one really struck, and starts the dash that `fly` plays
// from `at`. It also ends a wait that is still running.
void take_hit(FlightContext& c, Entity entity, Missile& flight, glm::vec3 at, std::uint16_t unit);
/// Holds a waiting missile on its shooter; true while it still waits.
bool wait(FlightContext& c, Entity entity, Missile& flight, transform::Transform& placed);
/// Moves the missile along its course; true when it has landed.
bool fly(FlightContext& c, Entity entity, Missile& flight, EffectLife& life,
         transform::Transform& placed);
// Turns the model's +X axis along the way from `from` to where the missile stands now.
void face_motion(transform::Transform& placed, glm::vec3 from);
// The level unit vector square to `remaining`, or zero where there is no level direction.
glm::vec3 side_of(glm::vec3 remaining) noexcept;

}  // namespace

void fly_missiles(Res<Time> time, NonSend<online::NetState> net, Res<Content> content,
                  Res<content::visuals::Visuals> visuals, MissileScene bodies, EffectModels loading,
                  Commands cmds) {
    const ModelPoints points{bodies.models, bodies.world, *loading.assets};
    EffectScene scene{.cmds = cmds,
                      .session = session_of(*net),
                      .pack = *content->pack,
                      .visuals = *visuals,
                      .units = *bodies.units,
                      .places = bodies.places,
                      .points = &points,
                      .manifest = loaded_manifest(
                          loading.manifest_handle ? &loading.manifest_handle.get() : nullptr,
                          loading.manifests ? &loading.manifests.get() : nullptr)};
    // `c` refers to `scene` and `points` and owns neither, so it must not outlive this call.
    FlightContext c{scene, points, time->delta_secs()};
    for (auto [entity, flight, placed, life, struck] : bodies.flights) {
        // The hit mark stays on the missile until `finish_missile` removes it, so the dash flag
        // keeps later frames from starting the dash again from its beginning.
        if (struck != nullptr && !flight->dash.active) {
            take_hit(c, entity, *flight, placed->translation, struck->unit);
        }
        if (flight->delay > 0.0f && wait(c, entity, *flight, *placed)) {
            continue;
        }
        // The aim follows the target each frame. When the target has no entity or no transform any
        // more, the last aim stays and the missile flies on to that point.
        if (const std::optional<glm::vec3> aim = raised_point(c, flight->target, flight->height)) {
            flight->aim = *aim;
        }
        // Taken after `wait`, which may just have moved the missile to its launch point: that
        // shift is no flight and must not turn the model.
        const glm::vec3 from = placed->translation;
        if (fly(c, entity, *flight, *life, *placed)) {
            continue;
        }
        face_motion(*placed, from);
    }
}

namespace {

std::optional<glm::vec3> raised_point(const FlightContext& c, std::uint16_t unit, float height) {
    const std::optional<UnitPlace> place = find_unit_transform(c.scene, unit);
    if (!place) {
        return std::nullopt;
    }
    return place->transform.translation + glm::vec3(0.0f, height, 0.0f);
}

void take_hit(FlightContext& c, Entity entity, Missile& flight, glm::vec3 at, std::uint16_t unit) {
    if (flight.delay > 0.0f) {
        // NOTE: struck before it left: it shows where it waited, without a trail.
        flight.delay = 0.0f;
        c.scene.cmds.entity(entity).insert(transform::Visibility{});
    }
    flight.target = unit;
    // The aim has to be renewed for the struck unit before the dash is built, since the dash's
    // duration is measured to it.
    if (const std::optional<glm::vec3> aim = raised_point(c, unit, flight.height)) {
        flight.aim = *aim;
    }
    flight.dash = Dash{.active = true,
                       .from = at,
                       .elapsed = 0.0f,
                       .duration = dash_duration(glm::distance(at, flight.aim), flight.speed)};
}

bool wait(FlightContext& c, Entity entity, Missile& flight, transform::Transform& placed) {
    if (const std::optional<UnitPlace> source = find_unit_transform(c.scene, flight.source)) {
        glm::vec3 point = source->transform.translation + glm::vec3(0.0f, flight.height, 0.0f);
        // The launch point is looked up again in each waiting frame, so the missile stays on a
        // hand or weapon that moves with the shooter's animation. If it isn't found, the raised
        // origin serves.
        if (flight.launch_point) {
            const std::string names[] = {*flight.launch_point};
            if (const std::optional<PointFound> found =
                    attachment_point_position(c.points, *source, names)) {
                point = found->position;
            }
        }
        placed.translation = point;
        flight.course = point;
    }
    // With a delay of 0.02 s and frames of 0.016 s, the first leaves 0.004 and the missile waits
    // on; the second goes below zero, and the missile flies in that same frame.
    flight.delay -= c.dt;
    if (flight.delay > 0.0f) {
        return true;
    }
    // This replaces the hidden visibility that `launch_missile` gave a delayed missile, and starts
    // the trail it held back.
    c.scene.cmds.entity(entity).insert(transform::Visibility{}, Trail{flight.trail, 0.0f});
    return false;
}

bool fly(FlightContext& c, Entity entity, Missile& flight, EffectLife& life,
         transform::Transform& placed) {
    if (flight.dash.active) {
        Dash& dash = flight.dash;
        dash.elapsed += c.dt;
        const float f = dash.duration <= 0.0f ? 1.0f : std::min(dash.elapsed / dash.duration, 1.0f);
        // Blends from the fixed start to the current aim, so the dash ends on the unit even if it
        // moves meanwhile. A dash of 0.08 s in frames of 0.016 s covers a fifth of the way per
        // frame. Bend and lob play no part here.
        placed.translation = dash.from * (1.0f - f) + flight.aim * f;
        if (dash.duration <= 0.0f || f >= 1.0f) {
            finish_missile(c.scene, entity, flight, life, flight.aim);
            return true;
        }
        return false;
    }
    const float step = flight.speed * c.dt;
    const glm::vec3 delta = flight.aim - flight.course;
    const float distance = glm::length(delta);
    if (distance > step) {
        // `course` is the straight path without bend and lob. Those are added to the drawn
        // position alone, so they never pile up from frame to frame. As the distance is greater
        // than the step here, the division can't be by zero.
        flight.course += delta / distance * step;
        flight.travelled += step;
        const glm::vec3 remaining = flight.aim - flight.course;
        // The share of the way flown, measured against what is left now: 6 m flown with 4 m to go
        // gives 0.6. It drops again when the target runs away.
        const float u = std::clamp(
            flight.travelled / std::max(flight.travelled + glm::length(remaining), 0.001f), 0.0f,
            1.0f);
        // Both offsets vanish at u = 0 and u = 1, so the path still meets its ends. The lob's
        // parabola peaks at the full `lob` halfway: a lob of 0.8 m lifts 0.6 m at u = 0.25 and 0.8
        // m at u = 0.5.
        placed.translation =
            flight.course +
            side_of(remaining) * flight.curve * std::sin(std::numbers::pi_v<float> * u) +
            glm::vec3(0.0f, flight.lob * 4.0f * u * (1.0f - u), 0.0f);
        return false;
    }
    // A missile of this kind lands by itself. Any other stays on the aim until a hit is reported,
    // or until `age_effects` removes it at the missile limit.
    if (flight.ends_at_aim) {
        placed.translation = flight.aim;
        finish_missile(c.scene, entity, flight, life, flight.aim);
        return true;
    }
    flight.course = flight.aim;
    placed.translation = flight.aim;
    return false;
}

void face_motion(transform::Transform& placed, glm::vec3 from) {
    const glm::vec3 moved = placed.translation - from;
    const glm::vec2 level{moved.x, moved.z};
    const float level_squared = glm::dot(level, level);
    // Below 0.1 mm of level motion the heading would be noise, so the rotation stays as it was,
    // also for a purely vertical move.
    if (level_squared < 1e-8f) {
        return;
    }
    const float level_length = std::sqrt(level_squared);
    const float pitch = std::atan2(moved.y, level_length);
    // NOTE: a turn about +Y by θ takes +X to (cos θ, 0, −sin θ): the shortest arc onto a
    // level heading.
    const glm::quat yaw =
        glm::angleAxis(std::atan2(-level.y, level.x), glm::vec3(0.0f, 1.0f, 0.0f));
    // The pitch acts first, about the model's own Z axis, and the yaw then turns the raised nose
    // to the heading. Swapped, the pitch would tilt about the world's Z axis.
    placed.rotation = yaw * glm::angleAxis(pitch, glm::vec3(0.0f, 0.0f, 1.0f));
}

glm::vec3 side_of(glm::vec3 remaining) noexcept {
    const glm::vec3 side{remaining.z, 0.0f, -remaining.x};
    const float length = glm::length(side);
    const float inverse = 1.0f / length;
    // A target straight above or below gives a length of 0 and an infinite inverse. The zero
    // vector then drops the bend instead of spreading NaN into the position.
    if (!std::isnormal(inverse)) {
        return glm::vec3(0.0f);
    }
    return side * inverse;
}

}  // namespace

}  // namespace vornhall::play::fx
