/*
 * Checks the rules behind the callout wheel by calling plain functions with fixed inputs, with no
 * key press or window involved. The tests follow a ping's life: the pointer picks a segment, the
 * limiter lets the ping through or names a wait, the chosen kind becomes a protocol callout, and a
 * heard callout is turned back into a text, a place and fading marks. Tests that need a match
 * build it with MatchFixture, whose sync() hands out the session the rules read. Times are passed
 * in as numbers, so no result depends on the real clock.
 */
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "client/play/callouts/callouts.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/settings/settings.hpp"

namespace vornhall::play {
namespace {
namespace callout_rules_test {

using namespace std::chrono_literals;
using test::MatchFixture;
namespace units = test::units;
namespace classes = test::classes;

/// The pointer offset at `turns` clockwise from straight up, `radius` units out.
glm::vec2 at_turn(float turns, float radius = 100.0f) {
    // Turns grow clockwise and screen y grows downwards, so up is negative y: 0 turns gives (0,
    // -radius) and 0.25 turns gives (radius, 0).
    const float a = turns * 2.0f * std::numbers::pi_v<float>;
    return {radius * std::sin(a), -radius * std::cos(a)};
}

// Each border lies halfway between two neighbouring choice centres. With three choices the centres
// fit 0, 0.25 and 0.5 turns, so the first border is (0 + 0.25) / 2 = 0.125 and the last is (0.5 +
// 1) / 2 = 0.75. The first segment starts at that last border one turn back, 0.75 - 1 = -0.25,
// which leaves no gap.
TEST(WheelSegments, ThreeAndFiveChoicesSplitTheCircle) {
    const std::vector<Segment> three = wheel_segments(3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_FLOAT_EQ(three[0].start, -0.25f);
    EXPECT_FLOAT_EQ(three[0].end, 0.125f);
    EXPECT_FLOAT_EQ(three[1].end, 0.375f);
    EXPECT_FLOAT_EQ(three[2].end, 0.75f);

    const std::vector<Segment> five = wheel_segments(5);
    ASSERT_EQ(five.size(), 5u);
    // The two extra choices fit centres at 2/3 and 5/6 turns: (0.5 + 0.6667) / 2 = 0.583333 and
    // (0.6667 + 0.8333) / 2 = 0.75. Attack keeps 0.125 to 0.375 as with three choices, so it stays
    // in place when the list grows.
    const float want[5][2] = {{-0.083333f, 0.125f},
                              {0.125f, 0.375f},
                              {0.375f, 0.583333f},
                              {0.583333f, 0.75f},
                              {0.75f, 0.916667f}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(five[i].start, want[i][0], 1e-5f) << i;
        EXPECT_NEAR(five[i].end, want[i][1], 1e-5f) << i;
    }
    // A lone choice owns the whole turn, centred on straight up; no choices give an empty list.
    EXPECT_EQ(wheel_segments(1), std::vector<Segment>{Segment(-0.5f, 0.5f)});
    EXPECT_TRUE(wheel_segments(0).empty());
}

TEST(WheelSegments, ThePointerPicksBySegmentOutsideTheDeadZone) {
    struct Case {
        std::optional<glm::vec2> offset;
        std::size_t count;
        std::optional<std::size_t> hovered;
    };
    // An angle past the last border is looked up one turn back: 0.95 - 1 = -0.05 falls between
    // -0.083333 and 0.125, so it is index 0. The last three rows fix the dead zone: 49.9 units out
    // hovers nothing, 50.0 already counts, and a missing offset hovers nothing.
    const Case cases[] = {
        {at_turn(0.875f), 5, 4},  // up-left: Controlled
        {at_turn(0.95f), 5, 0},   // wraps into Danger
        {at_turn(0.8f), 3, 0},  // the left quarter splits at 0.75: Danger above
        {at_turn(0.7f), 3, 2},  // and Assist below
        {at_turn(0.76f), 3, 0},  // and Danger above it
        {at_turn(0.25f, 49.9f), 3, std::nullopt},
        {at_turn(0.25f, 50.0f), 3, 1},
        {std::nullopt, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hovered_segment(c.offset, c.count), c.hovered)
            << (c.offset ? c.offset->x : 0.0f) << ", " << (c.offset ? c.offset->y : 0.0f);
    }
}

// The list order is the segment order, so a choice left out shifts those after it: Controlled is
// index 4 for the mage and 3 for the warrior. The final check shows that using mana is not enough
// by itself to offer OutOfMana.
TEST(WheelChoicesOffered, OutOfManaOnlyForManaHeroes) {
    MatchFixture mage(classes::mage);
    MatchFixture warrior(classes::warrior);
    const WheelChoices all{true, true, true};
    using K = CalloutKind;
    EXPECT_EQ(offer_choices(all, local_hero_uses_mana(mage.sync(), mage.pack)),
              (std::vector<K>{K::Danger, K::Attack, K::Assist, K::OutOfMana, K::Controlled}));
    EXPECT_EQ(offer_choices(all, local_hero_uses_mana(warrior.sync(), warrior.pack)),
              (std::vector<K>{K::Danger, K::Attack, K::Assist, K::Controlled}));
    EXPECT_EQ(offer_choices(WheelChoices{false, false, true}, true),
              (std::vector<K>{K::Danger, K::Attack, K::Assist}));
}

// take_ping_token returns nothing when the ping may go and the whole seconds to wait when it may
// not, keeping its state in the limiter passed in. The third ping lands at 400 ms, so the window
// ends at 5400 ms: at 1000 ms there are 4400 ms left, given as 5, and at 4500 ms there are 900 ms
// left, given as 1.
TEST(PingLimiter, ThreeAtOnceThenFiveQuietSeconds) {
    const auto start = std::chrono::steady_clock::time_point{} + 1h;
    std::optional<PingLimiter> limiter;
    const auto at = [&](std::chrono::milliseconds t) {
        return take_ping_token(limiter, start + t);
    };
    EXPECT_EQ(at(0ms), std::nullopt);
    EXPECT_EQ(at(200ms), std::nullopt);
    EXPECT_EQ(at(400ms), std::nullopt);
    EXPECT_EQ(at(1000ms), std::optional<std::uint64_t>(5));  // 4400 ms left
    EXPECT_EQ(at(4500ms), std::optional<std::uint64_t>(1));
    // The refusals did not move the window: 5 s after the last ping that went through.
    EXPECT_EQ(at(5400ms), std::nullopt);
    EXPECT_EQ(at(5401ms), std::nullopt);
    EXPECT_EQ(at(5402ms), std::nullopt);
    // The quiet time gave back all three tokens, spent at 5400, 5401 and 5402 ms. The window now
    // ends at 10402 ms, 4999 ms away, so the wait is 5 again.
    EXPECT_EQ(at(5403ms), std::optional<std::uint64_t>(5));

    EXPECT_EQ(wait_text(1), "Wait 1 second to ping again");
    EXPECT_EQ(wait_text(5), "Wait 5 seconds to ping again");
}

TEST(PingLimiter, RoundsTheWaitUp) {
    const auto start = std::chrono::steady_clock::time_point{} + 1h;
    // The pairs stand on both sides of a whole second: 4000 ms after the last ping leaves 1000 ms,
    // which is 1, while 3999 ms leaves 1001 ms, which is 2.
    for (const auto& [after_last, seconds] :
         {std::pair{4000ms, std::uint64_t{1}}, std::pair{3999ms, std::uint64_t{2}}}) {
        // Each pair needs its own limiter, or the second would start with its tokens already
        // spent.
        std::optional<PingLimiter> limiter;
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(take_ping_token(limiter, start), std::nullopt);
        }
        EXPECT_EQ(take_ping_token(limiter, start + after_last), std::optional(seconds));
    }
}

// A world point is (x, height, z) in metres and a ping point is (x, -z, height) in centimetres. So
// (400, 1.5, -2) scales to 40000, 200, 150, and the 40000 is clamped to 32767, the signed 16-bit
// limit.
TEST(PingPoints, QuantiseToSaturatedCentimetres) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(quantise_point({400.0f, 1.5f, -2.0f}), (PingPoint{32767, 200, 150}));
    EXPECT_EQ(quantise_point({-400.0f, -400.0f, 400.0f}), (PingPoint{-32768, -32768, -32768}));
    // Halves round away from zero: -0.5 becomes -1 and 12.5 becomes 13. NaN and infinity become 0
    // and are not clamped, unlike the finite 400 above.
    EXPECT_EQ(quantise_point({nan, 0.125f, 0.005f}), (PingPoint{0, -1, 13}));
    EXPECT_EQ(quantise_point({std::numeric_limits<float>::infinity(), 0.0f, 0.0f}).x, 0);
}

/// The hero (team 0) with three opponents in roster order 10, 11, 12.
class Opponents : public ::testing::Test {
protected:
    Opponents() {
        m.add_unit(units::ally, {0.0f, 0.0f}, 0, classes::mage);
        m.add_unit(10, {3.0f, 0.0f}, 1, classes::warrior);
        m.add_unit(11, {-3.0f, 0.0f}, 1, classes::rogue);
        m.add_unit(12, {20.0f, 0.0f}, 1, classes::mage);
        m.add_unit(13, {1.0f, 0.0f}, 1);  // a pet: never an opponent
        // The fixture's own hero is entry 0 and the ally entry 1, so entries 2 and 3 are units 10
        // and 11. Adding a unit ahead of them would move the names to the wrong units.
        m.roster.units[2].name = "Grom";
        m.roster.units[3].name = "Shade";
    }
    MatchFixture m;
};

// The order matters beyond this test: callout_text is given this list and numbers opponents by it.
TEST_F(Opponents, CountHeroesOfOtherTeamsInRosterOrder) {
    EXPECT_EQ(zizor_opponents(&m.sync()), (std::vector<std::uint16_t>{10, 11, 12}));
    EXPECT_TRUE(zizor_opponents(nullptr).empty());
}

// The match is changed in place between checks, and sync() is called again each time so that the
// rule reads the new state. The pet stands 1 m from the origin, nearer than units 10 and 11, and
// still is not picked.
TEST_F(Opponents, TheNearestLivingOneWithinReachIsTheTarget) {
    // Both 3 m away: the earlier in arena order wins.
    std::optional<PingTarget> found = nearest_opponent(m.sync(), PingPoint{0, 0, 0});
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, (PingTarget{10, 300, 0, 0, "Grom"}));
    // The target carries its own position, not the pinged point.
    found = nearest_opponent(m.sync(), PingPoint{-250, 10, 0});
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, (PingTarget{11, -300, 0, 0, "Shade"}));
    // Dead opponents and ones 2.6 m below the point are passed over.
    m.unit(10).health = 0;
    m.unit(11).height = -260;
    EXPECT_EQ(nearest_opponent(m.sync(), PingPoint{0, 0, 0}), std::nullopt);
    // The height limit is inclusive: 250 cm below the point still counts, 260 cm does not.
    m.unit(11).height = -250;
    EXPECT_EQ(nearest_opponent(m.sync(), PingPoint{0, 0, 0})->unit, 11);
    // 4.9 m across is near enough, 5.1 m is not.
    EXPECT_EQ(nearest_opponent(m.sync(), PingPoint{1510, 0, 0})->unit, 12);
    // Unit 12 stands at 2000 cm, so it is 490 cm from 1510 and 510 cm from 1490.
    EXPECT_EQ(nearest_opponent(m.sync(), PingPoint{1490, 0, 0}), std::nullopt);
}

