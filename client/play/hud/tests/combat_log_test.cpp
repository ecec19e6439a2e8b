// The combat log: the sentence of each event kind it tells, the names it uses, the cap of 50
// lines, its change marks and its reset when the world is left.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/hud/hud_internal.hpp"
#include "client/play/hud/tests/hud_fixture.hpp"
#include "content/pack/lookups.hpp"

namespace vornhall::play::hud {
namespace {
namespace combat_log_test {

using namespace detail;
using test::combat;
using test::hero;
namespace ev = protocol::event;

/// Counts the frames in which `CombatLog` was written (resource).
struct LogWrites {
    int count = 0;
};
void count_log_writes(ecs::Res<CombatLog> log, ecs::ResMut<LogWrites> writes) {
    // A resource that was just added also reads as changed, so that frame is left out. Several
    // lines appended in one frame count as one write.
    if (log.is_changed() && !log.is_added()) {
        ++writes->count;
    }
}

// Calls combat_line directly, without an app. Ids are looked up by name in the built-in pack and
// the expected sentences take their names from it too, so renaming a spell's display text does not
// break these tests.
class CombatLines : public ::testing::Test {
protected:
    CombatLines() {
        frostbolt = *content::find_spell_id(*pack, "mage.frostbolt");
        penance = *content::find_spell_id(*pack, "priest.penance");
        chilled = *content::find_aura_by_name(*pack, "mage.chilled");
        // The first hidden aura will do. If the pack has none, the optional stays empty and the
        // test that needs it fails with a message.
        for (std::size_t id = 0; id < pack->auras.size(); ++id) {
            if (pack->auras[id].hidden) {
                hidden = static_cast<content::AuraId>(id);
                break;
            }
        }
    }
    // All calls within one test share the same record of unknown ids, so a test can check
    // afterwards what was gathered over several lines.
    std::optional<std::string> line(const protocol::SimEvent& event, bool in_town = false) {
        return combat_line(event, LineContext{*pack, &roster, in_town, &unknown});
    }
    std::string spell(content::SpellId id) { return pack->spells.at(id).name; }
    std::string aura(content::AuraId id) { return pack->auras.at(id).name; }

