// Sight lines from the world camera: the arena's blockers, the trace of one segment through
// them, and the per-frame `Hidden` record.

#include <algorithm>
#include <cmath>
#include <variant>

#include "client/online/net_state.hpp"
#include "client/play/death/death.hpp"
#include "client/play/occlusion/occlusion.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/play/scenery/scenery_plugin.hpp"
#include "client/play/shared/clock.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play::occlusion {

using namespace ecs;

namespace {

/// Samples along a sight line, each at k / `sample_steps` of the way for k = 1 to `samples`.
constexpr int samples = 93;
constexpr float sample_steps = 96.0f;
/// The target's foot points: its centre, then 1.1 m east, west, north and south.
constexpr glm::vec2 foot_offsets[] = {{0.0f, 0.0f}, {1.1f, 0.0f}, {-1.1f, 0.0f}, {0.0f, 1.1f},
                                      {0.0f, -1.1f}};
/// The target's foot points lie this far above the floor under it, metres.
constexpr float foot_lift = 0.05f;

bool is_inside(const content::ConvexShape& shape, glm::vec2 p) noexcept;
bool is_in_edge_wall(const content::scenery::Wall& wall,
                     std::span<const content::scenery::Opening> openings, glm::vec3 p) noexcept;
bool is_in_wall_run(const content::scenery::WallRun& run, glm::vec3 p) noexcept;
void add_once(std::vector<std::size_t>& list, std::size_t index);
void add_all_once(std::vector<std::size_t>& list, const std::vector<std::size_t>& more);

/// The frame's blockers seen from the camera's place (arena coordinates).
struct SightView {
    SightBlockers blockers;
    glm::vec3 camera{0.0f};
    [[nodiscard]] SightTrace trace(glm::vec3 to) const {
        return sight_blockers(blockers, camera, to);
    }
};

void trace_unit(const SightView& view, const ZizorUnit& unit, glm::vec3 feet, bool is_target,
                bool fades, Hidden& found);
std::optional<std::uint16_t> viewed_unit(const online::NetState& net, const Spectating* spectating,
                                         net::Clock::time_point now);

}  // namespace

SightBlockers gather_sight_blockers(const content::ZizorGeometry& map,
                                    const content::scenery::CheckedScenery& scenery) {
    SightBlockers blockers;
    blockers.obstacles.reserve(map.obstacles.size());
    for (std::size_t i = 0; i < map.obstacles.size(); ++i) {
        const auto look = std::ranges::find_if(
            scenery.obstacles,
            [i](const content::scenery::CheckedObstacleLook& l) { return l.obstacle == i; });
        float top = tall_sight_top;
        if (look != scenery.obstacles.end()) {
            top = look->models.empty() ? look->height : std::max(look->height, tall_sight_top);
        }
        blockers.obstacles.push_back(SightObstacle{map.obstacles[i].shape, top});
    }
    blockers.edge_wall = scenery.edge_wall ? &*scenery.edge_wall : nullptr;
    blockers.openings = scenery.openings;
    blockers.walls = scenery.walls;
    return blockers;
}

SightTrace sight_blockers(const SightBlockers& blockers, glm::vec3 from, glm::vec3 to) {
    SightTrace trace;
    const glm::vec3 step = to - from;
    for (int k = 1; k <= samples; ++k) {
        const glm::vec3 p = from + step * (static_cast<float>(k) / sample_steps);
        const glm::vec2 ground(p.x, p.y);
        for (std::size_t i = 0; i < blockers.obstacles.size(); ++i) {
            const SightObstacle& obstacle = blockers.obstacles[i];
            if (p.z < obstacle.top && is_inside(obstacle.footprint, ground)) {
                add_once(trace.obstacles, i);
            }
        }
        // NOTE: once walled the line stays walled; only the obstacles go on to the end.
        if (trace.walled) {
            continue;
        }
        trace.walled =
            (blockers.edge_wall != nullptr &&
             is_in_edge_wall(*blockers.edge_wall, blockers.openings, p)) ||
            std::ranges::any_of(blockers.walls, [&](const content::scenery::WallRun& run) {
                return is_in_wall_run(run, p);
            });
    }
    return trace;
}

void find_hidden(Query<const transform::GlobalTransform&, With<WorldCamera>> cameras,
                 HiddenScene scene, Res<Target> target, NonSend<online::NetState> net,
                 OptRes<Spectating> spectating,
                 Query<const ZizorUnit&, const transform::GlobalTransform&> units,
                 ResMut<Hidden> hidden) {
    // NOTE: whatever stops the run early, nothing is hidden and nothing fades this frame.
    Maybe<const transform::GlobalTransform&> camera = cameras.get_single();
    const bool has_arena = scene.map->index != MatchMap::none && scene.parsed &&
                           scene.content->pack &&
                           scene.map->index < scene.content->pack->maps.size();
    const content::scenery::CheckedScenery* scenery =
        has_arena ? scene.parsed->valid_for(scene.map->index) : nullptr;
    if (!camera || scenery == nullptr) {
        hidden.set_if_neq(Hidden{});
        return;
    }
    const SightView view{
        gather_sight_blockers(scene.content->pack->maps[scene.map->index], *scenery),
        arena_point(camera->translation())};
    const Spectating* death = spectating ? &spectating.get() : nullptr;
    const net::Clock::time_point now = clock_now(*net);
    const std::optional<std::uint16_t> viewed = viewed_unit(*net, death, now);

    Hidden found;
    if (death != nullptr && death->died_at && !death->watched) {
        if (const std::optional<sim::Vec2> ghost = render_state_of_unit(*death, nullptr, now)) {
            for (const float height : sample_heights) {
                add_all_once(found.obstacles,
                             view.trace({ghost->x, ghost->y, height}).obstacles);
            }
        }
    }
    for (auto [unit, at] : units) {
        const bool is_target = target->unit == unit.unit;
        trace_unit(view, unit, arena_point(at.translation()), is_target,
                   is_target || viewed == unit.unit, found);
    }
    hidden.set_if_neq(std::move(found));
}

