#pragma once
// The order of the spectate list: within the shown bracket, rated matches first, then
// unrated ones, then duels; within each kind the match whose fighters have the highest
// average rating first; equal matches keep the order the server listed them in.

#include <cstdint>
#include <span>
#include <vector>

#include "protocol/records.hpp"

namespace vornhall::play {

/// The sort key of one live match.
struct LiveMatchKey {
    /// The kind's byte: 0 rated, 1 unrated, 2 duel.
    std::uint8_t kind = 0;
    /// The truncated average of the ratings its fighters have (both teams together; fighters
    /// without a rating do not count); 0 when none has one.
    std::uint32_t average = 0;
    bool operator==(const LiveMatchKey&) const = default;
};

/// The sort key of `match`.
[[nodiscard]] LiveMatchKey live_match_key(const protocol::LiveMatch& match);

/// Whether `a` goes before `b`: a smaller kind, or the same kind and a larger average.
[[nodiscard]] bool goes_before(const LiveMatchKey& a, const LiveMatchKey& b);

/// The matches of `bracket` among `matches`, in spectate-list order (a stable sort, so equal
/// keys keep their order in `matches`). The list itself is not reordered.
[[nodiscard]] std::vector<const protocol::LiveMatch*> spectate_order(
    std::span<const protocol::LiveMatch> matches, protocol::Bracket bracket);

}  // namespace vornhall::play
