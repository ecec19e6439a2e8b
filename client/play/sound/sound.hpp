#pragma once
// The match sounds: the sound plugin reads and checks the sounds text once (into
// `ResolvedSounds`, shared as `Sounds`), keeps the listener 1.8 m above the unit the player
// watches, and turns the server's tick events into blows, voices, casting loops and goes-off
// sounds, the local hero's steps into footsteps, and each stay in the world into its
// ambience and music. It also gives every button its click (`ButtonAudio`).
//
// The systems write `SoundCue`, `PreloadSound` and `StopHeld` messages and `Listener`; the
// model sound module plays them in PostUpdate of the same frame.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/core/clock.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/shared/shared.hpp"
#include "client/wc3/format/manifest.hpp"

namespace vornhall::session {
struct GameSession;
}  // namespace vornhall::session

namespace vornhall::play {

/// Reads and checks the sounds, inserts `ResolvedSounds`, `Sounds`, `SoundsStartup`,
/// `Voice`, `Backdrop`, `Playlist` and `ButtonAudio`, and schedules the match-sound systems
/// in `PlaySet::Present` (the blows after `BlowTiming`) with the resets on leaving
/// `InWorld`. Reads the play plugin's `Content` when there is one, else builds a pack of its
/// own to resolve the sounds' names. Needs the network module and the model sound module.
struct SoundPlugin {
    /// The sounds text to read; none reads the built-in one.
    std::optional<std::string> sounds_text;
    /// The music generator's starting state; none takes it from the wall clock.
    std::optional<std::uint32_t> playlist_seed;
    void build(ecs::App& app) const;
};

/// What reading the sounds at start cost (resource).
struct SoundsStartup {
    /// Seconds spent reading and checking the sounds (with the pack, when one was built).
    double seconds = 0.0;
    /// The play plugin's pack served; false when a pack was built for the sounds alone.
    bool shared_pack = false;
};

// NOTE: the match-sound module's own resources; the toolkit's `toolkit::Backdrop` is a panel.
namespace sound {

/// The voice lines' memory (resource; back to its start on leaving the world).
struct Voice {
    static constexpr std::uint32_t start_random = 0x9E3779B9u;
    /// Frame-clock seconds when the last "YesAttack" line was drawn successfully.
    std::optional<float> last;
    /// Xorshift state of the voice draws.
    std::uint32_t random = start_random;
    bool operator==(const Voice&) const = default;
};

/// Whether this stay's ambience has been started (resource; false on leaving the world).
struct Backdrop {
    bool started = false;
    bool operator==(const Backdrop&) const = default;
};

/// The music playlist (resource; carries over from stay to stay).
struct Playlist {
    /// Index into the music list of the track last started.
    std::optional<std::uint64_t> last_track;
    /// Xorshift state of the picks; never 0.
    std::uint32_t random = 1;
    bool operator==(const Playlist&) const = default;
};

}  // namespace sound

/// The listener's height above the ground plane, metres.
inline constexpr float listener_height = 1.8f;
/// The volume factor of other units' sounds in the town.
inline constexpr float town_far_volume = 0.35f;

/// The playlist's starting state for a wall-clock reading: its nanoseconds within the
/// second plus one; 1 for a reading before 1970.
[[nodiscard]] std::uint32_t playlist_seed_at(WallClock::time_point now) noexcept;

/// One xorshift step (13, 17, 5) of a 32-bit state; returns the new state.
std::uint32_t step_xorshift(std::uint32_t& state) noexcept;

/// The track picked with state `state` (already stepped) among `count` tracks (at least 1):
/// never `previous` when there are two or more tracks.
[[nodiscard]] std::uint64_t pick_track(std::uint32_t state, std::uint64_t count,
                                       std::optional<std::uint64_t> previous) noexcept;

/// The world positions of the shown units' entities, as the sound systems read them.
using UnitPlaces = ecs::Query<const transform::GlobalTransform&>;

/// Where a unit's sounds play: 1 m above its entity's world position; none without an
/// entity, a live one, or a global transform.
[[nodiscard]] std::optional<glm::vec3> unit_sound_position(const UnitPlaces& places,
                                                           const UnitEntities& units,
                                                           std::uint16_t unit);

/// 0.35 for a unit other than the local one and its own pets while the player stands in
/// the town; 1 otherwise (no session, a spectator, an arena).
[[nodiscard]] float town_volume_scale(const session::GameSession* session,
                                      std::uint16_t unit) noexcept;

/// The model's own sound of `kind` ("custom/{slug}/{kind}") when the manifest has that row.
[[nodiscard]] std::optional<std::string> custom_sound_for_model(const wc3::ManifestAsset* manifest,
                                                                std::string_view model_path,
                                                                std::string_view kind);

}  // namespace vornhall::play
