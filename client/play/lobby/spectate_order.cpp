#include "client/play/lobby/spectate_order.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/stable_sort.hpp"

namespace vornhall::play {

LiveMatchKey live_match_key(const protocol::LiveMatch& match) {
    // NOTE: summed wide, so even an absurdly long team list from the server cannot wrap.
    std::uint64_t sum = 0;
    std::uint64_t count = 0;
    for (const std::vector<protocol::LivePlayer>& team : match.teams) {
        for (const protocol::LivePlayer& fighter : team) {
            if (fighter.rating) {
                sum += *fighter.rating;
                ++count;
            }
        }
    }
    const std::uint64_t average = count == 0 ? 0 : sum / count;
    return LiveMatchKey{static_cast<std::uint8_t>(match.kind), static_cast<std::uint32_t>(average)};
}

bool goes_before(const LiveMatchKey& a, const LiveMatchKey& b) {
    if (a.kind != b.kind) {
        return a.kind < b.kind;
    }
    return a.average > b.average;
}

std::vector<const protocol::LiveMatch*> spectate_order(
    std::span<const protocol::LiveMatch> matches, protocol::Bracket bracket) {
    // NOTE: each key walks both teams, so it is taken once per match, not once per comparison.
    std::vector<std::pair<LiveMatchKey, const protocol::LiveMatch*>> keyed;
    for (const protocol::LiveMatch& match : matches) {
        if (match.bracket == bracket) {
            keyed.emplace_back(live_match_key(match), &match);
        }
    }
    core::stable_sort(keyed.begin(), keyed.end(),
                      [](const auto& a, const auto& b) { return goes_before(a.first, b.first); });
    std::vector<const protocol::LiveMatch*> shown;
    shown.reserve(keyed.size());
    for (const auto& [key, match] : keyed) {
        shown.push_back(match);
    }
    return shown;
}

}  // namespace vornhall::play