TEST(ChosenCallouts, EachChoiceSendsItsVariant) {
    const PingPoint point{100, -200, 30};
    const PingTarget target{11, -300, 5, 7, "Shade"};
    using K = CalloutKind;
    struct Case {
        K kind;
        bool has_point;
        bool has_target;
        std::optional<std::size_t> index;
    };
    // The index is the variant alternative expected. Attack has two forms: 0 carries the pinged
    // point, 1 the target unit with its position. Danger, Attack and Assist send nothing without a
    // point, while OutOfMana and Controlled need none. The last row holds a value outside those
    // kinds, which sends nothing even with a point and a target.
    const Case cases[] = {
        {K::Danger, true, false, 2},
        {K::Danger, false, false, std::nullopt},
        {K::Attack, true, false, 0},
        {K::Attack, true, true, 1},
        {K::Attack, false, false, std::nullopt},
        {K::Assist, true, false, 4},
        {K::Assist, false, false, std::nullopt},
        {K::OutOfMana, false, false, 5},
        {K::Controlled, false, false, 6},
        {static_cast<K>(9), true, true, std::nullopt},
    };
    for (const Case& c : cases) {
        CalloutWheel wheel;
        wheel.is_open = true;
        wheel.choices = {c.kind};
        wheel.hovered = 0;
        wheel.point = c.has_point ? std::optional(point) : std::nullopt;
        wheel.target = c.has_target ? std::optional(target) : std::nullopt;
        const std::optional<protocol::Callout> sent = chosen_callout(wheel);
        ASSERT_EQ(sent.has_value(), c.index.has_value()) << static_cast<int>(c.kind);
        if (!sent) {
            continue;
        }
        EXPECT_EQ(sent->index(), *c.index);
        // Heard back, the callout shows as the kind that sent it, at its own point.
        EXPECT_EQ(heard_kind(*sent), c.kind);
        // The target case has to be tested first: its index 1 is also at most 4, but it carries
        // the target's place and not the pinged point.
        if (c.has_target) {
            EXPECT_EQ(heard_point(*sent), (PingPoint{-300, 5, 7}));
            EXPECT_EQ(heard_unit(*sent), std::optional<std::uint16_t>(11));
        } else if (*c.index <= 4) {
            EXPECT_EQ(heard_point(*sent), point);
        } else {
            EXPECT_EQ(heard_point(*sent), std::nullopt);
        }
    }
    // No hover, or a hover past the choices: nothing.
    CalloutWheel wheel;
    wheel.choices = {K::Danger};
    wheel.point = point;
    EXPECT_EQ(chosen_callout(wheel), std::nullopt);
    wheel.hovered = 1;
    EXPECT_EQ(chosen_callout(wheel), std::nullopt);
    // Variant 3, which the wheel never sends, is heard as an attack on its unit.
    const protocol::Callout three = protocol::CalloutPointUnit<3>{1, 2, 3, 12};
    EXPECT_EQ(heard_kind(three), K::Attack);
    EXPECT_EQ(heard_unit(three), std::optional<std::uint16_t>(12));
}

