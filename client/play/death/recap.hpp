#pragma once
// The combat recap for the death notice: the last eight blows and crowd-control effects that
// struck the player's own unit, as short lines ("Frostbolt · Bo  -1,500 (crit)",
// "Polymorph · Bo (Incapacitate)"). It stops taking lines when that unit dies, so the lines
// stay those of the death, and starts over empty once a snapshot newer than the death shows
// the unit alive again. Leaving the world empties it.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "engine/app/app.hpp"

#include "content/records/auras.hpp"
#include "protocol/sim_types.hpp"

namespace vornhall::content {
struct Pack;
}  // namespace vornhall::content

namespace vornhall::online {
struct NetState;
struct ServerEvent;
}  // namespace vornhall::online

namespace vornhall::session {
struct GameSession;
}  // namespace vornhall::session

namespace vornhall::play {

struct Content;

/// Adds `Recap` (kept when present) with its reset on leaving `InWorld`, and `collect_recap`
/// in `PlaySet::Session`. Needs the network module and `Content`.
struct RecapPlugin {
    void build(ecs::App& app) const;
};

/// What a recap line tells of.
enum class RecapKind : std::uint8_t {
    /// Damage taken.
    Blow = 0,
    /// A crowd-control aura gained.
    CrowdControl = 1,
};

/// One finished line of the recap.
struct RecapLine {
    std::string text;
    RecapKind kind = RecapKind::Blow;
    bool operator==(const RecapLine&) const = default;
};

/// The local player's combat recap (resource; empty and collecting by default).
struct Recap {
    /// Oldest first, at most `most_recap_lines`.
    std::deque<RecapLine> lines;
    /// The local unit died; no line is added until a later snapshot shows it alive.
    bool frozen = false;
    /// The server tick of the events that froze the recap (meaningful while frozen): only a
    /// snapshot newer than it can show the unit alive again.
    std::uint64_t frozen_at = 0;
    bool operator==(const Recap&) const = default;
};

/// Lines a recap keeps at most.
inline constexpr std::size_t most_recap_lines = 8;

/// The word a recap line names a diminishing-returns category by ("Stun", "Rush stun").
[[nodiscard]] std::string_view category_word(content::DrCategory category) noexcept;

/// `amount` in decimal with a comma before every group of three digits from the right
/// ("12,000").
[[nodiscard]] std::string grouped_amount(std::uint32_t amount);

/// The recap line of one tick event about `local`, none for an event that makes none:
/// damage of more than 0 taken, or an aura with a category gained. Units are named by
/// `session`'s roster ("Unit {}" otherwise), spells and auras by `pack` ("Spell {}",
/// "Aura {}" for an id it does not hold); either may be null.
[[nodiscard]] std::optional<RecapLine> recap_line(const protocol::SimEvent& event,
                                                  std::uint16_t local,
                                                  const session::GameSession* session,
                                                  const content::Pack* pack);

/// `PlaySet::Session`: turns the frame's tick events about the local unit into lines, freezes
/// on its death and starts over when a newer snapshot shows it alive; without a session or a
/// local unit it only marks the events read.
void collect_recap(ecs::NonSend<online::NetState> net, ecs::Res<Content> content,
                   ecs::ResMut<Recap> recap, ecs::MessageReader<online::ServerEvent> events);

}  // namespace vornhall::play
