#pragma once
// The fishing systems that the plugin schedules from other files: the key and the line's
// states (`line.cpp`) and the account's catches (`catches.cpp`).

#include "engine/app/app.hpp"
#include "engine/input/input_state.hpp"

#include "client/play/fishing/fishing.hpp"
#include "protocol/records.hpp"

namespace vornhall::online {
struct NetState;
struct ServerEvent;
}  // namespace vornhall::online

namespace vornhall::client {
struct LaunchOptions;
}  // namespace vornhall::client

namespace vornhall::account {
struct Session;
}  // namespace vornhall::account

namespace vornhall::play {
struct Content;
struct MatchMap;
struct Settings;
struct Wheel;
namespace menu {
struct MenuState;
}  // namespace menu
}  // namespace vornhall::play

namespace vornhall::content::fishing::bar {
struct Flash;
}  // namespace vornhall::content::fishing::bar

namespace vornhall::play::fishing::detail {

/// A received tuning that was refused has been logged in this visit to the world (resource).
struct RefusedTunings {
    bool is_logged = false;
};

/// The fishing event an event carries, or null for any other event.
[[nodiscard]] const protocol::FishingEvent* fishing_event_of(const online::ServerEvent& event);

/// The fishing key: casts, strikes or tries to land by the water, sending the request at once
/// (`PlaySet::Input`).
void press_fish_key(ecs::Res<input::InputState> input, ecs::Res<Wheel> wheel,
                    ecs::Res<Settings> settings, ecs::OptRes<menu::MenuState> menu,
                    ecs::Res<ByTheWater> water, ecs::Res<MatchMap> map, ecs::Res<Content> content,
                    ecs::NonSendMut<online::NetState> net, ecs::ResMut<MyLine> line,
                    ecs::ResMut<content::fishing::bar::Flash> flash, ecs::ResMut<Spooked> spooked);

/// Moves the line by the server's fishing events of the local hero.
void follow_fishing_events(ecs::MessageReader<online::ServerEvent> events,
                           ecs::NonSend<online::NetState> net, ecs::ResMut<MyLine> line,
                           ecs::ResMut<RefusedTunings> refused);

/// Takes the line back (sending `Cancel`) off the water, moved away or not landed in time.
void cancel_stale_line(ecs::Res<ByTheWater> water, ecs::NonSendMut<online::NetState> net,
                       ecs::ResMut<MyLine> line);

/// Starts the account's catches call once a visit and stores its result.
void fetch_catches(ecs::OptRes<account::Session> session,
                   ecs::OptRes<client::LaunchOptions> options, ecs::ResMut<Haul> haul);

/// Inserts a fresh `RefusedTunings` (on leaving the world).
void reset_refused_tunings(ecs::Commands cmds);

}  // namespace vornhall::play::fishing::detail
