#pragma once
// One unit of a match (hero, pet or practice dummy) on screen: `ZizorUnit` is the component
// of the entity that shows it, the unit's memory on the client side. The spawner creates it,
// the placement keeps its motion fields, and the action and animation systems keep its
// animation state; every other feature reads it to know which server unit an entity shows.
// Also the unit's own random generator and three lookups over its model's sequences that
// keep their answers in the component.
//
// Sections: Kinds and keys -- The component -- Random choices -- Sequence lookups

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/asset/handle.hpp"

#include "client/wc3/format/model.hpp"
#include "net/message.hpp"

namespace vornhall::play {

// --- Kinds and keys ---

/// A unit's animation kind; a unit's pose in a snapshot uses the same numbering.
enum class AnimKind : std::uint8_t {
    Stand = 0,
    Ready = 1,
    Walk = 2,
    Attack = 3,
    Spell = 4,
    Death = 5,
    AuraPose = 6,
    Channel = 7,
    Victory = 8,
};

/// An instant of the program's clock (`clock_now`).
using Instant = net::Clock::time_point;

/// An attack variant as picked: not picked yet, picked but none fits, or a sequence index.
struct VariantPick {
    enum class State : std::uint8_t { Unpicked, None, Index };
    State state = State::Unpicked;
    /// The sequence, meaningful when `state` is `Index`.
    std::size_t index = 0;

    [[nodiscard]] static VariantPick none() noexcept { return {State::None, 0}; }
    [[nodiscard]] static VariantPick of(std::size_t sequence) noexcept {
        return {State::Index, sequence};
    }
    bool operator==(const VariantPick&) const = default;
};

/// The identity of a pose, compared field by field.
struct PoseKey {
    /// 0 predicted or server cast, 1 clip, 2 idle fidget, 3 aura pose, `plain` a continuous
    /// pose, `never` (only in `started_pose`) no action started yet.
    std::uint16_t tag = plain;
    /// The aura of an aura pose.
    std::uint16_t aura = 0;
    /// The unit's `cast_serial` with bit 31 set, for cast poses.
    std::uint32_t serial = 0;
    /// The start of the clip, for clip poses.
    Instant clip_start{};

    static constexpr std::uint16_t plain = 0xFFFF;
    static constexpr std::uint16_t never = 0xFFFE;
    bool operator==(const PoseKey&) const = default;
};

/// A one-shot action of a unit.
struct Clip {
    /// The model sequence to play by name; none plays the sequence of `kind`.
    std::optional<std::string> sequence_name;
    /// When present, the first frame shown starts the sequence so that its blow frame comes
    /// this many milliseconds after `start`; then it is cleared.
    std::optional<float> blow_lead;
    Instant start{};
    /// The animation system shortens or lengthens it.
    Instant end{};
    /// Milliseconds into the sequence at which the clip starts.
    float offset = 0.0f;
    /// Set the first frame the clip is shown.
    bool begun = false;
    /// Set by the form change for its own clip.
    bool hold = false;
    AnimKind kind = AnimKind::Attack;
    bool operator==(const Clip&) const = default;
};

// --- The component ---

/// The unit an entity shows and its whole state on screen (component). A unit that is
/// neither hero nor pet is the practice dummy. Times are instants of the program's clock.
struct ZizorUnit {
    /// The model sequence the animation last showed.
    std::optional<std::size_t> shown_sequence{};
    /// The attack variant picked for the next predicted swing.
    VariantPick swing_variant{};
    /// The start of the clip for which `clip_variant` was picked.
    Instant clip_variant_start{};
    VariantPick clip_variant{};
    /// Sequences that can serve as idle fidgets, gathered once per model.
    std::optional<std::vector<std::size_t>> fidget_sequences{};
    std::optional<Instant> next_fidget_at{};
    std::size_t fidget_sequence = 0;
    std::optional<Instant> fidget_until{};
    /// State of the unit's xorshift generator (`unit_seed` at spawn).
    std::uint32_t rng = 0;
    /// The spell sequence of the unit's current form.
    std::optional<std::string> form_spell_sequence{};
    /// The one-shot action to play.
    std::optional<Clip> clip{};
    /// Smoothed facing angle, radians counter-clockwise from east.
    std::optional<float> yaw{};
    /// The latest snapshot shows the local unit casting.
    bool server_cast = false;
    std::uint32_t server_cast_start = 0;
    /// Issue instant of the local player's cast attempt last seen, and its spell.
    std::optional<Instant> cast_issued_at{};
    std::uint16_t cast_issued_spell = 0;
    std::optional<Instant> cast_seen_at{};
    /// Counts the local unit's cast starts; part of the cast pose key.
    std::uint32_t cast_serial = 0;
    /// A predicted cast that the server has not confirmed yet.
    bool cast_pending = false;
    /// A spin of the whole model: its start and length in seconds.
    std::optional<Instant> spin_at{};
    float spin_length = 0.0f;
    /// Start of the pop-in after a model swap.
    std::optional<Instant> appear_at{};
    /// The model being preloaded for a form change.
    std::optional<asset::Handle<wc3::ModelAsset>> pending_model{};
    /// 2 nothing pending, 1 a form's model, 0 the base model.
    std::uint16_t pending_state = 2;
    std::uint16_t pending_aura = 0;
    /// A visible model swap just happened; the placement starts the pop-in.
    bool swap_pending = false;
    /// The swing (predicted, or announced by the server) whose blow is awaited.
    std::optional<Instant> swing_start{};
    Instant swing_blow_at{};
    /// Set for a swing this client predicted, clear for one the server announced.
    bool swing_open = false;
    /// Ground position (metres) at the last placement, and when it was taken.
    glm::vec2 last_position{0.0f};
    std::optional<Instant> last_position_at{};
    /// The unit's last auto-attack swing reported by the server, and the measured period.
    std::optional<Instant> last_swing_at{};
    std::optional<net::Clock::duration> swing_period{};
    /// The swing instant for which a predicted swing was last started.
    std::optional<Instant> swing_played{};
    PoseKey shown_pose{};
    std::size_t started_sequence = 0;
    PoseKey started_pose{PoseKey::never, 0, 0, {}};
    /// Seconds left of the take-off or landing dip.
    float bob = 0.0f;
    /// The unit moves (with hysteresis on `speed`).
    bool moving = false;
    /// The unit is more than 0.1 m above its floor.
    bool airborne = false;
    /// The kind lookup's answers for the current model, by `AnimKind`.
    std::unordered_map<std::uint8_t, std::optional<std::size_t>> sequence_cache{};
    /// Smoothed ground velocity, metres a second.
    glm::vec2 velocity{0.0f};
    /// The unit shows a form's model, and the aura that gave it.
    bool morphed = false;
    std::uint16_t morph_aura = 0;
    /// Smoothed ground speed, metres a second.
    float speed = 0.0f;
    /// Height of the model above its floor: the unit's height above it plus `hover`.
    float lift = 0.0f;
    /// Fixed height of a flying pet's model above the unit; 0 for heroes and the dummy.
    float hover = 0.0f;
    /// Smoothed model scale from auras.
    float aura_scale = 1.0f;
    bool is_hero = false;
    /// The class id, meaningful when `is_hero`.
    std::uint8_t class_id = 0;
    bool is_pet = false;
    /// The pet kind, meaningful when `is_pet`.
    std::uint8_t pet = 0;
    /// The server's unit id.
    std::uint16_t unit = 0;
    /// The unit walks backwards.
    bool backpedal = false;
    /// The current form uses the alternate sequences.
    bool alternate = false;
    /// The kind last shown; `no_kind` for none.
    std::uint8_t shown_kind = no_kind;

