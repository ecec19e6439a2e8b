#pragma once
// A spell's usage conditions (the target below 20 % health, the caster stealthed, behind the
// target, the pet alive, ...) checked against the latest snapshot before the action is sent;
// the first that fails gives its refusal. `CasterAlone` and `CasterHasNoComboPoints` are left
// to the server. Missing data (no snapshot, an unknown local unit, a subject missing from the
// snapshot) never refuses.

#include <cstdint>
#include <optional>
#include <span>

#include "content/pack/condition.hpp"
#include "net/message.hpp"

namespace vornhall::content {
struct Pack;
}  // namespace vornhall::content

namespace vornhall::session {
struct GameSession;
}  // namespace vornhall::session

namespace vornhall::play {

enum class LocalRefusal : std::uint8_t;

/// The first of `conditions` (in content order) that fails for the local unit `caster`
/// casting at `target` (none: at itself), or none. A condition about the target is judged of
/// the target when one is given, else of the caster; a subject missing from the latest
/// snapshot ends the check with no refusal. Aura definitions come from `pack`.
[[nodiscard]] std::optional<LocalRefusal> spell_conditions(
    const content::Pack& pack, const session::GameSession& session,
    std::span<const content::Condition> conditions, std::optional<std::uint16_t> target,
    std::uint16_t caster, net::Clock::time_point now);

}  // namespace vornhall::play
