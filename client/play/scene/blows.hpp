#pragma once
// Units act on what the server reports, and blows land on time. `start_event_clips` turns a
// tick's casts, ranged shots and melee swings into the one-shot clips of the units'
// `ZizorUnit`, spins units whose spell asks for it, measures each unit's auto-attack period and
// records in `Blows` when each of this frame's hits is to be seen. `blow_offset` finds where in
// an attack sequence the weapon lands: it poses the model through the sequence in 10 ms steps,
// follows the fastest weapon or hand node and takes the moment it slows after its fastest
// movement; the answer is kept in `ImpactFrames` per model and sequence.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/core/log_once.hpp"

#include "client/play/scene/scene.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/play/shared/shared.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::online {
struct NetState;
struct ServerEvent;
}  // namespace vornhall::online

namespace vornhall::play {

// --- Blow offsets ---

/// Sequences longer than this (ms) are not measured: their blow is the default share.
inline constexpr float longest_measured_ms = 60'000.0f;

/// The speeds (units a second) between successive points taken 10 ms apart: n points give
/// n − 1 values, fewer than two none.
[[nodiscard]] std::vector<float> segment_speeds(std::vector<glm::vec3> points);

/// Milliseconds from the start of sequence `sequence` of `model` to its blow, from
/// `frames` or measured and kept there: 0 for a sequence the model lacks; 0.4 × its length
/// when it is shorter than 40 ms, longer than a minute, has no weapon or hand node, or no
/// node moving faster than 150 units a second; else the first 10 ms step after the fastest
/// at which the fastest node has slowed below half its peak, within [0.15, 0.85] of the length.
[[nodiscard]] float blow_offset(ImpactFrames& frames, asset::AssetId<wc3::ModelAsset> id,
                                const wc3::ModelAsset& model, std::size_t sequence);

// --- Clips from the match's events ---

/// The unit's auto attack: its class's for a hero, its pet record's for a pet, none for the
/// dummy. One without a projectile speed is a melee swing, one with it a ranged shot.
[[nodiscard]] const content::CheckedAutoAttack* unit_auto_attack(const content::Pack& pack,
                                                                 const ZizorUnit& unit) noexcept;

/// An action clip as the match's events start it: from `now` for 0.8 s, at its start.
[[nodiscard]] Clip event_clip(Instant now, AnimKind kind);

/// Starts `clip` on `unit` with its blow 150 ms after its start and gives the blow's instant;
/// when a predicted swing shows already and its blow lies within 0.25 s before and 0.3 s after
/// `now`, keeps that swing (closing its window so it is not held) and answers its blow.
Instant start_blow_clip(ZizorUnit& unit, Instant now, Clip clip);

/// The longest a blow's presentation waits for its blow, seconds.
inline constexpr float most_blow_delay = 0.6f;

/// How long a presentation of `unit`'s blow waits from `now`: the time until its instant in
/// `blows`, at most `most_blow_delay`; none without an entry or once the instant has passed.
[[nodiscard]] std::optional<float> blow_delay_left(const Blows& blows, std::uint16_t unit,
                                                  Instant now);

/// Sets `unit`'s blow instant in `blows`, replacing an earlier one.
void set_blow_instant(Blows& blows, std::uint16_t unit, Instant at);

/// What `start_event_clips` remembers: the server ids it has warned of.
struct ClipMemory {
    log::Once<std::uint16_t> warned_spells;
};

/// `BlowTiming`: empties `Blows`, then starts the clips, spins and blows of this frame's tick
/// events. Events of units without an entity are ignored; a spell the pack does not hold
/// starts nothing (one warning per id).
void start_event_clips(ecs::MessageReader<online::ServerEvent> events,
                       ecs::NonSend<online::NetState> net, ecs::Res<Content> content,
                       ecs::Res<content::visuals::Visuals> visuals,
                       ecs::Res<UnitEntities> units, ecs::ResMut<Blows> blows,
                       ecs::Query<ZizorUnit&> shown, ecs::Local<ClipMemory> memory);

}  // namespace vornhall::play
