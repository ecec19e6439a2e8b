#pragma once
// The fishing systems that the plugin schedules from other files: the key and the line's
// states (`line.cpp`), the account's catches (`catches.cpp`), and the pieces that the lines
// (`lines.cpp`), the leaping fish (`leaps.cpp`) and the water's murmur (`water.cpp`) share.

#include <optional>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/core/log_once.hpp"
#include "engine/input/input_state.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/fishing/fishing.hpp"
#include "client/play/fishing/lines.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/wc3/sound/sound.hpp"
#include "content/scenery/checked.hpp"
#include "content/sounds/sounds_file.hpp"
#include "protocol/records.hpp"

namespace vornhall::online {
struct NetState;
struct ServerEvent;
}  // namespace vornhall::online

namespace vornhall::base {
struct LaunchOptions;
}  // namespace vornhall::base

namespace vornhall::account {
struct Session;
}  // namespace vornhall::account

namespace vornhall::settings {
struct Settings;
struct Wheel;
}  // namespace vornhall::settings

namespace vornhall::toolkit {
namespace menu {
struct MenuState;
}  // namespace menu
}  // namespace vornhall::toolkit

namespace vornhall::play {
struct Content;
struct MatchMap;
struct Sounds;
struct UnitEntities;
}  // namespace vornhall::play

namespace vornhall::content::fishing::bar {
struct Flash;
}  // namespace vornhall::content::fishing::bar

namespace vornhall::play::fishing::detail {

/// A received tuning that was refused has been logged in this visit to the world (resource).
struct RefusedTunings {
    log::Once<> logged;
};

/// The fishing event an event carries, or null for any other event.
[[nodiscard]] const protocol::FishingEvent* fishing_event_of(const online::ServerEvent& event);

/// The keys and their bindings, and the menu that may be holding them.
struct FishKeys : ecs::ParamGroup {
    ecs::Res<input::InputState> input;
    ecs::Res<Wheel> wheel;
    ecs::Res<Settings> settings;
    ecs::OptRes<toolkit::menu::MenuState> menu;
};

/// The line, the bar's flash and the spooked fish.
struct FishLine : ecs::ParamGroup {
    ecs::ResMut<MyLine> line;
    ecs::ResMut<content::fishing::bar::Flash> flash;
    ecs::ResMut<Spooked> spooked;
};

/// The fishing key: casts, strikes or tries to land by the water, sending the request at once
/// (`PlaySet::Input`).
void press_fish_key(FishKeys keys, ecs::Res<ByTheWater> water, ecs::Res<MatchMap> map,
                    ecs::Res<Content> content, ecs::NonSendMut<online::NetState> net,
                    FishLine angling);

/// Moves the line by the server's fishing events of the local hero.
void follow_fishing_events(ecs::MessageReader<online::ServerEvent> events,
                           ecs::NonSend<online::NetState> net, ecs::ResMut<MyLine> line,
                           ecs::ResMut<RefusedTunings> refused);

/// Takes the line back (sending `Cancel`) off the water, moved away or not landed in time.
void cancel_stale_line(ecs::Res<ByTheWater> water, ecs::NonSendMut<online::NetState> net,
                       ecs::ResMut<MyLine> line);

/// Starts the account's catches call once a visit and stores its result.
void fetch_catches(ecs::OptRes<account::Session> session, ecs::OptRes<base::LaunchOptions> options,
                   ecs::ResMut<Haul> haul);

// --- Lines, leaps and the water ---

/// The height of the water at `point` (map metres): the surface of the first of the scenery's
/// pools, in its order, that holds the point; otherwise the scenery's ground there.
[[nodiscard]] float water_height_at(const content::scenery::CheckedScenery& scenery,
                                    content::Vec2 point) noexcept;

/// The middle of a fishing water (map metres): a circle's centre, the mean of a polygon's
/// corners summed in their order ((0, 0) for a polygon without corners).
[[nodiscard]] content::Vec2 water_middle(const content::ConvexShape& water);

/// The world point (x, h, -y) of map point (x, y) at height `h`.
[[nodiscard]] glm::vec3 world_point(content::Vec2 point, float h) noexcept;

/// Spawns the splash of `kind` at `at` (world) as a short-lived effect model.
void splash_at(ecs::Commands& cmds, glm::vec3 at, SplashKind kind);

/// Plays `sound` at `at` (world), `loudness` times its own volume, when the line is `mine`
/// and the sound is set.
void angler_sound(ecs::MessageWriter<wc3::SoundCue>& cues,
                  const std::optional<content::sounds::FileSound>& sound, glm::vec3 at,
                  float loudness, bool mine);

/// Spawns `fish` of `family` leaping from `from` (world) to the hands of `unit`.
void spawn_leap(ecs::Commands& cmds, glm::vec3 from, std::uint16_t unit, bool mine, float now,
                const content::fishing::Fish& fish, const content::fishing::Family& family);

/// Moves every leaping fish toward its angler's hands and ends it, with the eating sound for
/// the local player, once it has arrived (the last system of the lines' chain).
void move_leaps(ecs::Res<ecs::Time> time, ecs::OptRes<UnitEntities> units,
                ecs::OptRes<Sounds> sounds,
                ecs::Query<ecs::Entity, Leap&, transform::Transform&> leaps,
                ecs::Query<const transform::GlobalTransform&> placed,
                ecs::MessageWriter<wc3::SoundCue> cues, ecs::Commands cmds);

}  // namespace vornhall::play::fishing::detail