TEST_F(Opponents, HeardCalloutsReadByKind) {
    const session::GameSession& s = m.sync();
    const std::vector<std::uint16_t> opponents = zizor_opponents(&s);
    const auto text = [&](protocol::Callout call, std::uint16_t sender = units::ally) {
        return callout_text(call, s, m.pack, sender, opponents);
    };
    EXPECT_EQ(text(protocol::CalloutPoint<0>{}), "Attack here!");
    EXPECT_EQ(text(protocol::CalloutPoint<2>{}), "Danger here!");
    EXPECT_EQ(text(protocol::CalloutPoint<4>{}), "Assist me!");
    EXPECT_EQ(text(protocol::Empty<6>{}), "I'm CC'd!");
    // The number is the unit's place in the opponents list counted from 1: unit 11 is second in
    // 10, 11, 12. A unit outside the list gets the bare text.
    EXPECT_EQ(text(protocol::CalloutPointUnit<1>{0, 0, 0, 11}), "Attack Zizor 2: Shade");
    EXPECT_EQ(text(protocol::CalloutPointUnit<3>{0, 0, 0, 11}), "Attack Zizor 2: Shade");
    EXPECT_EQ(text(protocol::CalloutPointUnit<1>{0, 0, 0, 13}), "Attack!");  // a pet
    EXPECT_EQ(text(protocol::CalloutPointUnit<1>{0, 0, 0, 99}), "Attack!");  // unknown
    EXPECT_EQ(text(protocol::CalloutPointUnit<1>{}), "Attack!");             // no unit

    // Mana: the ally is a mage; the warrior uses Rage; an unknown sender has none.
    m.unit(units::ally).resource = 400;
    // The 17 characters end at the opening bracket, so this checks that a percentage follows but
    // not its value; mana_percent has its own test.
    EXPECT_EQ(text(protocol::Empty<5>{}).substr(0, 17), "I'm out of mana (");
    EXPECT_EQ(text(protocol::Empty<5>{}, 10), "I'm out of mana");
    EXPECT_EQ(text(protocol::Empty<5>{}, 99), "I'm out of mana");
}

