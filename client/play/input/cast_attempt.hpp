#pragma once
// The cast attempt: before a spell is sent, the client checks it against the latest snapshot
// and the hero's kit (dead, match over, busy, cooldowns, locked school, form and cost, runes,
// target, range, facing, conditions, combo points) and refuses an obviously impossible action
// at once. A spell refused only because it is not ready yet is sent ahead when it will be
// ready within a short window; a ground spell starts the ground aim. Missing data (no
// snapshot, no own state, an unsynchronised clock) never refuses: the server decides.
//
//     const CastScene scene{pack, kit, session, clock_now(net), link.resolve_target};
//     try_cast(scene, spell, target.unit, feedback, intent, aiming);

#include <cstdint>
#include <optional>

#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/input_links.hpp"
#include "content/ids.hpp"
#include "net/message.hpp"

namespace vornhall::content {
struct Pack;
struct ResolvedBuild;
}  // namespace vornhall::content

namespace vornhall::protocol {
struct UnitState;
}  // namespace vornhall::protocol

namespace vornhall::session {
struct GameSession;
}  // namespace vornhall::session

namespace vornhall::online {
struct PlayerIntent;
}  // namespace vornhall::online

namespace vornhall::play {

/// What the cast checks read.
struct CastScene {
    const content::Pack& pack;
    /// The hero's kit: its spells as the build has them and its own auras.
    const content::ResolvedBuild& kit;
    const session::GameSession& session;
    /// The program clock's reading.
    net::Clock::time_point now;
    /// The action bar's target rule; none: the given target is taken as it is.
    TargetRule resolve_target = nullptr;
};

/// Ticks a queued action may be ready after now and still be sent.
inline constexpr double queue_window = 16.0;
/// Ticks of another cast that must remain for an instant spell to go during it.
inline constexpr double weave_threshold = 12.0;
/// Metres added to the range, and to the distance for the minimum range.
inline constexpr float range_tolerance = 0.5f;
/// Metres added to a melee range (at most 5 m) while caster and target both move.
inline constexpr float moving_melee_bonus = 2.4f;
/// The least cosine between the caster's facing and the way to its target.
inline constexpr float facing_limit = -0.1f;

/// The first local check of `spell` at `target` that fails, or none. With `timing` off the
/// cooldown, global-cooldown and casting checks are skipped (the action bar's usability).
/// A spell outside the kit passes.
[[nodiscard]] std::optional<LocalRefusal> attempt_action(const CastScene& scene,
                                                         const CastFeedback& feedback,
                                                         content::SpellId spell,
                                                         std::optional<std::uint16_t> target,
                                                         bool timing);

/// Tries `spell` at `target` (the target or focus, possibly none): clears `aiming`; when the
/// checks pass, starts the aim of a ground spell or writes the cast into `intent` and predicts
/// the cast and global cooldown in `feedback`; when they refuse only for being busy or not
/// ready and the spell will be ready within the window, sends (or aims) it ahead and marks it
/// queued; otherwise pushes the refusal's text.
void try_cast(const CastScene& scene, content::SpellId spell,
              std::optional<std::uint16_t> target, CastFeedback& feedback,
              online::PlayerIntent& intent, Aiming& aiming);

/// The length of `unit`'s global cooldown in ticks, never 0: the smallest override of its
/// auras, else `hero_class`'s own, else the rules' shortened by its haste (not below the
/// rules' floor). Without a unit, only the class and the rules count.
[[nodiscard]] std::uint32_t unit_global_cooldown(const content::Pack& pack,
                                                 std::optional<content::ClassId> hero_class,
                                                 const protocol::UnitState* unit);

}  // namespace vornhall::play
