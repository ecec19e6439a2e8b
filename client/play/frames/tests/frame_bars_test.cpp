/*
 * Checks the calculations behind the frames: the health that periodic auras will still take, the
 * shield's span, the health and resource texts, the choice of resource pool, and the cutting of
 * names. The tests call the functions directly with tables of cases and run no frames; where a
 * content pack is needed, MatchFixture supplies it. The doomed sum is checked twice, against
 * figures worked out by hand and against a slow reference sum on random auras.
 */
#include "client/play/frames/frame_bars.hpp"

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/frames/frame_looks.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"

namespace vornhall::play {
namespace {

using test::MatchFixture;
namespace classes = test::classes;

// Serves both as the end tick of an aura that never expires and as the ceiling at which the sums
// stop growing.
constexpr std::uint32_t never = std::numeric_limits<std::uint32_t>::max();

// --- Doomed health ---

/// The sum as first written: every remaining tick one by one, saturating at 32 bits.
std::uint32_t tick_by_tick(const PeriodicTicks& a, std::uint64_t now) {
    // Takes a 64-bit value so that a product is formed in full before it is clamped. In 32 bits it
    // would wrap first and come out small.
    const auto sat = [](std::uint64_t v) {
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, never));
    };
    // The number of whole intervals that fit before the end: (250 - 100) / 30 gives 5. An aura
    // that ends before its period starts gives 0, so the loop does not run. The interval must not
    // be 0.
    const std::uint64_t last =
        (a.expiry > a.period_start ? a.expiry - a.period_start : 0) / a.interval;
    // Rounds up, so a tick due exactly now still counts: at 130 it is (30 + 29) / 30 = 1, at 161
    // it is (61 + 29) / 30 = 3. The floor of 1 is there because the first tick comes one interval
    // after the start, not at it.
    const std::uint64_t since = now > a.period_start ? now - a.period_start : 0;
    const std::uint64_t next = std::max<std::uint64_t>((since + a.interval - 1) / a.interval, 1);
    std::uint32_t total = 0;
    for (std::uint64_t k = next; k <= last; ++k) {
        std::uint64_t multiplier = 1;
        if (a.grows != 0) {
            // Growth is measured at the start of the tick's interval, hence k - 1. With start 100,
            // interval 30, end 250 and growth 3, tick 3 gives 60 * 3 / 150 = 1 and so a multiplier
            // of 2, and tick 5 gives 120 * 3 / 150 = 2 and so 3.
            const std::uint32_t due = sat(a.period_start + sat((k - 1) * a.interval));
            const std::uint32_t after = due > a.applied ? due - a.applied : 0;
            // At least 1, so an aura that ends no later than it was applied does not cause a
            // division by zero.
            const std::uint32_t span = std::max<std::uint32_t>(
                a.expiry > a.applied ? a.expiry - a.applied : 0, 1);
            multiplier = std::min<std::uint32_t>(sat(std::uint64_t{after} * a.grows) / span,
                                                 a.grows - 1u) + 1;
        }
        // Clamped after each tick, so a sum that has reached the ceiling stays there instead of
        // wrapping round.
        total = sat(std::uint64_t{total} + sat(std::uint64_t{a.amount} * multiplier));
    }
    return total;
}

TEST(DoomedHealth, CountsTheTicksStillToComeWithTheirGrowth) {
    struct Case {
        std::string name;
        PeriodicTicks aura;
        std::uint64_t now;
        std::uint32_t expected;
    };
    // The first aura deals 40 every 30 ticks from 100 to 250, which makes five ticks and 200 in
    // all. The one that ends at 120 has no room for a single interval. Without an end, even one
    // tick in 30 gives about 143 million ticks of 40, more than 32 bits hold, so the ceiling is
    // expected.
    const std::vector<Case> cases{
        {"ticks 1 to 5 remain, the one due now included", {40, 30, 100, 100, 250, 0}, 130, 200},
        {"growth m = 3 runs 1, 1, 2, 2, 3", {40, 30, 100, 100, 250, 3}, 130, 40 * 9},
        {"the ticks already past are gone", {40, 30, 100, 100, 250, 0}, 161, 120},
        {"after the last tick nothing is left", {40, 30, 100, 100, 250, 0}, 251, 0},
        {"an aura that ends before its first tick", {40, 30, 100, 100, 120, 0}, 100, 0},
        {"never expiring, every tick", {40, 1, 100, 100, never, 0}, 130, never},
        {"never expiring, every 30 ticks", {40, 30, 100, 100, never, 0}, 130, never},
        {"never expiring and growing", {40, 30, 100, 100, never, 4}, 130, never},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(remaining_periodic(c.aura, c.now), c.expected) << c.name;
    }
    // The growth case from above, tick by tick: the multipliers add up to the 9 used there.
    const PeriodicTicks growing{40, 30, 100, 100, 250, 3};
    std::vector<std::uint32_t> multipliers;
    for (std::uint64_t k = 1; k <= 5; ++k) {
        multipliers.push_back(growth_multiplier(growing, k));
    }
    EXPECT_EQ(multipliers, (std::vector<std::uint32_t>{1, 1, 2, 2, 3}));
}

