#include <cmath>
#include <optional>
#include <utility>
#include <variant>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "client/play/orbit/camera_math.hpp"
#include "client/play/orbit/orbit_internal.hpp"
#include "client/play/shared/clock.hpp"
#include "content/pack/pack.hpp"
#include "protocol/snapshot.hpp"
#include "sim/geometry.hpp"

namespace vornhall::play::orbit {

using namespace ecs;

namespace {

/// The arena wall test runs at the focus raised by this much.
constexpr float wall_test_height = 1.5f;
/// The wall test reaches this far beyond the camera's horizontal distance.
constexpr float wall_margin = 0.6f;

std::optional<float> wall_distance(const session::GameSession& session, const Orbit& orbit,
                                   const Spectating& spectating, glm::vec3 focus, float yaw,
                                   float horizontal);
glm::vec3 eye_offset(CameraWorld& ground, glm::vec3 look, glm::vec3 view, float distance);
FlyOver::Stage fly_over_decision(const session::GameSession& session, const Orbit& orbit,
                                 bool is_wanted);
transform::Transform pose_transform(const Pose& pose);
float aspect_of(const render::Camera& camera, const platform::PrimaryWindow* window);
void apply_field_of_view(Mut<render::Camera>& camera, float setting, float aspect);

}  // namespace

void place_camera(NonSend<online::NetState> net, Res<Spectating> spectating, Res<Directed> directed,
                  Res<Settings> settings, CameraClock clock, CameraWorld ground,
                  ResMut<Orbit> orbit,
                  Query<transform::Transform&, render::Camera&, With<WorldCamera>> cameras) {
    if (!net->session) {
        return;
    }
    const session::GameSession& session = *net->session;
    const platform::PrimaryWindow* primary = ground.window ? &ground.window.get() : nullptr;
    const float fov = settings->controls.field_of_view;
    if (directed->pose) {
        for (auto [placed, camera] : cameras) {
            placed.set_if_neq(*directed->pose);
            apply_field_of_view(camera, fov, aspect_of(camera.get(), primary));
        }
        return;
    }
    Orbit o = orbit.get();
    const float dt = frame_seconds(*clock.time, *clock.real, *net);
    const std::optional<Followed> followed =
        follow_subject(o, *directed, *spectating, session, clock_now(*net), dt);
    if (!followed) {
        orbit.set_if_neq(std::move(o));
        return;
    }
    const glm::vec3 focus = followed->focus;
    const float yaw = followed->yaw;
    const float pitch = followed->pitch;
    const glm::vec3 view{-std::cos(pitch) * std::cos(yaw), -std::cos(pitch) * std::sin(yaw),
                         std::sin(pitch)};
    const float far = std::max(o.distance, o.reach);
    const std::optional<float> wall =
        wall_distance(session, o, *spectating, focus, yaw, std::cos(pitch) * far);
    const float limit = distance_limit(far, wall, pitch);

    const glm::vec3 look{focus.x, focus.y, focus.z + look_height};
    ReachInputs in{o.reach,      o.distance,    limit,       dt, o.blend != Blend::None,
                   o.block_hold, o.settle_hold, std::nullopt};
    const float view_length = std::sqrt(view.x * view.x + view.y * view.y + view.z * view.z);
    BackRay back = [](float) -> std::optional<float> { return std::nullopt; };
    if (ground.stores && std::isfinite(view_length) && view_length > 0.0f) {
        const glm::vec3 unit = view / view_length;
        const render::RenderWorld& world = ground.stores.get();
        // NOTE: a blocker counts only when it lies nearer than the limit and the margin, and a
        // back ray ends at the look-at point; farther hits need no triangle tests.
        if (auto hit = render::cast_ray(world, ground.blockers,
                                        render::Ray{to_render(look), to_render(unit)},
                                        limit + blocker_margin)) {
            in.blocker = hit->distance;
        }
        back = [&world, &ground, look, unit](float from) -> std::optional<float> {
            const render::Ray ray{to_render(look + unit * from), to_render(-unit)};
            if (auto hit = render::cast_ray(world, ground.blockers, ray, from)) {
                return hit->distance;
            }
            return std::nullopt;
        };
    }
    const ReachResult settled = settle_reach(in, back);
    o.reach = settled.reach;
    o.block_hold = settled.block_hold;
    o.settle_hold = settled.settle_hold;

    const float shown_distance = std::max(settled.reach, nearest_distance);
    // NOTE: the eye stands along the view at the settled distance only from the nearest zoom
    // out; pulled in nearer by walls or blockers it would stand in the hero's model, so it
    // keeps the horizontal room they leave and moves off the horizontal instead, over the
    // hero or, for a view from below, under its head, on the side the player tilted it to.
    Pose pose{look + eye_offset(ground, look, view, shown_distance), look};
    const bool curtain = ground.fade && ground.fade->fading_out;
    const std::optional<float> progress =
        step_fly_over(o.fly_over, curtain,
                      fly_over_decision(session, o, settings->graphics.opening_fly_over), dt);
    const content::Pack& pack = *ground.content->pack;
    if (progress && ground.map->index < pack.maps.size()) {
        pose = fly_over_pose(*progress, pose, arena_circle(pack.maps[ground.map->index].area));
    }
    const transform::Transform placed_at = pose_transform(pose);
    for (auto [placed, camera] : cameras) {
        placed.set_if_neq(placed_at);
        apply_field_of_view(camera, fov, aspect_of(camera.get(), primary));
    }
    orbit.set_if_neq(std::move(o));
}

glm::vec3 to_render(glm::vec3 arena) noexcept { return glm::vec3(arena.x, arena.z, -arena.y); }

namespace {

/// The farthest free horizontal distance behind the focus, none when unlimited.
std::optional<float> wall_distance(const session::GameSession& session, const Orbit& orbit,
                                   const Spectating& spectating, glm::vec3 focus, float yaw,
                                   float horizontal) {
    if ((spectating.in_stands && !spectating.watched) || orbit.blend == Blend::FromStands) {
        return std::nullopt;
    }
    const protocol::Snapshot* newest = session::newest_snapshot(session);
    if (newest == nullptr) {
        return horizontal;
    }
    const protocol::Snapshot& latest = *newest;
    const bool gates_open = protocol::gates_open_at(protocol::gates_of(latest.phase), latest.tick);
    const sim::Vec3 from{focus.x, focus.y, focus.z + wall_test_height};
    // NOTE: the arena's obstacles stand in its shapes as columns of any height, as tall as line
    // of sight needs them; the camera leaves them to the blocker ray against what the scenery
    // draws of them, so it looks over a low pillar and stops before a tall one.
    const auto is_free = [&](float d) {
        const float reach = d + wall_margin;
        const sim::Vec3 to{from.x - reach * std::cos(yaw), from.y - reach * std::sin(yaw), from.z};
        return sim::clear_of_walls(session.shapes, from, to, gates_open);
    };
    return free_distance(horizontal, is_free);
}

/// The eye's offset from the look-at point `look` (arena axes) at the settled `distance` along
/// the unit `view`: risen over the subject (or sunk under its head) when nearer than
/// `nearest_view`, but only as far out as blocking scenery leaves room for (less the margin),
/// and as settled when that room is no farther out.
glm::vec3 eye_offset(CameraWorld& ground, glm::vec3 look, glm::vec3 view, float distance) {
    const glm::vec3 settled = view * distance;
    if (distance >= nearest_view) {
        return settled;
    }
    const glm::vec3 risen = risen_offset(view, distance);
    const float length = std::sqrt(risen.x * risen.x + risen.y * risen.y + risen.z * risen.z);
    if (!ground.stores || !(length > 0.0f)) {
        return risen;
    }
    const glm::vec3 unit = risen / length;
    const std::optional<render::RayHit> hit =
        render::cast_ray(ground.stores.get(), ground.blockers,
                         render::Ray{to_render(look), to_render(unit)}, length + blocker_margin);
    if (!hit) {
        return risen;
    }
    // NOTE: under an overhang the camera rises only to below it; with no room beyond the
    // settled distance it stays where the blockers left it, which the blocker ray saw clear.
    const float room = std::min(hit->distance - blocker_margin, length);
    return room > distance ? unit * room : settled;
}

/// What an undecided fly-over becomes when the curtain shows: waiting only while following
/// the own unit before the gates open, with the setting on.
FlyOver::Stage fly_over_decision(const session::GameSession& session, const Orbit& orbit,
                                 bool is_wanted) {
    const protocol::Snapshot* newest = session::newest_snapshot(session);
    if (orbit.subject.kind != SubjectKind::LocalUnit || newest == nullptr) {
        return FlyOver::Stage::Done;
    }
    const std::optional<protocol::MatchPhase>& phase = newest->phase;
    const bool is_readying = phase && std::holds_alternative<protocol::phase::Preparation>(*phase);
    if (!is_readying) {
        return FlyOver::Stage::Done;
    }
    return is_wanted ? FlyOver::Stage::Waiting : FlyOver::Stage::Done;
}

transform::Transform pose_transform(const Pose& pose) {
    const glm::vec3 eye = to_render(pose.eye);
    transform::Transform placed = transform::Transform::from_xyz(eye.x, eye.y, eye.z);
    placed.rotation =
        glm::quat_cast(glm::mat3(render::look_at(eye, to_render(pose.target), glm::vec3(0, 1, 0))));
    return placed;
}

float aspect_of(const render::Camera& camera, const platform::PrimaryWindow* window) {
    glm::ivec2 size{0};
    if (camera.viewport) {
        size = camera.viewport->size;
    } else if (window != nullptr && window->window) {
        size = window->window->physical_size();
    }
    if (size.x <= 0 || size.y <= 0) {
        return 16.0f / 9.0f;
    }
    return static_cast<float>(size.x) / static_cast<float>(size.y);
}

void apply_field_of_view(Mut<render::Camera>& camera, float setting, float aspect) {
    const auto* perspective = std::get_if<render::PerspectiveProjection>(&camera.get().projection);
    if (perspective == nullptr) {
        return;
    }
    const float wanted = vertical_fov(setting, aspect);
    // NOTE: tiny differences are not written, so the projection is not marked every frame.
    if (std::abs(perspective->fov_y - wanted) > 1e-5f) {
        std::get<render::PerspectiveProjection>(camera->projection).fov_y = wanted;
    }
}

}  // namespace

}  // namespace vornhall::play::orbit
