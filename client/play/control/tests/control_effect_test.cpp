// Which loss-of-control effect applies to a unit, and what the alert band shows for the local
// unit: its control effect, else its longest school lockout.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/control/control.hpp"
#include "client/play/control/control_internal.hpp"
#include "client/play/control/tests/support/control_fixture.hpp"

namespace vornhall::play {
namespace {

using test::ControlPack;
using test::on;

TEST(ControlEffect, TheStrongestLatestEndingEffectWins) {
    ControlPack p;
    struct Case {
        const char* name;
        std::vector<protocol::UnitAura> entries;
        bool harmful_only;
        std::optional<std::string> title;
        /// Index of the winning entry.
        std::size_t winner = 0;
    };
    const std::vector<Case> cases = {
        {"stun over root", {on(p.root, 0, 90), on(p.stun, 0, 30)}, true, "Stunned", 1},
        {"stun over root, the other order",
         {on(p.stun, 0, 30), on(p.root, 0, 90)},
         true,
         "Stunned",
         0},
        {"the later-ending stun", {on(p.stun, 0, 90), on(p.stun, 0, 30)}, true, "Stunned", 0},
        {"equal ends: the later in the list",
         {on(p.stun, 0, 60), on(p.stun, 10, 60)},
         true,
         "Stunned",
         1},
        {"fear over silence", {on(p.silence, 0, 90), on(p.fear, 0, 30)}, true, "Feared", 1},
        {"immunity comes before its control", {on(p.immune_disorient, 0, 90)}, true, "Immune"},
        {"a helpful aura never reaches the alert",
         {on(p.friendly_immune, 0, 90)},
         true,
         std::nullopt},
        {"but does reach the overlays", {on(p.friendly_immune, 0, 90)}, false, "Immune"},
        {"incapacitate with a form", {on(p.polymorph, 0, 90)}, true, "Polymorphed"},
        {"disorient with a form", {on(p.hex, 0, 90)}, true, "Polymorphed"},
        {"disorient without a form", {on(p.disorient, 0, 90)}, true, "Disoriented"},
        {"a later control of equal rank replaces the earlier",
         {on(p.fear_then_horror, 0, 90)},
         true,
         "Horrified"},
        {"an aura without controls", {on(p.plain, 0, 90)}, true, std::nullopt},
        {"an aura the pack does not hold", {on(p.unknown, 0, 90)}, false, std::nullopt},
        {"no auras", {}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<ControlEffect> effect =
            current_control_effect(p.pack, c.entries, c.harmful_only);
        ASSERT_EQ(effect.has_value(), c.title.has_value()) << c.name;
        if (effect) {
            EXPECT_EQ(effect->name, *c.title) << c.name;
            EXPECT_EQ(effect->aura, &c.entries[c.winner]) << c.name;
        }
    }
}

/// The alert for a local unit with `auras` and the own part's `lockouts` at tick `now`.
std::optional<detail::AlertChoice> alert_for(const ControlPack& p,
                                             std::vector<protocol::UnitAura> auras,
                                             std::array<std::uint32_t, 7> lockouts, double now,
                                             const Lockouts& recorded = {}) {
    protocol::Snapshot latest;
    protocol::UnitState me;
    me.id = 1;
    me.health = 100;
    me.auras = std::move(auras);
    latest.units.push_back(me);
    latest.own = protocol::OwnState{};
    latest.own->lockouts = lockouts;
    return detail::choose_alert(p.pack, latest, 1, now, recorded);
}

constexpr std::size_t fire = 2;
constexpr std::size_t frost_row = 3;

TEST(ControlAlertChoice, AControlEffectWithItsTimesAndIcon) {
    ControlPack p;
    // A 4 s stun started 1 s ago.
    const std::optional<detail::AlertChoice> stun =
        alert_for(p, {on(p.stun, 1000, 1120)}, {}, 1030.0);
    ASSERT_TRUE(stun);
    EXPECT_EQ(stun->title, "Stunned");
    EXPECT_EQ(stun->detail, "3 sec");
    EXPECT_EQ(stun->color, control_look::alert);
    EXPECT_EQ(stun->aura_icon, std::optional(p.stun));
    EXPECT_FLOAT_EQ(stun->fill_percent(), 75.0f);

    // A control effect hides any lockout.
    std::array<std::uint32_t, 7> locked{};
    locked[fire] = 1200;
    EXPECT_EQ(alert_for(p, {on(p.root, 1000, 1060)}, locked, 1030.0)->title, "Rooted");

    // A helpful aura never reaches the alert: the lockout shows.
    EXPECT_EQ(alert_for(p, {on(p.friendly_immune, 1000, 1060)}, locked, 1030.0)->title,
              "Interrupted");
}

TEST(ControlAlertChoice, TheFillStaysInsideTheBar) {
    ControlPack p;
    struct Case {
        const char* name;
        std::uint32_t start;
        std::uint32_t end;
        double now;
        float fill;
        std::string detail;
    };
    const Case cases[] = {
        {"an end before the start: a full bar", 1100, 1060, 1030.0, 100.0f, "1.0 sec"},
        {"the end passed: empty", 1000, 1060, 1090.0, 0.0f, "0 sec"},
        {"a total of 0 counts as 0.001 s", 1030, 1030, 1030.0, 0.0f, "0 sec"},
        {"not started yet: never above 100 %", 1040, 1060, 1030.0, 100.0f, "1.0 sec"},
        {"halfway", 1000, 1060, 1030.0, 50.0f, "1.0 sec"},
    };
    for (const Case& c : cases) {
        const std::optional<detail::AlertChoice> alert =
            alert_for(p, {on(p.stun, c.start, c.end)}, {}, c.now);
        ASSERT_TRUE(alert) << c.name;
        EXPECT_FLOAT_EQ(alert->fill_percent(), c.fill) << c.name;
        EXPECT_EQ(alert->detail, c.detail) << c.name;
    }
}

TEST(ControlAlertChoice, TheLongestLockoutAndItsRecordedSpell) {
    ControlPack p;
    std::array<std::uint32_t, 7> locked{};
    locked[fire] = 1120;
    locked[frost_row] = 1120;
    // Fire and Frost locked for 3 s each: the later school.
    std::optional<detail::AlertChoice> alert = alert_for(p, {}, locked, 1030.0);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "Interrupted");
    EXPECT_EQ(alert->detail, "Frost spells locked · 3 sec");
    EXPECT_EQ(alert->color, control_look::schools[frost_row]);
    // Nothing recorded: the whole length is what is left, and there is no icon.
    EXPECT_FLOAT_EQ(alert->fill_percent(), 100.0f);
    EXPECT_FALSE(alert->spell_icon);

    // A recorded lockout with the same end gives its length and its spell.
    Lockouts recorded;
    recorded.schools[frost_row] = SchoolLockout{1000, 1120, content::SpellId{7}};
    alert = alert_for(p, {}, locked, 1030.0, recorded);
    EXPECT_FLOAT_EQ(alert->fill_percent(), 75.0f);
    EXPECT_EQ(alert->spell_icon, std::optional(content::SpellId{7}));
    // A slot left from an older lockout is not used.
    recorded.schools[frost_row]->end = 1100;
    alert = alert_for(p, {}, locked, 1030.0, recorded);
    EXPECT_FLOAT_EQ(alert->fill_percent(), 100.0f);
    EXPECT_FALSE(alert->spell_icon);
    // A recorded lockout without a known spell shows no icon.
    recorded.schools[frost_row] = SchoolLockout{1000, 1120, std::nullopt};
    EXPECT_FALSE(alert_for(p, {}, locked, 1030.0, recorded)->spell_icon);

    // Every lockout over: nothing.
    EXPECT_FALSE(alert_for(p, {}, locked, 1120.0));
}

TEST(ControlAlertChoice, NothingForAMissingOrDeadUnitOrWithoutTheOwnPart) {
    ControlPack p;
    protocol::Snapshot latest;
    protocol::UnitState me;
    me.id = 1;
    me.health = 100;
    latest.units.push_back(me);
    std::array<std::uint32_t, 7> locked{};
    locked[fire] = 1120;
    // No own part: no lockouts to show.
    EXPECT_FALSE(detail::choose_alert(p.pack, latest, 1, 1030.0, {}));
    latest.own = protocol::OwnState{};
    latest.own->lockouts = locked;
    EXPECT_TRUE(detail::choose_alert(p.pack, latest, 1, 1030.0, {}));
    // Another unit, or the unit dead.
    EXPECT_FALSE(detail::choose_alert(p.pack, latest, 2, 1030.0, {}));
    latest.units[0].health = 0;
    latest.units[0].auras.push_back(on(p.stun, 1000, 1120));
    EXPECT_FALSE(detail::choose_alert(p.pack, latest, 1, 1030.0, {}));
}

}  // namespace
}  // namespace vornhall::play
