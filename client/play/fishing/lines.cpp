// Every angler's line: the server's fishing events turned into a bobber, its line and the
// hand marker, the bobber's throw and float, and the line drawn between the hand and the cap.

#include "client/play/fishing/lines.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>
#include <variant>

#include "engine/core/log.hpp"
#include "engine/core/log_once.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/render/render_plugin.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/fishing/fishing_internal.hpp"
#include "client/play/scene/scene.hpp"
#include "client/play/scenery/ground_layers.hpp"
#include "client/play/scenery/scenery_plugin.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/sounds_record.hpp"
#include "client/toolkit/ui.hpp"
#include "client/wc3/model/attach.hpp"
#include "content/zizor/shape.hpp"
#include "protocol/server_messages.hpp"
#include "session/session.hpp"

namespace vornhall::play::fishing {

using namespace vornhall::ecs;
using transform::GlobalTransform;
using transform::Transform;
using transform::Visibility;
namespace step = protocol::fishing;

namespace {

/// The tackle and the lines cast.
struct FishingGear : ParamGroup {
    // Absent until `make_tackle` has run; `show_fishing_events` then returns before it reads its
    // events.
    OptRes<Tackle> tackle;
    ResMut<Lines> lines;
};

/// What a catch or a cast says: the sounds, the sound cues and the acts.
struct FishingCues : ParamGroup {
    OptRes<Sounds> sounds;
    MessageWriter<wc3::SoundCue> cues;
    MessageWriter<Act> acts;
};

/// The game's clock and the session.
struct FishingMatch : ParamGroup {
    Res<Time> time;
    NonSend<online::NetState> net;
};

/// Where the lines are cast: the map, the units, the scenery and the fish it holds.
struct FishingWorld : ParamGroup {
    Res<MatchMap> map;
    OptRes<UnitEntities> units;
    OptRes<scenery::WorldScenery> scenery;
    Res<FishStock> stock;
};

/// The bobbers and where things stand.
struct FishingBobbers : ParamGroup {
    Query<Bobber&> bobbers;
    Query<const GlobalTransform&> placed;
};

/// What `show_fishing_events` has warned of once.
struct Warned {
    // Held in a `Local`, so the one warning covers the system's whole life and not just one run.
    log::Once<> fish;
};

void reset_lines(Commands cmds);
void make_tackle(OptResMut<render::RenderWorld> stores, Commands cmds);
void show_fishing_events(MessageReader<online::ServerEvent> events, FishingWorld water,
                         FishingCues calls, FishingGear gear, FishingMatch match,
                         FishingBobbers bobbers_of, Local<Warned> warned, Commands cmds);
void move_bobbers(Res<Time> time, OptRes<Sounds> sounds, Query<Bobber&, Transform&> bobbers,
                  MessageWriter<wc3::SoundCue> cues, Commands cmds);
void draw_fishing_lines(Query<const FishingLine&, Transform&, Visibility&> lines,
                        Query<const GlobalTransform&, Has<Parent>> ends);

/// Where the hero throws from: this far above its feet, metres.
constexpr float throw_height = 1.3f;
/// Above this dot product two unit vectors count as one; below its negation as opposite.
constexpr float same_way = 0.99999976f;

/// What one fishing event is worked out against.
struct EventScene {
    // The angler's entity; none when `UnitEntities` is absent or doesn't list the unit.
    std::optional<Entity> hero;
    // Landing point of the bobber the unit had when the event arrived. It is copied out before
    // `remove_line` runs, so the splash, the sound and the leap can still use it afterwards.
    std::optional<glm::vec3> splash;
    // False for every unit while there is no live session or it names no local unit.
    bool mine = false;
};

void despawn_line(Commands& cmds, const LineEntities& line);
void remove_line(Commands& cmds, Lines& lines, std::uint16_t unit);
void leap_caught_fish(Commands& cmds, const FishStock& stock, std::string_view id,
                      const EventScene& scene, std::uint16_t unit, float now, Warned& warned);
const content::sounds::FishingSounds* fishing_sounds(const Sounds* sounds);
std::optional<float> landing_height(const MatchMap& map, const scenery::WorldScenery* scenery,
                                    content::Vec2 point);
LineEntities spawn_line(Commands& cmds, const Tackle& tackle, const EventScene& scene,
                        glm::vec3 start, glm::vec3 target, float now);

}  // namespace

void LinesPlugin::build(App& app) const {
    app.add_message<wc3::SoundCue>().add_message<Act>();
    // The order matters: events set the flight, nibble and bite times that `move_bobbers` turns
    // into a pose in the same run. `draw_fishing_lines` reads `GlobalTransform`, so it sees the
    // ends where the last propagation put them and not the `Transform` just written.
    app.init_resource<Lines>()
        .add_systems(OnExit{InWorld{}}, reset_lines)
        .add_systems(Startup, make_tackle)
        .add_systems(
            Update, chain(show_fishing_events, move_bobbers, draw_fishing_lines, detail::move_leaps)
                        .in_set(PlaySet::Present));
}

SplashLook splash_look(SplashKind kind) noexcept {
    switch (kind) {
        case SplashKind::Landing:
            return {splash_model, 0.35f, false};
        // These three share the faint ring. A landing asks for both `Landing` and `LandingRing`,
        // so it shows a splash and a ring at once.
        case SplashKind::LandingRing:
        case SplashKind::Ripple:
        case SplashKind::Nibble:
            return {ring_model, 0.75f, true};
        case SplashKind::Bite:
            return {splash_model, 0.6f, false};
        case SplashKind::Caught:
            return {splash_model, 0.9f, false};
        case SplashKind::GotAway:
            return {splash_model, 0.45f, false};
    }
    // Only a value outside the enumerators gets here, since each of them returns above.
    return {splash_model, 1.0f, false};
}

BobberPose bobber_pose(const Bobber& bobber, float now) noexcept {
    BobberPose pose;
    // Measured from the landing, so the sine starts at zero and the bobber doesn't jump as it
    // touches down. It swings 1.5 cm either way, once in about 2.6 s (2 pi / 2.4).
    pose.offset.y = 0.015f * std::sin(2.4f * (now - bobber.landed_at));
    if (bobber.nibble) {
        const float d = now - *bobber.nibble;
        // The absolute value keeps the motion downward only, with a dip about every 0.12 s (pi /
        // 26). After 0.5 s the factor exp(-3) leaves about 5 %, so an old nibble time fades by
        // itself and needs no reset.
        pose.offset.y -= 0.045f * std::abs(std::sin(26.0f * d)) * std::exp(-6.0f * d);
    }
    if (bobber.bite) {
        const float d = now - *bobber.bite;
        const float s = 0.03f * std::sin(31.0f * d) * std::exp(-1.5f * d);
        // Assigned and not added, so bob and nibble dips end here. The pull settles at -0.11 and
        // never rises again: with `float_height` in the target, the origin ends 7 cm under the
        // surface. At d = 0.1 s it is about 8.3 cm down.
        pose.offset = glm::vec3(s, -0.11f * (1.0f - std::exp(-14.0f * d)), 0.6f * s);
        // Starts at 1.4 at the moment of the bite and is back to about 1.05 after half a second.
        pose.scale = 1.0f + 0.4f * std::exp(-4.0f * d);
    }
    return pose;
}

glm::vec3 flight_point(glm::vec3 from, glm::vec3 to, float w) noexcept {
    glm::vec3 p = from * (1.0f - w) + to * w;
    // The arc is zero at both ends, so the path starts exactly at `from` and ends exactly at `to`.
    // At w = 0.25 it adds 5.6 * 0.1875 = 1.05 m.
    p.y += 5.6f * w * (1.0f - w);
    return p;
}

glm::vec3 leap_point(glm::vec3 from, glm::vec3 to, float t) noexcept {
    glm::vec3 p = from * (1.0f - t) + to * t;
    // Same form as `flight_point`: nothing at either end, 8.8 * 0.25 = 2.2 m in the middle.
    p.y += 8.8f * t * (1.0f - t);
    return p;
}

// Both vectors must have unit length, because their dot product is taken as the cosine of the
// angle. `half_turn_axis` should be perpendicular to `axis`, or the half turn will not bring
// `axis` onto its opposite.
glm::quat turn_onto(glm::vec3 axis, glm::vec3 direction, glm::vec3 half_turn_axis) noexcept {
    const float c = glm::dot(axis, direction);
    if (c > same_way) {
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    // Near opposite vectors have a cross product close to zero, which names no axis, and the
    // divisor `s` below goes to zero too. The caller's axis settles the turn instead.
    if (c < -same_way) {
        return glm::angleAxis(std::numbers::pi_v<float>, half_turn_axis);
    }
    const glm::vec3 normal = glm::cross(axis, direction);
    // With c = cos(a), s equals 2 cos(a/2). So s / 2 is the quaternion's w, and the cross product,
    // of length sin(a), divided by s has length sin(a/2). For a right angle c = 0, s = 1.414, and
    // both parts come out as 0.707.
    const float s = std::sqrt((1.0f + c) * 2.0f);
    return glm::normalize(glm::quat(s * 0.5f, normal.x / s, normal.y / s, normal.z / s));
}

namespace detail {

// The first pool that holds the point decides, so where pools overlap their order in the list
// matters. A point in no pool gets the height of the ground.
float water_height_at(const content::scenery::CheckedScenery& scenery,
                      content::Vec2 point) noexcept {
    for (const content::scenery::CheckedPool& pool : scenery.pools) {
        // A distance of zero is the rim itself, which counts as water.
        if (content::shape_distance(pool.basin.shape, point) <= 0.0f) {
            return pool.basin.surface;
        }
    }
    return scenery::ground_height(scenery, point.x, point.y);
}

// The map's second axis runs along negative z: map point (3, 5) at height 1 becomes (3, 1, -5).
glm::vec3 world_point(content::Vec2 point, float h) noexcept { return {point.x, h, -point.y}; }

}  // namespace detail

namespace {

// Empties the table only. The entities carry `DespawnOnExit<InWorld>` and their removal is left to
// that.
void reset_lines(Commands cmds) { cmds.insert_resource(Lines{}); }

void make_tackle(OptResMut<render::RenderWorld> stores, Commands cmds) {
    Tackle tackle;
    if (stores) {
        render::RenderWorld& store = stores.bypass_change_detection();
        tackle.body_mesh = store.meshes.add(render::make_uv_sphere(0.1f, 16, 10));
        tackle.cap_mesh = store.meshes.add(render::make_uv_sphere(0.05f, 12, 8));
        render::StandardMaterial body;
        body.base_color = render::srgb_color(0.85f, 0.08f, 0.06f, 1.0f);
        body.emissive = glm::vec4(0.5f, 0.04f, 0.02f, 1.0f);
        body.perceptual_roughness = 0.4f;
        tackle.body_material = store.materials.add(std::move(body));
        render::StandardMaterial cap;
        cap.base_color = render::srgb_color(0.95f, 0.95f, 0.92f, 1.0f);
        cap.emissive = glm::vec4(0.25f, 0.25f, 0.22f, 1.0f);
        cap.perceptual_roughness = 0.4f;
        tackle.cap_material = store.materials.add(std::move(cap));
        // Height 1 is relied on by `draw_fishing_lines`, which uses the line's length directly as
        // the y scale.
        tackle.line_mesh = store.meshes.add(render::make_cylinder(0.008f, 1.0f, 5));
        render::StandardMaterial line;
        line.base_color = render::srgb_color(0.85f, 0.85f, 0.80f, 1.0f);
        line.emissive = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        line.perceptual_roughness = 0.4f;
        line.unlit = true;
        tackle.line_material = store.materials.add(std::move(line));
    }
    // Inserted even without a render world, so that events are still handled there, with empty
    // handles.
    cmds.insert_resource(std::move(tackle));
}

void show_fishing_events(MessageReader<online::ServerEvent> events, FishingWorld water,
                         FishingCues calls, FishingGear gear, FishingMatch match,
                         FishingBobbers bobbers_of, Local<Warned> warned, Commands cmds) {
    if (!gear.tackle) {
        return;
    }
    const float now = static_cast<float>(match.time->elapsed_secs());
    const session::GameSession* live = online::live_session(*match.net);
    const std::optional<std::uint16_t> local = live ? session::local_unit_id(*live) : std::nullopt;
    const content::sounds::FishingSounds* heard = fishing_sounds(as_pointer(calls.sounds));
    // Static, so that `said` can refer to it when no sound record is loaded; the branches below
    // then need no null check.
    static const content::sounds::FishingSounds quiet{};
    const content::sounds::FishingSounds& said = heard != nullptr ? *heard : quiet;
    for (const online::ServerEvent& event : events.read()) {
        const protocol::FishingEvent* fishing = detail::fishing_event_of(event);
        if (fishing == nullptr) {
            continue;
        }
        const std::uint16_t unit = fishing->unit;
        EventScene scene;
        if (water.units) {
            if (const auto found = water.units->units.find(unit);
                found != water.units->units.end()) {
                scene.hero = found->second;
            }
        }
        // This iterator dies when `remove_line` erases the entry. Only the nibble and bite branch,
        // which removes nothing, uses it further down.
        const auto entry = gear.lines.get().units.find(unit);
        if (entry != gear.lines.get().units.end()) {
            if (auto bobber = bobbers_of.bobbers.get(entry->second.bobber)) {
                // The target and not the current position: effects stay at the landing point
                // whether the bobber is flying, bobbing or pulled under.
                scene.splash = bobber->get().target;
            }
        }
        scene.mine = local && *local == unit;
        if (const auto* landed = std::get_if<step::Landed>(&fishing->step)) {
            // Done before the height is known, so a new cast clears the old line even when it
            // can't be placed itself. This also keeps the table at one line a unit.
            remove_line(cmds, *gear.lines, unit);
            // The event counts in hundredths: {0, 2200} is the map point (0, 22), which lies at
            // world z = -22.
            const content::Vec2 point{static_cast<float>(landed->x) / 100.0f,
                                      static_cast<float>(landed->y) / 100.0f};
            const std::optional<float> h =
                landing_height(*water.map, as_pointer(water.scenery), point);
            // Happens only when no map is set; the cast then gets neither a line nor an act.
            if (!h) {
                continue;
            }
            const glm::vec3 target = detail::world_point(point, *h + float_height);
            // NOTE: an angler without an entity throws from the landing point itself.
            glm::vec3 start = target;
            if (scene.hero) {
                if (auto at = bobbers_of.placed.get(*scene.hero)) {
                    start = at->translation() + glm::vec3(0.0f, throw_height, 0.0f);
                }
            }
            gear.lines->units[unit] = spawn_line(cmds, *gear.tackle, scene, start, target, now);
            calls.acts.write(Act{unit, 0});
        } else if (std::holds_alternative<step::Nibble>(fishing->step) ||
                   std::holds_alternative<step::Bite>(fishing->step)) {
            // A nibble or bite for a unit without a line is dropped, with no splash and no sound.
            if (entry == gear.lines.get().units.end()) {
                continue;
            }
            auto bobber = bobbers_of.bobbers.get(entry->second.bobber);
            if (!bobber) {
                continue;
            }
            // Decides which time is stamped; a further nibble overwrites the last and restarts the
            // dips. A bobber still in flight keeps the stamp, but `move_bobbers` poses it only
            // once it has landed.
            const bool is_bite = std::holds_alternative<step::Bite>(fishing->step);
            (is_bite ? (*bobber)->bite : (*bobber)->nibble) = now;
            const glm::vec3 at = bobber->get().target;
            detail::splash_at(cmds, at, is_bite ? SplashKind::Bite : SplashKind::Nibble);
            detail::angler_sound(calls.cues, is_bite ? said.bite : said.nibble, at, 1.0f,
                                 scene.mine);
        } else if (const auto* caught = std::get_if<step::Caught>(&fishing->step)) {
            remove_line(cmds, *gear.lines, unit);
            calls.acts.write(Act{unit, 1});
            // Without a known bobber the act has still been written, but there is no place for a
            // splash, a sound or a leap.
            if (scene.splash) {
                detail::splash_at(cmds, *scene.splash, SplashKind::Caught);
                detail::angler_sound(calls.cues, said.bite, *scene.splash, 1.0f, scene.mine);
                leap_caught_fish(cmds, *water.stock, caught->fish, scene, unit, now, *warned);
            }
        } else {
            // Every remaining step takes the line away; only `GotAway` also splashes, while
            // `Cleared` removes it silently.
            remove_line(cmds, *gear.lines, unit);
            if (std::holds_alternative<step::GotAway>(fishing->step) && scene.splash) {
                detail::splash_at(cmds, *scene.splash, SplashKind::GotAway);
                detail::angler_sound(calls.cues, said.escape, *scene.splash, 1.0f, scene.mine);
            }
        }
    }
}

void move_bobbers(Res<Time> time, OptRes<Sounds> sounds, Query<Bobber&, Transform&> bobbers,
                  MessageWriter<wc3::SoundCue> cues, Commands cmds) {
    const float now = static_cast<float>(time->elapsed_secs());
    const content::sounds::FishingSounds* said = fishing_sounds(as_pointer(sounds));
    for (auto [bobber, placed] : bobbers) {
        if (const std::optional<BobberFlight>& flight = bobber.get().flight) {
            // Share of the throw done: 0.22 s after the cast it is 0.22 / 0.55 = 0.4.
            const float w = (now - flight->started) / flight_seconds;
            if (w < 1.0f) {
                placed->translation = flight_point(flight->from, bobber.get().target, w);
                continue;
            }
            // `flight` refers into this bobber, so its start and origin can't be read after this.
            // The landing frame goes on to the pose below, which puts the bobber on its target
            // however late the frame came.
            bobber->flight.reset();
            bobber->landed_at = now;
            bobber->next_ripple = now + ripple_seconds;
            const glm::vec3 at = bobber.get().target;
            detail::splash_at(cmds, at, SplashKind::Landing);
            detail::splash_at(cmds, at, SplashKind::LandingRing);
            detail::angler_sound(cues, said ? said->cast : std::nullopt, at, 1.0f,
                                 bobber.get().mine);
        }
        const BobberPose pose = bobber_pose(bobber.get(), now);
        placed->translation = bobber.get().target + pose.offset;
        placed->scale = glm::vec3(pose.scale);
        if (now >= bobber.get().next_ripple) {
            // Counted from this frame and not from the time that was due, so a long frame gives
            // one ring and no burst. Due at 10.0 and reached at 10.5, the next is due at 13.3.
            bobber->next_ripple = now + ripple_seconds;
            detail::splash_at(cmds, bobber.get().target, SplashKind::Ripple);
        }
    }
}

void draw_fishing_lines(Query<const FishingLine&, Transform&, Visibility&> lines,
                        Query<const GlobalTransform&, Has<Parent>> ends) {
    for (auto [line, placed, visibility] : lines) {
        std::optional<glm::vec3> hand;
        if (auto at = ends.get(line.hand)) {
            const auto& [world, is_attached] = *at;
            // Until the marker has a parent it isn't on a hand yet, so `hand` stays empty and the
            // line hidden.
            if (is_attached) {
                hand = world.translation();
            }
        }
        std::optional<glm::vec3> top;
        if (auto at = ends.get(line.bobber)) {
            top = std::get<0>(*at).translation() + glm::vec3(0.0f, cap_top, 0.0f);
        }
        if (hand && top) {
            const glm::vec3 d = *top - *hand;
            const float inverse = 1.0f / glm::length(d);
            // Coinciding ends give 1 / 0, which is infinity, and an infinite length gives 0. Both
            // fail here and hide the line, so no invalid rotation or scale is written.
            if (std::isfinite(inverse) && inverse > 0.0f) {
                // The cylinder stands along y, so y is turned onto the direction from hand to cap.
                // The half-turn axis is perpendicular to y, as `turn_onto` needs for a line
                // hanging straight down.
                placed->rotation = turn_onto(glm::vec3(0.0f, 1.0f, 0.0f), d * inverse,
                                             glm::vec3(0.0f, 0.0f, -1.0f));
                // The mesh is centred on its origin, so it goes to the midpoint. For d = (3, 4, 0)
                // that is the hand plus (1.5, 2, 0), with a y scale of 5.
                placed->translation = *hand + d * 0.5f;
                placed->scale = glm::vec3(1.0f, 1.0f / inverse, 1.0f);
                visibility.set_if_neq(Visibility{Visibility::Mode::Inherited});
                continue;
            }
        }
        visibility.set_if_neq(Visibility{Visibility::Mode::Hidden});
    }
}

// Leaves the table alone; `remove_line` pairs it with erasing the entry.
void despawn_line(Commands& cmds, const LineEntities& line) {
    // NOTE: the world skips an entity that is gone already; children go with their parent.
    cmds.despawn(line.bobber);
    cmds.despawn(line.line);
    cmds.despawn(line.hand);
}

// Does nothing for a unit without a line, so callers needn't check first.
void remove_line(Commands& cmds, Lines& lines, std::uint16_t unit) {
    const auto found = lines.units.find(unit);
    if (found == lines.units.end()) {
        return;
    }
    despawn_line(cmds, found->second);
    lines.units.erase(found);
}

void leap_caught_fish(Commands& cmds, const FishStock& stock, std::string_view id,
                      const EventScene& scene, std::uint16_t unit, float now, Warned& warned) {
    if (!stock.content || !scene.splash) {
        return;
    }
    const content::fishing::Fish* fish = content::fishing::fish_by_id(*stock.content, id);
    const content::fishing::Family* family =
        fish ? content::fishing::family_by_id(*stock.content, fish->family) : nullptr;
    // Covers both an unknown fish and a known fish whose family is unknown. Past this point `fish`
    // is non-null too, since the family was looked up through it.
    if (family == nullptr) {
        // NOTE: the splash and the sound stay; only the fish that nobody knows stays under.
        if (warned.fish.first()) {
            log::warn("fishing", "no fish or family for the caught fish {}: it leaps not", id);
        }
        return;
    }
    detail::spawn_leap(cmds, *scene.splash, unit, scene.mine, now, *fish, *family);
}

// Points into the loaded record and owns nothing; null when the resource or its record is missing.
const content::sounds::FishingSounds* fishing_sounds(const Sounds* sounds) {
    return sounds != nullptr && sounds->record ? &sounds->record->fishing : nullptr;
}

// Empty only when no map is set. With a map but no scenery valid for its index, the water is taken
// to lie at height 0.
std::optional<float> landing_height(const MatchMap& map, const scenery::WorldScenery* scenery,
                                    content::Vec2 point) {
    if (map.index == MatchMap::none) {
        return std::nullopt;
    }
    const content::scenery::CheckedScenery* checked =
        scenery != nullptr ? scenery->valid_for(map.index) : nullptr;
    return checked != nullptr ? detail::water_height_at(*checked, point) : 0.0f;
}

LineEntities spawn_line(Commands& cmds, const Tackle& tackle, const EventScene& scene,
                        glm::vec3 start, glm::vec3 target, float now) {
    LineEntities made;
    Bobber bobber;
    bobber.flight = BobberFlight{start, now};
    bobber.target = target;
    bobber.landed_at = now;
    // Keeps a ripple from falling due before the landing, when `move_bobbers` sets the real time.
    bobber.next_ripple = std::numeric_limits<float>::infinity();
    bobber.mine = scene.mine;
    made.bobber = cmds.spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{"bobber"},
                             Transform::from_xyz(start.x, start.y, start.z), Visibility{}, bobber)
                      .id();
    cmds.spawn(render::Mesh3d{tackle.body_mesh}, render::MeshMaterial3d{tackle.body_material},
               Transform{}, Visibility{}, render::NotShadowReceiver{})
        .set_parent(made.bobber);
    // Centre at 0.1 plus the cap's radius of 0.05 gives 0.15, which is `cap_top`; change them
    // together or the line misses the cap.
    cmds.spawn(render::Mesh3d{tackle.cap_mesh}, render::MeshMaterial3d{tackle.cap_material},
               Transform::from_xyz(0.0f, 0.1f, 0.0f), Visibility{}, render::NotShadowReceiver{})
        .set_parent(made.bobber);
    EntityCommands hand = cmds.spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{"angler's hand"},
                                     Hand{}, Visibility{});
    if (scene.hero) {
        // NOTE: at the throw's start until it hangs on the hand: the line drawn in the frame it
        // is hung reads where the last propagation put it, and that is never the world's
        // middle.
        hand.insert(Transform::from_xyz(start.x, start.y, start.z),
                    wc3::AttachedTo{"hand right", *scene.hero, 1.0f, 0.0f});
    } else {
        // No angler to hang on: the marker gets no `AttachedTo` and rests at the landing point.
        hand.insert(Transform::from_xyz(target.x, target.y, target.z));
    }
    made.hand = hand.id();
    // Spawned last because it stores the ids of the other two. It starts hidden, since its place
    // here is provisional until `draw_fishing_lines` finds both ends.
    made.line =
        cmds.spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{"fishing line"},
                   render::Mesh3d{tackle.line_mesh}, render::MeshMaterial3d{tackle.line_material},
                   Transform::from_xyz(target.x, target.y, target.z),
                   Visibility{Visibility::Mode::Hidden}, render::NotShadowCaster{},
                   render::NotShadowReceiver{}, FishingLine{made.bobber, made.hand})
            .id();
    return made;
}

}  // namespace

}  // namespace vornhall::play::fishing
