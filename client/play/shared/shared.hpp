#pragma once
// Resources many features share (the target, the focus, the map from units to their
// entities and the current arena map) and the systems that put them back to their start
// values whenever the 3D world is torn down, so every world starts from the same state.
// Every sound is tied to the screen or world it started in: ambience and music of the world
// fade out when it is left, every other sound ends with its state. One-shot models and event
// decals (`wc3::OneShot`, `wc3::Decal`) end with the screen or world they were made in.

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "engine/app/app.hpp"

#include "client/base/states.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/wc3/effects/events.hpp"
#include "client/wc3/sound/sound.hpp"
#include "content/pack/pack.hpp"

namespace vornhall::online {
struct ServerEvent;
}  // namespace vornhall::online

namespace vornhall::play {

/// The game's content (resource): the one validated pack every feature reads, shared so that
/// systems and tasks on other threads can hold it without copying.
struct Content {
    std::shared_ptr<const content::Pack> pack;
};

/// The current target (resource): a unit id, or none.
struct Target {
    std::optional<std::uint16_t> unit;
    bool operator==(const Target&) const = default;
};

/// The focus unit (resource): a unit id, or none.
struct Focus {
    std::optional<std::uint16_t> unit;
    bool operator==(const Focus&) const = default;
};

/// The entity showing each unit of the current world (resource).
struct UnitEntities {
    std::unordered_map<std::uint16_t, ecs::Entity> units;
    bool operator==(const UnitEntities&) const = default;
};

/// The index of the current world's arena map in the pack's arena maps (resource);
/// `none` (255) means no arena map.
struct MatchMap {
    static constexpr std::uint8_t none = 255;
    std::uint8_t index = none;
    bool operator==(const MatchMap&) const = default;
};

/// A sound of the world's background (component): ambience or music started in the town or
/// a match, faded out rather than cut when the world is left.
struct WorldBackdrop {};

/// How long the world's background sounds fade out when the world is left (seconds).
inline constexpr float backdrop_fade_seconds = 0.6f;

/// Sets `Target` to none (runs on leaving `InWorld`).
void clear_target(ecs::ResMut<Target> target);
/// Sets `Focus` to none (runs on leaving `InWorld`).
void clear_focus(ecs::ResMut<Focus> focus);
/// Empties `UnitEntities` (runs on leaving `InWorld`).
void clear_unit_entities(ecs::ResMut<UnitEntities> units);
/// Sets `MatchMap` to none (runs on leaving `InWorld`).
void clear_match_map(ecs::ResMut<MatchMap> map);

/// Records the arena map of every world entry the server sent since the last run, oldest
/// first, so the last one wins; each entry marks `MatchMap` changed, also with the same
/// index (runs in `PlaySet::Session`).
void take_match_map(ecs::MessageReader<online::ServerEvent> events, ecs::ResMut<MatchMap> map);

/// Gives `entity` the despawn marker of the state `now` stands for: the sign-in screen or
/// the lobby itself, else the world (`InWorld`, whether town or match).
void scope_to(ecs::Commands& cmds, ecs::Entity entity, AppState now);

/// Observer of a new `Scoped` component (`wc3::OneShot`, `wc3::Decal`): its entity goes when
/// the screen or world it was made in ends. Does nothing without `AppState`.
template <class Scoped>
void scope_to_state(ecs::Trigger<ecs::OnAdd<Scoped>> trigger,
                    ecs::OptRes<ecs::State<AppState>> state, ecs::Commands cmds) {
    if (state) {
        scope_to(cmds, trigger.target(), state->get());
    }
}

/// Observer of a new `wc3::PlayingSound`: ambience and music started in the town or a match
/// get `WorldBackdrop`; any other sound is despawned when the state it started in ends (the
/// sign-in screen or the lobby, else the world). Does nothing without `AppState`.
void scope_sound_to_state(ecs::Trigger<ecs::OnAdd<wc3::PlayingSound>> trigger,
                          ecs::OptRes<ecs::State<AppState>> state,
                          ecs::Query<const wc3::PlayingSound&> sounds, ecs::Commands cmds);

/// Gives every `WorldBackdrop` sound not already stopping a fade of 0.6 s (runs on leaving
/// `InWorld`).
void fade_world_backdrop(
    ecs::Query<ecs::Entity, ecs::With<WorldBackdrop>, ecs::Without<wc3::Stopping>> backdrops,
    ecs::Commands cmds);

}  // namespace vornhall::play
