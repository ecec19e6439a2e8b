/*
 * Finds the unit that a unit frame shows and answers fixed questions about its kind, such as its
 * group and HUD part. `resolve_frame_unit` keeps no state: on each call it takes the player's unit
 * from the session, derives the side from it, and then reads the roster or the newest snapshot.
 * Party and `Zizor` frames are numbered slots, filled by counting matching entries in roster
 * order, so the unit in a slot can change when the roster does.
 */
#include "client/play/shared/frame_subject.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "protocol/records.hpp"
#include "protocol/snapshot.hpp"
#include "session/session.hpp"

namespace vornhall::play {

namespace {

/// Which roster entries count as teammates besides the side rule.
struct PartyFilter {
    // Set in the town, where sharing a side is not enough to be a teammate.
    bool is_on = false;
    /// The party's member names; null without a party.
    const std::vector<std::string>* members = nullptr;
};

/// The side the player is on, when it is known.
struct Side {
    std::uint8_t team = 0;
    // While this is false `team` means nothing: nobody counts as a teammate, and every hero but
    // the player's own counts as an enemy.
    bool is_known = false;
};

Side side_of(const session::GameSession& session, std::optional<std::uint16_t> own);
PartyFilter party_filter(const session::GameSession& session);
bool is_hero(const protocol::RosterEntry& entry);
bool counts_as_teammate(const protocol::RosterEntry& entry, Side side,
                        std::optional<std::uint16_t> own, const PartyFilter& filter);
bool counts_as_enemy(const protocol::RosterEntry& entry, Side side,
                     std::optional<std::uint16_t> own);
std::optional<std::uint16_t> target_of_target(const session::GameSession& session,
                                              std::optional<std::uint16_t> target);
std::optional<std::uint16_t> own_pet(const session::GameSession& session,
                                     std::optional<std::uint16_t> own);

}  // namespace

int frame_group(FrameKind kind) noexcept {
    // Indexed by the numeric value of the kind, so the entries must follow the order of
    // `FrameKind`. The results are the indices that `group_part` takes; the remainder keeps a
    // value of 7 or more inside the table by wrapping it.
    static constexpr std::array<int, 7> groups{0, 1, 1, 2, 3, 4, 0};
    return groups[static_cast<std::size_t>(kind) % groups.size()];
}

// Reads one bit of the kind's numeric value: 2, 3, 6 and 7 are compact, while 0, 1, 4 and 5 are
// not. Reordering `FrameKind` changes the answer.
bool is_compact(FrameKind kind) noexcept { return (static_cast<unsigned>(kind) & 2u) != 0; }

bool is_reversed(FrameKind kind) noexcept {
    return kind == FrameKind::Target || kind == FrameKind::TargetOfTarget ||
           kind == FrameKind::Zizor;
}

HudPart group_part(int group) noexcept {
    static constexpr std::array<HudPart, 5> parts{HudPart::Player, HudPart::Target,
                                                  HudPart::Focus, HudPart::Party, HudPart::Zizor};
    // Groups outside the table take its nearest end: -1 gives `Player` and 9 gives `Zizor`.
    return parts[static_cast<std::size_t>(std::clamp(group, 0, 4))];
}

std::optional<std::uint16_t> resolve_frame_unit(FrameSubject subject,
                                                const session::GameSession* session,
                                                std::optional<std::uint16_t> target,
                                                std::optional<std::uint16_t> focus) noexcept {
    // The null test must come first, as the second test reads through the pointer.
    if (session == nullptr || session::match_state(*session) == session::MatchState::NotInWorld) {
        return std::nullopt;
    }
    const std::optional<std::uint16_t> own = session::local_unit_id(*session);
    const Side side = side_of(*session, own);
    const std::optional<protocol::server::UnitRoster>& roster = session->match.roster;
    switch (subject.kind) {
        case FrameKind::Player:
            return own;
        case FrameKind::Target:
            // Passed on as given, without checking that the roster knows the unit; the same holds
            // for the focus.
            return target;
        case FrameKind::TargetOfTarget:
            return target_of_target(*session, target);
        case FrameKind::Focus:
            return focus;
        case FrameKind::Party:
        case FrameKind::Zizor: {
            if (!roster) {
                return std::nullopt;
            }
            const PartyFilter filter = party_filter(*session);
            // NOTE: the town is no match: nobody there is the player's enemy, so the arena
            // frames stay empty rather than show whoever stands on another team.
            if (subject.kind == FrameKind::Zizor && filter.is_on) {
                return std::nullopt;
            }
            // Counts down over matching entries only: index 2 passes over two matches and returns
            // the third, however many other units stand between them.
            std::size_t skip = subject.index;
            for (const protocol::RosterEntry& entry : roster->units) {
                const bool counts = subject.kind == FrameKind::Party
                                        ? counts_as_teammate(entry, side, own, filter)
                                        : counts_as_enemy(entry, side, own);
                if (!counts) {
                    continue;
                }
                if (skip == 0) {
                    return entry.unit;
                }
                --skip;
            }
            // Fewer units match than the slot's index asks for, so the frame stays empty.
            return std::nullopt;
        }
        case FrameKind::Pet:
            return own_pet(*session, own);
    }
    // Reached only for a kind whose value matches no case above.
    return std::nullopt;
}

namespace {

Side side_of(const session::GameSession& session, std::optional<std::uint16_t> own) {
    if (!own) {
        // NOTE: a spectator sees the match from team 0's side.
        return Side{0, true};
    }
    // Without a roster, or with one that does not list the player's unit, the side stays unknown.
    if (!session.match.roster) {
        return {};
    }
    for (const protocol::RosterEntry& entry : session.match.roster->units) {
        if (entry.unit == *own) {
            return Side{entry.team, true};
        }
    }
    return {};
}

PartyFilter party_filter(const session::GameSession& session) {
    // NOTE: every player in the town shares one team, so there only the party's members are
    // teammates.
    const bool in_town = session.match.world && session.match.world->town;
    // Without world data this counts as a match, not as the town. `members` points into the
    // session, so the filter must not outlive it or a change to its friends record.
    return PartyFilter{in_town, session.friends ? &session.friends->members : nullptr};
}

bool is_hero(const protocol::RosterEntry& entry) { return entry.class_id.has_value(); }

bool counts_as_teammate(const protocol::RosterEntry& entry, Side side,
                        std::optional<std::uint16_t> own, const PartyFilter& filter) {
    // An unknown side rejects everyone here, while `counts_as_enemy` lets everyone but the player
    // through.
    if (!is_hero(entry) || !side.is_known || entry.team != side.team ||
        (own && entry.unit == *own)) {
        return false;
    }
    if (!filter.is_on) {
        return true;
    }
    // Members are matched to roster entries by exact name. Without a party the pointer is null, so
    // nobody in the town is a teammate.
    return filter.members != nullptr &&
           std::find(filter.members->begin(), filter.members->end(), entry.name) !=
               filter.members->end();
}

bool counts_as_enemy(const protocol::RosterEntry& entry, Side side,
                     std::optional<std::uint16_t> own) {
    if (!is_hero(entry) || (own && entry.unit == *own)) {
        return false;
    }
    // The first part also keeps `team` from being compared while it holds no known side.
    return !side.is_known || entry.team != side.team;
}

std::optional<std::uint16_t> target_of_target(const session::GameSession& session,
                                              std::optional<std::uint16_t> target) {
    // Targets are read from the newest snapshot, not the roster, so the answer follows the match
    // as it goes on.
    const protocol::Snapshot* newest = session::newest_snapshot(session);
    if (!target || newest == nullptr) {
        return std::nullopt;
    }
    const protocol::UnitState* unit = protocol::find_snapshot_unit(*newest, *target);
    // None both when the snapshot lacks the unit and when the unit targets nothing.
    return unit != nullptr ? unit->target : std::nullopt;
}

std::optional<std::uint16_t> own_pet(const session::GameSession& session,
                                     std::optional<std::uint16_t> own) {
    if (!own || !session.match.roster) {
        return std::nullopt;
    }
    for (const protocol::RosterEntry& entry : session.match.roster->units) {
        // Takes the first unit in roster order that the player owns; those whose owner record has
        // `flag` set are passed over.
        if (entry.owner && entry.owner->unit == *own && !entry.owner->flag) {
            return entry.unit;
        }
    }
    return std::nullopt;
}

}  // namespace
}  // namespace vornhall::play