void reset_hidden(ResMut<Hidden> hidden) {
    hidden.set_if_neq(Hidden{});
}

namespace {

/// Circle: within the radius of the centre. Polygon: on or to the left of every edge.
bool is_inside(const content::ConvexShape& shape, glm::vec2 p) noexcept {
    if (const auto* circle = std::get_if<content::convex::Circle>(&shape)) {
        const glm::vec2 d(p.x - circle->center.x, p.y - circle->center.y);
        return d.x * d.x + d.y * d.y <= circle->radius * circle->radius;
    }
    const auto& points = std::get<content::convex::Polygon>(shape).points;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const content::Vec2 a = points[i];
        const content::Vec2 b = points[(i + 1) % points.size()];
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0.0f) {
            return false;
        }
    }
    return true;
}

/// Below the wall's top, within its ring and outside every opening (an opening holds the
/// bearings less than half its width from its middle).
bool is_in_edge_wall(const content::scenery::Wall& wall,
                     std::span<const content::scenery::Opening> openings, glm::vec3 p) noexcept {
    const float distance = std::hypot(p.x, p.y);
    if (!(p.z < wall.height) || distance < wall.radius || distance > wall.radius + wall.thickness) {
        return false;
    }
    const auto wrapped = [](float degrees) {
        const float d = std::fmod(degrees, 360.0f);
        return d < 0.0f ? d + 360.0f : d;
    };
    const float bearing = wrapped(std::atan2(p.y, p.x) * 180.0f / 3.14159265f);
    return std::ranges::none_of(openings, [&](const content::scenery::Opening& opening) {
        const float apart = wrapped(bearing - opening.angle_degrees);
        return std::min(apart, 360.0f - apart) < opening.width_degrees / 2.0f;
    });
}

/// Below the run's top and within half its thickness of one of its segments.
bool is_in_wall_run(const content::scenery::WallRun& run, glm::vec3 p) noexcept {
    if (!(run.height > p.z)) {
        return false;
    }
    const float reach = run.thickness / 2.0f;
    for (std::size_t i = 1; i < run.points.size(); ++i) {
        const glm::vec2 a(run.points[i - 1].x, run.points[i - 1].y);
        const glm::vec2 b(run.points[i].x, run.points[i].y);
        const glm::vec2 ab = b - a;
        const float length = ab.x * ab.x + ab.y * ab.y;
        const float t =
            length > 0.0f
                ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / length, 0.0f, 1.0f)
                : 0.0f;
        const glm::vec2 nearest = a + ab * t;
        const glm::vec2 d(p.x - nearest.x, p.y - nearest.y);
        if (d.x * d.x + d.y * d.y <= reach * reach) {
            return true;
        }
    }
    return false;
}

void add_once(std::vector<std::size_t>& list, std::size_t index) {
    if (std::ranges::find(list, index) == list.end()) {
        list.push_back(index);
    }
}

void add_all_once(std::vector<std::size_t>& list, const std::vector<std::size_t>& more) {
    for (const std::size_t index : more) {
        add_once(list, index);
    }
}

/// Adds what hides one unit to `found`: the unit when any of its three sight lines is
/// blocked, what they pass through when it `fades`, and, for the target, whether one of its
/// five foot points is covered (those lines fade nothing).
void trace_unit(const SightView& view, const ZizorUnit& unit, glm::vec3 feet, bool is_target,
                bool fades, Hidden& found) {
    bool is_hidden = false;
    for (const float height : sample_heights) {
        const SightTrace trace = view.trace(feet + glm::vec3(0.0f, 0.0f, height));
        is_hidden = is_hidden || trace.is_blocked();
        if (fades) {
            add_all_once(found.obstacles, trace.obstacles);
        }
    }
    if (is_hidden) {
        found.units.push_back(unit.unit);
    }
    if (is_target) {
        const float floor = feet.z - unit.lift + foot_lift;
        found.target_circle_hidden = std::ranges::any_of(foot_offsets, [&](glm::vec2 offset) {
            return view.trace({feet.x + offset.x, feet.y + offset.y, floor}).is_blocked();
        });
    }
}

/// The unit the player looks at: none without a session; the watched unit while dead or in
/// the stands; else the player's own unit as the session draws it.
std::optional<std::uint16_t> viewed_unit(const online::NetState& net, const Spectating* spectating,
                                         net::Clock::time_point now) {
    if (!net.session) {
        return std::nullopt;
    }
    if (spectating != nullptr && (spectating->died_at || spectating->in_stands)) {
        return spectating->watched;
    }
    const auto local = session::local_unit_state(*net.session, now);
    return local ? std::optional(local->second) : std::nullopt;
}

}  // namespace

}  // namespace vornhall::play::occlusion