TEST(DoomedHealth, ClosedFormAgreesWithTheTickByTickSum) {
    // The fixed seed makes each run draw the same auras, so a failure can be repeated.
    std::mt19937 random(77);
    const auto pick = [&](std::uint32_t low, std::uint32_t high) {
        return std::uniform_int_distribution<std::uint32_t>(low, high)(random);
    };
    // Every seventh aura may have an amount up to the 32-bit limit, to reach the ceiling, and
    // every fifth may grow by up to 255. The ranges overlap so that ends before starts and times
    // after the end occur too, while staying small enough for the reference loop.
    for (int i = 0; i < 4000; ++i) {
        PeriodicTicks aura;
        aura.amount = pick(1, i % 7 == 0 ? never : 2000);
        aura.interval = pick(1, 40);
        aura.applied = pick(0, 300);
        aura.period_start = pick(0, 300);
        aura.expiry = pick(0, 900);
        aura.grows = static_cast<std::uint8_t>(pick(0, i % 5 == 0 ? 255 : 6));
        const std::uint64_t now = pick(0, 1000);
        ASSERT_EQ(remaining_periodic(aura, now), tick_by_tick(aura, now))
            << "amount " << aura.amount << " interval " << aura.interval << " applied "
            << aura.applied << " start " << aura.period_start << " expiry " << aura.expiry
            << " grows " << int(aura.grows) << " now " << now;
    }
}

TEST(DoomedHealth, ShareOfCurrentHealthFromThePacksPeriodicAuras) {
    MatchFixture m;
    // Five ticks of 40 make 200, and 200 of the 800 current health is 0.25; measured against the
    // maximum it would be 0.2. The plain aura and the unknown id 999 add nothing, and only the
    // latter is logged.
    const content::AuraId dot = m.add_aura({content::checked_modifier::Periodic{30, 40.0f}});
    const content::AuraId plain = m.add_aura({});
    protocol::UnitState unit;
    unit.health = 800;
    unit.max_health = 1000;
    protocol::UnitAura on;
    on.aura = dot;
    on.start = 100;
    on.fourth = 100;
    on.end = 250;
    on.eighth = 40;
    unit.auras.push_back(on);
    on.aura = plain;
    unit.auras.push_back(on);
    on.aura = 999;
    unit.auras.push_back(on);
    UnknownContent unknown;
    EXPECT_FLOAT_EQ(doomed_fraction(m.pack, unit, 130, &unknown), 0.25f);
    EXPECT_TRUE(unknown.auras.has_told(999));
    EXPECT_EQ(unknown.auras.size(), 1u);

    // The sum is now far above the health left, so the share is capped at 1. With no health there
    // is nothing to divide by and the share is 0.
    unit.auras[0].end = never;
    EXPECT_FLOAT_EQ(doomed_fraction(m.pack, unit, 130), 1.0f) << "a never-ending aura";
    unit.health = 0;
    EXPECT_FLOAT_EQ(doomed_fraction(m.pack, unit, 130), 0.0f) << "the dead";
}

// --- Shields and texts ---

