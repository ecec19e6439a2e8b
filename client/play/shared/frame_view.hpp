#pragma once
// What every frame system reads of the match in one frame: the session, the target and the
// focus, the newest snapshot and the roster, with the lookups they share (a subject's unit,
// a unit's roster entry, the local role) and the side colours of health bars. Content ids
// that arrive from the server go through `UnknownContent`, which logs each unknown id once.

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

#include "engine/core/log_once.hpp"
#include "engine/ui/color.hpp"

#include "client/play/shared/frame_subject.hpp"
#include "content/ids.hpp"
#include "content/pack/pack.hpp"
#include "protocol/records.hpp"
#include "protocol/snapshot.hpp"

namespace vornhall::session {
struct GameSession;
}  // namespace vornhall::session
namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online

namespace vornhall::play {

/// The session's view of the match as the frames read it in one frame.
struct FrameView {
    const session::GameSession* session = nullptr;
    std::optional<std::uint16_t> target;
    std::optional<std::uint16_t> focus;
    /// Null without a snapshot.
    const protocol::Snapshot* newest = nullptr;
    /// Null while the server has not sent the roster.
    const std::vector<protocol::RosterEntry>* roster = nullptr;
    /// The local unit while playing.
    std::optional<std::uint16_t> own;
    /// The session has a role: watching or playing.
    bool in_world = false;

    [[nodiscard]] std::optional<std::uint16_t> resolve(FrameSubject subject) const noexcept;
    /// The unit's record in the newest snapshot, or null.
    [[nodiscard]] const protocol::UnitState* unit(std::uint16_t id) const noexcept;
    /// The subject's unit in the newest snapshot, or null.
    [[nodiscard]] const protocol::UnitState* unit_of(FrameSubject subject) const noexcept;
    /// The first roster entry of `id`, or null.
    [[nodiscard]] const protocol::RosterEntry* entry(std::uint16_t id) const noexcept;
    /// The first roster entry owned by `owner` whose owner flag is clear: its pet.
    [[nodiscard]] const protocol::RosterEntry* pet_of(std::uint16_t owner) const noexcept;
    /// The team the player reads sides against: team 0 while watching, the local unit's team
    /// while playing with a roster that lists it, else none.
    [[nodiscard]] std::optional<std::uint8_t> reference_team() const noexcept;
};

/// The network's current session, or null.
[[nodiscard]] const session::GameSession* session_of(const online::NetState& net) noexcept;

/// The view of the session held by `session` (null: no session).
[[nodiscard]] FrameView frame_view(const session::GameSession* session,
                                   std::optional<std::uint16_t> target,
                                   std::optional<std::uint16_t> focus) noexcept;

/// The frames' view while the session's clock runs: the view, the pack and the server time
/// in fractional ticks.
struct TimedView {
    FrameView view;
    const content::Pack* pack = nullptr;
    double now = 0.0;
};

/// The timed view of the network's session; none without a session, without a pack (null)
/// or while the session's clock is not synced.
[[nodiscard]] std::optional<TimedView> timed_view(const online::NetState& net,
                                                  std::optional<std::uint16_t> target,
                                                  std::optional<std::uint16_t> focus,
                                                  const content::Pack* pack);

/// The class and spec of a roster entry packed as the roster keeps them: bit 0 class known,
/// bits 8..15 the class, bit 16 spec known, bits 24..31 the spec index (0: nothing known).
[[nodiscard]] std::uint32_t roster_class_word(const protocol::RosterEntry* entry) noexcept;

namespace frame_colors {
inline constexpr ui::Color health_green = ui::srgba(0.15f, 0.75f, 0.2f);
inline constexpr ui::Color health_red = ui::srgba(0.82f, 0.1f, 0.08f);
inline constexpr ui::Color health_blue = ui::srgba(0.2f, 0.45f, 0.95f);
}  // namespace frame_colors

/// The side colour of a unit's health (no class colour): green outside a match; watching,
/// blue for team 0 and red for the others; playing, green for the local unit's team and red
/// for the others; green whenever an entry is missing.
[[nodiscard]] ui::Color side_health_color(const FrameView& view,
                                          const protocol::RosterEntry* entry) noexcept;

/// Content ids from the server that the pack does not hold, each logged once (resource).
struct UnknownContent {
    log::Once<content::SpellId> spells;
    log::Once<content::AuraId> auras;
    log::Once<content::ClassId> classes;
};

/// The pack's spell, aura or class of an id from the server; null (and one warning per id
/// and run) when the pack does not hold it. `unknown` may be null (nothing is logged).
[[nodiscard]] const content::SpellEntry* checked_spell(const content::Pack& pack,
                                                       content::SpellId id,
                                                       UnknownContent* unknown);
[[nodiscard]] const content::AuraEntry* checked_aura(const content::Pack& pack,
                                                     content::AuraId id, UnknownContent* unknown);
[[nodiscard]] const content::ClassEntry* checked_class(const content::Pack& pack,
                                                       content::ClassId id,
                                                       UnknownContent* unknown);

}  // namespace vornhall::play