    static constexpr std::uint8_t no_kind = 0xFF;
    bool operator==(const ZizorUnit&) const = default;
};

// --- Random choices ---

/// The generator seed of a unit: ((unit + 1) × 0x85EBCA6B) xor 0x9E3779B9, wrapping.
[[nodiscard]] std::uint32_t unit_seed(std::uint16_t unit) noexcept;

/// Advances `state` by one xorshift step (13, 17, 5) and returns the new state.
std::uint32_t next_random(std::uint32_t& state) noexcept;

// --- Sequence lookups ---

/// The model system's choice of a sequence for an animation kind (0 to 8), honouring the
/// alternate flag; none when nothing fits.
using KindLookup = std::optional<std::size_t> (*)(std::span<const wc3::Sequence> sequences,
                                                  std::uint8_t kind, bool alternate);

/// The model system's kind lookup (`wc3::find_sequence_for`), the numbering being the same.
[[nodiscard]] std::optional<std::size_t> wc3_kind_lookup(std::span<const wc3::Sequence> sequences,
                                                         std::uint8_t kind, bool alternate);

/// The first sequence whose name equals `name` once both are normalised (words joined by
/// single spaces, ASCII lowered).
[[nodiscard]] std::optional<std::size_t> find_sequence_named(
    std::span<const wc3::Sequence> sequences, std::string_view name);

/// Whether a sequence name makes an attack variant: trimmed and lowered, "attack" followed by
/// nothing, or by dashes and blanks and a number ("Attack - 1", "attack 2").
[[nodiscard]] bool is_attack_name(std::string_view name) noexcept;

/// The indices, in order, of the sequences whose names make attack variants.
[[nodiscard]] std::vector<std::size_t> attack_sequences(std::span<const wc3::Sequence> sequences);

/// The sequence the unit plays for `kind`, answered once per model through `sequence_cache`:
/// Ready is "stand ready" or else Stand's; Spell the form's spell sequence when the form
/// names one the model has; Victory "stand victory" only, and never in an alternate form;
/// every other kind (and the fallbacks) asks `lookup` with the unit's `alternate` flag.
[[nodiscard]] std::optional<std::size_t> sequence_for_kind(
    ZizorUnit& unit, std::span<const wc3::Sequence> sequences, AnimKind kind,
    KindLookup lookup = wc3_kind_lookup);

/// A random attack variant other than `previous`, drawn from the unit's generator; none when
/// the model has fewer than two variants (the caller falls back to the kind lookup).
[[nodiscard]] std::optional<std::size_t> pick_attack_variant(
    ZizorUnit& unit, std::span<const wc3::Sequence> sequences, VariantPick previous);

}  // namespace vornhall::play
