/*
 * Checks the order in which live matches are listed for spectators, from the sort key up to the
 * finished list. `live_match_key` turns a match into its kind and the average of the ratings
 * present, `goes_before` compares two such keys, and `spectate_order` keeps one bracket's matches
 * and sorts them by it. Lower kinds come first, then higher averages, and equal keys stay in list
 * order.
 */
#include "client/play/lobby/spectate_order.hpp"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vornhall::play {
namespace {

using protocol::Bracket;
using protocol::LiveMatch;
using protocol::LiveMatchKind;
using Ratings = std::vector<std::optional<std::uint16_t>>;

// Builds a match from ratings alone, since names play no part in the order. An empty list makes a
// side with no fighters, which is different from a fighter whose rating is missing.
LiveMatch match(std::uint64_t id, LiveMatchKind kind, Ratings first, Ratings second,
                Bracket bracket = Bracket::TwoVsTwo) {
    LiveMatch m;
    m.id = id;
    m.kind = kind;
    m.bracket = bracket;
    for (std::size_t team = 0; team < 2; ++team) {
        for (std::optional<std::uint16_t> rating : team == 0 ? first : second) {
            protocol::LivePlayer fighter;
            fighter.name = "fighter";
            fighter.rating = rating;
            m.teams[team].push_back(fighter);
        }
    }
    return m;
}

// Reads through the pointers that `spectate_order` returns, so the list given to it has to be
// still alive here.
std::vector<std::uint64_t> ids(const std::vector<const LiveMatch*>& order) {
    std::vector<std::uint64_t> out;
    for (const LiveMatch* m : order) {
        out.push_back(m->id);
    }
    return out;
}

struct KeyCase {
    std::string name;
    LiveMatchKind kind;
    Ratings first;
    Ratings second;
    LiveMatchKey key;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class SpectateKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SpectateKey, AveragesThePresentRatings) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(live_match_key(match(1, c.kind, c.first, c.second)), c.key);
}

constexpr std::optional<std::uint16_t> none = std::nullopt;

// Missing ratings leave the divisor as well as the sum: 1800, none and 1600 give 3400 / 2 = 1700.
// With nothing to divide by, the average is 0. The last case adds up to 393209, far beyond 16
// bits, and 393209 / 6 is cut to 65534, so the sum needs a wider type than the ratings.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpectateKey,
    ::testing::Values(
        KeyCase{"KindIsItsByte", LiveMatchKind::Duel, {2400}, {2400}, {2, 2400}},
        KeyCase{"NoRatingsAverageZero", LiveMatchKind::Rated, {none, none}, {none}, {0, 0}},
        KeyCase{"NoFightersAverageZero", LiveMatchKind::Unrated, {}, {}, {1, 0}},
        KeyCase{"MissingRatingsAreNotCounted", LiveMatchKind::Rated, {1800, none}, {1600},
                {0, 1700}},
        KeyCase{"TheAverageIsTruncated", LiveMatchKind::Rated, {1500}, {1501}, {0, 1500}},
        KeyCase{"BothTeamsCountTogether", LiveMatchKind::Rated, {2000}, {1000}, {0, 1500}},
        KeyCase{"TopRatingsTruncateToo", LiveMatchKind::Rated, {65535, 65535, 65535},
                {65535, 65535, 65534}, {0, 65534}}),
    [](const auto& info) { return info.param.name; });

// Matches 2, 4 and 7 tie only because 3001 / 2 is cut to 1500, so a rounded or fractional average
// would break this order.
TEST(SpectateOrder, KindFirstThenHighestAverageWithTiesInListOrder) {
    const std::vector<LiveMatch> live = {
        match(1, LiveMatchKind::Duel, {2400}, {2400}),
        match(2, LiveMatchKind::Unrated, {1500}, {1501}),
        match(3, LiveMatchKind::Rated, {none}, {none}),
        match(4, LiveMatchKind::Unrated, {1500}, {}),
        match(5, LiveMatchKind::Rated, {1800, none}, {1600}),
        match(6, LiveMatchKind::Rated, {}, {}),
        match(7, LiveMatchKind::Unrated, {2000}, {1000}),
        match(8, LiveMatchKind::Rated, {2100}, {none}),
    };
    // Rated: 8 (2100), 5 (1700), then 3 and 6 (no ratings, in list order); unrated: 2, 4
    // and 7 all average 1500 and keep their order; the duel last, despite its 2400.
    EXPECT_EQ(ids(spectate_order(live, Bracket::TwoVsTwo)),
              (std::vector<std::uint64_t>{8, 5, 3, 6, 2, 4, 7, 1}));
    // The list itself keeps its order.
    EXPECT_EQ(live[0].id, 1u);
    EXPECT_EQ(live[7].id, 8u);
}

// Matches 1 and 3 both average 1500, so the duel comes after the rated one by its kind.
TEST(SpectateOrder, OnlyTheChosenBracketIsShown) {
    const std::vector<LiveMatch> live = {
        match(1, LiveMatchKind::Rated, {1500}, {1500}, Bracket::OneVsOne),
        match(2, LiveMatchKind::Rated, {2500}, {2500}, Bracket::SoloShuffle),
        match(3, LiveMatchKind::Duel, {1500}, {1500}, Bracket::OneVsOne),
        match(4, LiveMatchKind::Rated, {1900}, {1900}, Bracket::OneVsOne),
    };
    EXPECT_EQ(ids(spectate_order(live, Bracket::OneVsOne)),
              (std::vector<std::uint64_t>{4, 1, 3}));
    EXPECT_EQ(ids(spectate_order(live, Bracket::SoloShuffle)), (std::vector<std::uint64_t>{2}));
    EXPECT_TRUE(spectate_order(live, Bracket::ThreeVsThree).empty());
    EXPECT_TRUE(spectate_order({}, Bracket::TwoVsTwo).empty());
}

// Equal keys must compare false, since the standard sorts require a strict weak ordering. The last
// line shows that no rating outweighs the kind.
TEST(SpectateOrder, TheComparisonIsAStrictOrder) {
    EXPECT_TRUE(goes_before({0, 0}, {1, 3000}));
    EXPECT_TRUE(goes_before({1, 1600}, {1, 1500}));
    EXPECT_FALSE(goes_before({1, 1500}, {1, 1500}));
    EXPECT_FALSE(goes_before({2, 2400}, {0, 0}));
}

}  // namespace
}  // namespace vornhall::play