    // Member initialisers run before the constructor's body, so the pack is already there when the
    // body looks up its ids.
    std::shared_ptr<const content::Pack> pack = scripted::builtin_pack();
    // Ana (1) and her wolf (5) against Bo (3); unit 17 is in no roster.
    protocol::server::UnitRoster roster{
        {hero(1, 0, "Ana"), test::pet(5, 0, 1), hero(3, 1, "Bo")}};
    UnknownIds unknown;
    content::SpellId frostbolt = 0;
    content::SpellId penance = 0;
    content::AuraId chilled = 0;
    std::optional<content::AuraId> hidden;
};

// Each row pairs an event with its sentence, and a row without a sentence expects the event to be
// left out of the log.
TEST_F(CombatLines, TellEachKindOfEvent) {
    const std::string bolt = spell(frostbolt);
    const std::string chill = aura(chilled);
    struct Case {
        protocol::SimEvent event;
        std::optional<std::string> line;
    };
    // Several rows differ in one value to fix a boundary. A heal of 0 is told only if it has
    // overheal, damage of 0 with 700 absorbed is told, and a burn of 0 is not. Damage with both a
    // spell and an aura is told by the spell. Unit 5 has a roster entry as a pet, yet its line
    // uses its number just as unit 17's does. For Event17 and Event18 the inner value decides
    // whether there is a line.
    const Case cases[] = {
        {ev::Phase{protocol::phase::Open{100}}, "The gates open!"},
        {ev::Phase{protocol::phase::Preparation{100}}, "The match starts over"},
        {ev::Phase{protocol::phase::Over{0, 100}}, std::nullopt},
        {ev::ManaBurn{3, 1, 420}, "Bo burns 420 of Ana's mana"},
        {ev::ManaBurn{3, 1, 0}, std::nullopt},
        {ev::Interrupted{3, frostbolt, {}}, "Bo's " + bolt + " is interrupted"},
        {ev::Damage{3, 1, std::nullopt, frostbolt, std::nullopt, 1520, 300, 0, true},
         "Bo's " + bolt + " crits Ana for 1520 (300 absorbed)"},
        {ev::Damage{5, 3, std::nullopt, std::nullopt, std::nullopt, 88, 0, 0, true},
         "Unit 5's attack crits Bo for 88"},
        {ev::Damage{17, 3, std::nullopt, std::nullopt, std::nullopt, 88, 0, 0, false},
         "Unit 17's attack hits Bo for 88"},
        {ev::Damage{3, 1, std::nullopt, frostbolt, chilled, 10, 0, 0, false},
         "Bo's " + bolt + " hits Ana for 10"},
        {ev::Damage{3, 1, std::nullopt, std::nullopt, chilled, 12, 0, 0, false},
         "Bo's " + chill + " hits Ana for 12"},
        {ev::Damage{3, 1, std::nullopt, frostbolt, std::nullopt, 0, 700, 0, false},
         "Bo's " + bolt + " hits Ana for 0 (700 absorbed)"},
        {ev::Dodge{3, 1, std::nullopt}, "Ana dodges Bo's attack"},
        {ev::Dodge{3, 1, frostbolt}, "Ana dodges Bo's " + bolt},
        {ev::Heal{1, 1, penance, std::nullopt, 120, 40, false},
         "Ana's " + spell(penance) + " heals Ana for 120 (40 overheal)"},
        {ev::Heal{1, 3, penance, std::nullopt, 300, 0, true},
         "Ana's " + spell(penance) + " critically heals Bo for 300"},
        {ev::Heal{1, 1, penance, std::nullopt, 0, 0, false}, std::nullopt},
        {ev::Heal{1, 1, penance, std::nullopt, 0, 50, false},
         "Ana's " + spell(penance) + " heals Ana for 0 (50 overheal)"},
        {ev::Reflect{1, 3, frostbolt}, "Ana reflects " + bolt},
        {ev::Ground{1, 3, frostbolt}, "Ana grounds " + bolt},
        {ev::Gain{1, chilled, 3, 0}, "Ana gains " + chill},
        {ev::Event17{1, chilled, {2}}, "Ana's ward stops " + chill},
        {ev::Event17{1, chilled, {1}}, std::nullopt},
        {ev::Event18{1, chilled, {4}}, "Ana's " + chill + " is dispelled"},
        {ev::Event18{1, chilled, {0}}, std::nullopt},
        {ev::StackDispelled{1, chilled}, "A stack of Ana's " + chill + " is dispelled"},
        {ev::Died{3, 1}, "Bo dies"},
        {ev::Ready{1}, "Ana is ready"},
        {ev::AllReady{}, "Everyone is ready"},
        {ev::CastStart{3, frostbolt, 1, 0}, std::nullopt},
        {ev::Event13{1, 3}, std::nullopt},
        {ev::Event20{1, {}, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Many rows expect no line and would look alike in a failure, so the message adds the
        // index of the event's kind.
        EXPECT_EQ(line(c.event), c.line) << c.line.value_or("(none)") << " of kind "
                                         << c.event.index();
    }
}

TEST_F(CombatLines, HiddenAurasAndTownPhasesAreNotTold) {
    ASSERT_TRUE(hidden.has_value()) << "the built-in content has a hidden aura";
    EXPECT_EQ(line(ev::Gain{1, *hidden, 1, 0}), std::nullopt);
    // The same two phases are told in the table above, where in_town keeps its default of false;
    // only the flag differs here.
    EXPECT_EQ(line(ev::Phase{protocol::phase::Open{100}}, true), std::nullopt);
    EXPECT_EQ(line(ev::Phase{protocol::phase::Preparation{100}}, true), std::nullopt);
    EXPECT_EQ(line(ev::Died{1, std::nullopt}, true), "Ana dies") << "other events are told";
}

TEST_F(CombatLines, NameWhatTheyDoNotKnowByItsId) {
    // Valid ids are indexes below the size of the pack's lists, so an id of size plus something is
    // sure to be unknown.
    const auto far_spell = static_cast<content::SpellId>(pack->spells.size() + 7);
    const auto far_aura = static_cast<content::AuraId>(pack->auras.size() + 3);
    EXPECT_EQ(line(ev::Interrupted{3, far_spell, {}}),
              "Bo's Spell " + std::to_string(far_spell) + " is interrupted");
    EXPECT_EQ(line(ev::Gain{1, far_aura, 1, 0}), "Ana gains Aura " + std::to_string(far_aura));
    EXPECT_EQ(line(ev::Damage{3, 1, std::nullopt, std::nullopt, far_aura, 5, 0, 0, false}),
              "Bo's Aura " + std::to_string(far_aura) + " hits Ana for 5");
    // The aura's id went through two lines, the gain and the damage, but is kept only once.
    EXPECT_EQ(unknown.spells.size(), 1u);
    EXPECT_EQ(unknown.auras.size(), 1u) << "each id is warned about once";
    // Without a roster every unit is "Unit {}".
    EXPECT_EQ(combat_line(ev::Died{1, std::nullopt}, LineContext{*pack}), "Unit 1 dies");
}

TEST(AbilityName, PrefersTheSpellThenTheAuraThenAttack) {
    const std::shared_ptr<const content::Pack> pack = scripted::builtin_pack();
    const content::SpellId bolt = *content::find_spell_id(*pack, "mage.frostbolt");
    const content::AuraId chill = *content::find_aura_by_name(*pack, "mage.chilled");
    // With both ids given the spell wins. The calls below drop the spell and then the aura to
    // reach each fallback in turn.
    EXPECT_EQ(ability_name(*pack, bolt, chill), pack->spells[bolt].name);
    EXPECT_EQ(ability_name(*pack, std::nullopt, chill), pack->auras[chill].name);
    EXPECT_EQ(ability_name(*pack, std::nullopt, std::nullopt), "attack");
}

class CombatLogInTheWorld : public ::testing::Test {
protected:
    CombatLogInTheWorld() {
        // The counter's resource must exist before the system that writes it first runs, and go()
        // below already runs a frame.
        h.world().init_resource<LogWrites>();
        h.app().add_systems(ecs::Last, count_log_writes);
        h.go(AppState::Match);
        // The roster is what lets the events sent by the tests come out as "Ana" and "Bo" instead
        // of unit numbers.
        h.seat(1, {hero(1, 0, "Ana"), hero(3, 1, "Bo")});
    }
    const std::deque<std::string>& lines() { return h.res<CombatLog>().lines; }
    test::HudApp h;
};

TEST_F(CombatLogInTheWorld, KeepsTheNewest50AndChangesOnlyOnAppend) {
    h.frame();
    // This baseline shows that entering the world and an idle frame leave no write behind, so the
    // later counts come from the events alone.
    EXPECT_EQ(h.res<LogWrites>().count, 0);
    // One message with an untold event and two ticks' messages with told ones.
    h.send(combat({ev::Event13{1, 3}}));
    h.frame();
    EXPECT_EQ(h.res<LogWrites>().count, 0) << "nothing told, nothing written";
    std::vector<protocol::SimEvent> many;
    // The burned amount doubles as the line's number. It starts at 1 because a burn of 0 is not
    // told and would upset the count.
    for (std::uint32_t i = 1; i <= 30; ++i) {
        many.push_back(ev::ManaBurn{3, 1, i});
    }
    h.send(combat(many));
    many.clear();
    for (std::uint32_t i = 31; i <= 51; ++i) {
        many.push_back(ev::ManaBurn{3, 1, i});
    }
    h.send(combat(many));
    // Both messages are taken in this one frame: 30 and 21 lines make 51, one over the cap, yet
    // they count as a single write.
    h.frame();
    EXPECT_EQ(h.res<LogWrites>().count, 1);
    // front() and back() are undefined on an empty deque, so a wrong size ends the test here.
    ASSERT_EQ(lines().size(), 50u);
    EXPECT_EQ(lines().front(), "Bo burns 2 of Ana's mana") << "the 51st line pushed out the 1st";
    EXPECT_EQ(lines().back(), "Bo burns 51 of Ana's mana");
    h.frame();
    h.frame();
    EXPECT_EQ(h.res<LogWrites>().count, 1);
}

TEST_F(CombatLogInTheWorld, IsEmptyAfterLeavingTheWorld) {
    h.send(combat({ev::Died{3, std::nullopt}}));
    h.frame();
    // The line must be there first, or the empty log after leaving would prove nothing.
    ASSERT_EQ(lines(), (std::deque<std::string>{"Bo dies"}));
    h.go(AppState::Lobby);
    EXPECT_TRUE(lines().empty());
    h.go(AppState::Town);
    // go() changes only the app state, so the seat and roster from the constructor still name Ana.
    // The phase comes first in the message to show that leaving it out does not stop the event
    // after it.
    h.send(combat({ev::Phase{protocol::phase::Open{1}}, ev::Ready{1}}));
    h.frame();
    EXPECT_EQ(lines(), (std::deque<std::string>{"Ana is ready"})) << "no phase lines in the town";
}

}  // namespace combat_log_test
}  // namespace
}  // namespace vornhall::play::hud
