/*
 * Lists one bracket's live matches by the number of their kind, lowest first, and within a kind by
 * average rating, highest first. The result points into the caller's span, so it holds only as
 * long as those matches stay where they are.
 */
#include "client/play/spectate_order.hpp"

#include <algorithm>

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
    // A whole-number average over the rated fighters alone: 1500, 1601 and one unrated give 1550.
    // With nobody rated it is 0, which puts the match at the end of its kind.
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
    std::vector<const protocol::LiveMatch*> shown;
    for (const protocol::LiveMatch& match : matches) {
        if (match.bracket == bracket) {
            shown.push_back(&match);
        }
    }
    // Stable, so matches with equal keys keep the order they came in.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const protocol::LiveMatch* a, const protocol::LiveMatch* b) {
                         return goes_before(live_match_key(*a), live_match_key(*b));
                     });
    return shown;
}

}  // namespace vornhall::play
