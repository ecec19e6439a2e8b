#pragma once
// Whether a slot's spell could be used right now, as the bar tints it, and the small queries
// behind that judgement which the cast attempt shares: the unit a spell would go to, whether
// the line of sight to it is blocked, and the spell a bar spell stands for while stealthed.
// All read the latest snapshot; none changes anything.
//
//     const SlotLook look = slot_usability(view, 3);

#include <cstdint>
#include <optional>

#include "client/play/shared/bar_state.hpp"
#include "client/play/shared/input_links.hpp"
#include "content/ids.hpp"
#include "net/message.hpp"
#include "sim/vec2.hpp"

namespace vornhall::content {
struct SpellEntry;
}  // namespace vornhall::content

namespace vornhall::protocol {
struct Snapshot;
struct UnitState;
}  // namespace vornhall::protocol

namespace vornhall::play {

struct CastFeedback;

/// How a slot looks by its spell's usability.
enum class SlotLook : std::uint8_t {
    /// Usable, or nothing to judge: white.
    Usable = 0,
    /// Out of range, too close, or out of sight: red.
    OutOfReach = 1,
    /// Short of a resource, runes or the pet's focus: blue.
    Wanting = 2,
    /// The school is locked, or the hero cannot use it now: grey.
    Unusable = 3,
};

/// What the usability judgement reads besides the slot spell rule's sources.
struct UsabilityView {
    SlotSources slots;
    /// The current target.
    std::optional<std::uint16_t> target;
    const CastFeedback& feedback;
};

/// The look of a cast attempt's refusal (by its number); none for the refusals that leave the
/// judgement to the line of sight (no or an invalid target, not ready, and the rest).
[[nodiscard]] std::optional<SlotLook> refusal_look(LocalRefusal refusal) noexcept;

/// Whether `spell` stands apart from its school's lockout (neither greyed nor swept by it): a
/// pet's ability, or a spell its caster may use while silenced (`usable_while` lists
/// `Silence`), since a lockout silences one school.
[[nodiscard]] bool exempt_from_school_lockouts(const content::SpellEntry& spell) noexcept;

/// The look of slot `key`: its spell's locked school first (grey even out of range), then the
/// cast attempt's check without timing, then, for a spell aimed at another unit, its line of
/// sight.
[[nodiscard]] SlotLook slot_usability(const UsabilityView& view, SlotNumber key);

/// The unit `spell` of the kit goes to when `target` is given: none for spells at the caster
/// or the ground (or without a local unit); enemy spells refuse no target (6) and a teammate
/// (7) unless the spell may be aimed at friends (never at oneself); friendly spells fall back
/// on the caster unless a teammate is targeted; spells at anyone take the target, else the
/// caster. An unknown roster lets the target stand as it is. Fits `TargetRule`.
[[nodiscard]] TargetResolution resolve_spell_target(const content::ResolvedBuild& kit,
                                                    const session::GameSession& session,
                                                    content::SpellId spell,
                                                    std::optional<std::uint16_t> target,
                                                    net::Clock::time_point now);

/// Whether `spell` needs the line of sight to `unit` and it is blocked: for a pet ability
/// from the player's first pet (only when its own ability needs no owner sight), then from
/// the local unit; the gates block while they are closed.
[[nodiscard]] bool line_of_sight_blocked(const content::ResolvedBuild& kit,
                                         const session::GameSession& session,
                                         content::SpellId spell, std::uint16_t unit,
                                         net::Clock::time_point now);

/// Whether the line from `from` (metres, raised by 1.5 m) to `unit` of the snapshot (raised
/// by 1.5 m) is clear of the session's arena shapes.
[[nodiscard]] bool pet_has_line_of_sight(const session::GameSession& session,
                                         const protocol::Snapshot& snapshot,
                                         const protocol::UnitState& unit, sim::Vec3 from);

/// The spell `spell` stands for now: the replacement of the first stealth swap naming it
/// while the local unit carries a `Stealth` or `ActsStealthed` aura, else itself.
[[nodiscard]] content::SpellId stealthed_spell(const content::Pack& pack,
                                               const content::ResolvedBuild& kit,
                                               const session::GameSession& session,
                                               content::SpellId spell,
                                               net::Clock::time_point now);

}  // namespace vornhall::play