// 0.5 of 100 is half a percent and rounds to 1. Mana above the maximum is held at 100.
TEST(HeardCallouts, ManaPercentRoundsHalvesUp) {
    EXPECT_EQ(mana_percent(40.0f, 100.0f), 40);
    EXPECT_EQ(mana_percent(0.5f, 100.0f), 1);
    EXPECT_EQ(mana_percent(0.5f, 0.0f), 50);  // a maximum of 0 counts as 1
    EXPECT_EQ(mana_percent(300.0f, 100.0f), 100);
}

// A floor ping shrinks evenly from 1.26 to 0.7 over 0.15 s, so halfway, at 0.075 s, it is (1.26 +
// 0.7) / 2 = 0.98, and it then keeps 0.7. Its fade comes later: still opaque at 0.49 s, half gone
// at 0.85 s and clear at 1.2 s.
TEST(HeardCallouts, PingsAndBannersAgeOnTheirCurves) {
    EXPECT_NEAR(floor_ping_scale(0.0f), 1.26f, 1e-6f);
    EXPECT_NEAR(floor_ping_scale(0.075f), 0.98f, 1e-6f);
    EXPECT_NEAR(floor_ping_scale(0.15f), 0.7f, 1e-6f);
    EXPECT_NEAR(floor_ping_scale(1.0f), 0.7f, 1e-6f);
    EXPECT_FLOAT_EQ(floor_ping_alpha(0.49f), 1.0f);
    EXPECT_NEAR(floor_ping_alpha(0.85f), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(floor_ping_alpha(1.2f), 0.0f);
    EXPECT_FLOAT_EQ(banner_alpha(3.9f), 1.0f);
    EXPECT_NEAR(banner_alpha(4.5f), 0.5f, 1e-6f);
}

}  // namespace callout_rules_test
}  // namespace
}  // namespace vornhall::play