TEST(FrameBars, ShieldStartsAfterHealthAndNeverRunsPastTheEnd) {
    struct Case {
        std::uint16_t health, max;
        std::uint64_t absorb;
        float left, width;
    };
    // Left and width are percentages of the bar. At 30% health a shield of 90% would reach 120%,
    // so it is moved back to start at 10 and end at 100. The 5000 shield is cut to the full width,
    // and a unit with no health or no maximum gets no shield.
    const std::vector<Case> cases{{300, 1000, 900, 10.0f, 90.0f},
                                  {300, 1000, 200, 30.0f, 20.0f},
                                  {1000, 1000, 5000, 0.0f, 100.0f},
                                  {300, 0, 900, 0.0f, 0.0f},
                                  {0, 1000, 900, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        const auto [left, width] = shield_span(c.health, c.max, c.absorb);
        EXPECT_FLOAT_EQ(left, c.left) << c.health << "/" << c.max << " +" << c.absorb;
        EXPECT_FLOAT_EQ(width, c.width) << c.health << "/" << c.max << " +" << c.absorb;
    }
}

TEST(FrameBars, HealthAndResourceTexts) {
    // A maximum of 0 is shown as 1. The frames with a percentage round down, so 999 of 1000 is not
    // yet 100%, and no health at all reads as Dead whatever the kind.
    EXPECT_EQ(health_text(FrameKind::Player, 750, 1000), "750 / 1000");
    EXPECT_EQ(health_text(FrameKind::Target, 750, 0), "750 / 1");
    EXPECT_EQ(health_text(FrameKind::TargetOfTarget, 750, 1000), "75%");
    EXPECT_EQ(health_text(FrameKind::Party, 999, 1000), "99%");
    EXPECT_EQ(health_text(FrameKind::Focus, 0, 1000), "Dead");

    using content::ResourceKind;
    // Rage and Energy show the rounded amount alone, and an empty Rage pool shows nothing. Mana
    // and RunicPower add the maximum, with a negative amount raised to 0 and a maximum of 0 raised
    // to 1.
    EXPECT_EQ(resource_text({ResourceKind::Rage, 100.0f, {}, 23.4f}), "23");
    EXPECT_EQ(resource_text({ResourceKind::Rage, 100.0f, {}, 0.0f}), "");
    EXPECT_EQ(resource_text({ResourceKind::Energy, 100.0f, {}, 99.5f}), "100");
    EXPECT_EQ(resource_text({ResourceKind::Mana, 5000.0f, {}, 1200.0f}), "1200 / 5000");
    EXPECT_EQ(resource_text({ResourceKind::RunicPower, 0.0f, {}, -3.0f}), "0 / 1");
}

// --- Resource pools ---

TEST(ResourcePool, FormPoolSpecManaAndTheClasslessCases) {
    MatchFixture m;
    // Adds an aura whose form asks for the given resource to be shown. With no kind it is still a
    // form, but one that names no resource.
    const auto shows = [&](std::optional<content::ResourceKind> kind) {
        const content::AuraId aura = m.add_aura({});
        m.pack.auras[aura].form = content::CheckedForm{std::nullopt, kind, false, false};
        return aura;
    };
    using content::ResourceKind;
    const content::AuraId energy = shows(ResourceKind::Energy);
    const content::AuraId mana = shows(ResourceKind::Mana);
    const content::AuraId plain_form = shows(std::nullopt);
    const content::AuraId focus = shows(ResourceKind::Focus);
    // The spec's 5000 and the class's 2000 differ, so the expected maximum tells which of the two
    // was used.
    m.pack.classes[classes::mage].specs.emplace_back();
    m.pack.classes[classes::mage].specs.back().mana = 5000.0f;
    m.pack.classes[classes::mage].resource.max = 2000.0f;

    const auto word = [](content::ClassId id, std::optional<std::uint8_t> spec) {
        protocol::RosterEntry entry;
        entry.class_id = id;
        entry.second = spec;
        return roster_class_word(&entry);
    };
    // The snapshot counts in tenths: 12000 stands for 1200.0 in the primary pool and 555 for 55.5
    // in the further one.
    const auto with = [](std::vector<content::AuraId> auras) {
        protocol::UnitState unit;
        unit.resource = 12000;
        unit.pools = {555};
        for (content::AuraId id : auras) {
            protocol::UnitAura on;
            on.aura = id;
            unit.auras.push_back(on);
        }
        return unit;
    };
    struct Case {
        std::string name;
        std::uint32_t word;
        protocol::UnitState unit;
        std::optional<ShownPool> expected;
    };
    const content::CheckedPool knight = m.pack.classes[classes::knight].resource;
    const content::CheckedPool knight_energy = m.pack.classes[classes::knight].pools[0].pool;
    // The class's primary pool is the fallback: it is used when the first form aura names no kind,
    // even if a later one does, and when the class has no pool of the named kind. A spec index
    // past the end keeps the class's maximum. Without a class in the word or in the pack there is
    // no pool at all.
    const std::vector<Case> cases{
        {"a form showing the further Energy pool", word(classes::knight, std::nullopt),
         with({energy}),
         ShownPool{ResourceKind::Energy, knight_energy.max, knight_energy.rates, 55.5f}},
        {"only the first form aura counts", word(classes::knight, std::nullopt),
         with({plain_form, energy}),
         ShownPool{knight.kind, knight.max, knight.rates, 1200.0f}},
        {"a form showing a kind the class has no pool for", word(classes::knight, std::nullopt),
         with({focus}), ShownPool{knight.kind, knight.max, knight.rates, 1200.0f}},
        {"a form showing the primary kind", word(classes::mage, 0), with({mana}),
         ShownPool{ResourceKind::Mana, 5000.0f, {}, 1200.0f}},
        {"a spec past the class's keeps its max", word(classes::mage, 4), with({}),
         ShownPool{ResourceKind::Mana, 2000.0f, {}, 1200.0f}},
        {"no class known", 0, with({energy}), std::nullopt},
        {"a class the pack does not hold", word(200, std::nullopt), with({}), std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<ShownPool> pool = unit_resource_pool(m.pack, c.word, c.unit);
        // Copies the expected rates over, so the comparison covers the kind, the maximum and the
        // amount but not the rates.
        if (pool && c.expected) {
            pool->rates = c.expected->rates;
        }
        EXPECT_EQ(pool, c.expected) << c.name;
    }
    // Class 3 sits in the second byte and spec 2 in the fourth. The low bit is set as well, so
    // even class 0 gives a word other than 0, which the table above uses for no class.
    EXPECT_EQ(word(3, 2), 1u | (3u << 8) | (1u << 16) | (2u << 24));
}

// --- Names ---

TEST(NameFitting, CutsOnceFromTheLaidOutWidth) {
    struct Case {
        std::string name;
        std::string wanted;
        std::optional<std::size_t> kept;
        float room;
        float width;
        std::optional<std::string> expected;
    };
    const std::string long_name = "Abcdefghijklmnopqrstu";  // 21 characters
    // The average character width decides the cut. 21 characters over 210 pixels are 10 each, so a
    // room of 100 holds ten: nine letters and the ellipsis. With 9 already kept, 100 pixels cover
    // those and the ellipsis, so a room of 50 leaves four letters. The accented name has 13
    // characters over 120 pixels, and a room of 40 holds four, so three are kept.
    const std::vector<Case> cases{
        {"21 characters into a room of ten", long_name, std::nullopt, 100.0f, 210.0f,
         "Abcdefghi\u2026"},
        {"a cut that ends in a space loses it", "Abcdefgh stuvwxyzabcd", std::nullopt, 100.0f,
         210.0f, "Abcdefgh\u2026"},
        {"a room of one character still shows one", long_name, std::nullopt, 10.0f, 210.0f,
         "A\u2026"},
        {"it fits: nothing happens", long_name, std::nullopt, 210.0f, 210.0f, std::nullopt},
        {"half a pixel over still fits", long_name, std::nullopt, 209.6f, 210.0f, std::nullopt},
        {"no room: nothing happens", long_name, std::nullopt, 0.0f, 210.0f, std::nullopt},
        {"an already cut name is cut further", long_name, 9, 50.0f, 100.0f, "Abcd\u2026"},
        {"characters, not bytes", "\u00c5s\u00e9\u00efr\u00f6n\u00e5\u00e9\u00efr\u00f6n",
         std::nullopt, 40.0f, 120.0f, "\u00c5s\u00e9\u2026"},
    };
    // An empty result means that the shown text can stay as it is. Only the text is compared, not
    // the other contents of the result.
    for (const Case& c : cases) {
        const std::optional<FittedName> fitted = fit_name(c.wanted, c.kept, c.room, c.width);
        EXPECT_EQ(fitted ? std::optional(fitted->text) : std::nullopt, c.expected) << c.name;
    }
}

TEST(NameFitting, BannerLumaPicksTheNameColours) {
    // A grey has the same luma as its channels for any weights that add up to 1, so the last
    // colour sits right on the limit and shows that the comparison is strict.
    EXPECT_TRUE(is_light_banner(ui::srgba(1.0f, 0.96f, 0.41f)));
    EXPECT_FALSE(is_light_banner(ui::srgba(0.77f, 0.12f, 0.23f)));
    EXPECT_FALSE(is_light_banner(ui::srgba(0.6f, 0.6f, 0.6f))) << "0.6 exactly is dark";
}

}  // namespace
}  // namespace vornhall::play
