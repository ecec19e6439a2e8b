/*
 * Feeds spell definitions from the class fixture through the spell checks and compares either the
 * error text or the entry that ends up in the pack. A test reads the class file, makes a pack in
 * which its aura names can already be found, takes a copy of one spell, edits it and checks it. A
 * check that passes adds to the pack, so ids, names and cooldown groups build up within a test,
 * and the order of the checks decides the numbers expected.
 */
#include "content/pack/spell_check.hpp"

#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "content/pack/lookups.hpp"
#include "content/pack/tests/class_fixture.hpp"

namespace vornhall::content {
namespace {
namespace spell_check_test {

using namespace test_pack;
namespace ek = effect_kind;
namespace rc = recipients;

// Folds success and failure into one string, so a table row can expect either "ok" or the exact
// error text.
std::string outcome(const std::expected<SpellId, ContentError>& checked) {
    return checked ? std::string("ok") : fmt_content_error(checked.error());
}

// Sets only who is affected and what happens; the other fields of the definition keep their
// defaults.
EffectDef effect(RecipientsDef to, EffectKindDef kind) {
    EffectDef def;
    def.to = std::move(to);
    def.effect = std::move(kind);
    return def;
}

TEST(SpellCheck, OneEditPerCase) {
    const ClassFile warden = read_warden();
    // Each row makes one change to a spell, so the message can be traced to it. Where a limit is
    // tested, neighbouring rows sit on both sides of it: a channel of 1 s is 30 ticks, so 30
    // landings pass at one per tick, while 31 don't fit and 0 would do nothing.
    const struct {
        const char* spell;  // the fixture's spell the edit starts from
        std::function<void(SpellDef&)> edit;
        const char* expected;
    } cases[] = {
        {"frost_bolt", [](SpellDef&) {}, "ok"},
        {"frost_bolt", [](SpellDef& s) { s.cast_time = -1.0f; },
         "invalid warden.frost_bolt: cast time: -1 must be non-negative"},
        {"drain", [](SpellDef& s) { s.cast_time = 1.5f; },
         "invalid warden.drain: a cast time and a channel"},
        {"drain", [](SpellDef& s) { s.cast_time = 0.01f; }, "ok"},  // 0 ticks: a channel
        {"drain", [](SpellDef& s) { s.channel->duration = -3.0f; },
         "invalid warden.drain: channel duration: -3 must be non-negative"},
        {"drain",
         [](SpellDef& s) {
             *s.channel = ChannelDef{1.0f, 30};
         },
         "ok"},
        {"drain",
         [](SpellDef& s) {
             *s.channel = ChannelDef{1.0f, 31};
         },
         "invalid warden.drain: a channel of 1 s landing 31 times"},
        {"drain",
         [](SpellDef& s) {
             *s.channel = ChannelDef{1.0f, 0};
         },
         "invalid warden.drain: a channel of 1 s landing 0 times"},
        {"drain", [](SpellDef& s) { s.projectile_speed = 20.0f; },
         "invalid warden.drain: a channel has no projectile"},
        {"drain", [](SpellDef& s) { s.broken_by_damage = true; }, "ok"},
        {"rime", [](SpellDef& s) { s.broken_by_damage = true; },
         "invalid warden.rime: only a channel is broken by damage"},
        {"mend", [](SpellDef& s) { s.broken_by_damage = true; },
         "invalid warden.mend: only a channel is broken by damage"},
        {"rime", [](SpellDef& s) { s.cost = -5.0f; },
         "invalid warden.rime: cost: -5 must be non-negative"},
        {"consecrate", [](SpellDef& s) { s.range = 5.0f; },
         "invalid warden.consecrate: caster-targeted spells take no range"},
        {"rime",
         [](SpellDef& s) {
             // The nearest allowed distance lies beyond the farthest one, so no target could ever
             // be in range.
             s.min_range = 8.0f;
             s.range = 5.0f;
         },
         "invalid warden.rime: range 8..5"},
        {"rime", [](SpellDef& s) { s.range = 0.0f; }, "invalid warden.rime: range 0..0"},
        {"tar_trap",
         [](SpellDef& s) {
             // The range is cleared so that the rule against giving unlimited range together with
             // a range, tested in the next row, can't be the one that answers.
             s.unlimited_range = true;
             s.range = 0.0f;
         },
         "invalid warden.tar_trap: only a spell aimed at a unit can have unlimited range"},
        {"rime", [](SpellDef& s) { s.unlimited_range = true; },
         "invalid warden.rime: unlimited range takes no range or min_range"},
        {"consecrate", [](SpellDef& s) { s.projectile_speed = 20.0f; },
         "invalid warden.consecrate: projectile speed 20 (needs a target)"},
        {"frost_bolt", [](SpellDef& s) { s.projectile_speed = 0.0f; },
         "invalid warden.frost_bolt: projectile speed 0 (needs a target)"},
        {"consecrate", [](SpellDef& s) { s.conditions = {condition::TargetIsEnemy{}}; },
         "invalid warden.consecrate: which side the target is on needs a target"},
        {"rime", [](SpellDef& s) { s.effects.clear(); }, "invalid warden.rime: no effects"},
        {"rime", [](SpellDef& s) { s.cooldown_after_aura = true; },
         "invalid warden.rime: a cooldown after its aura needs a cooldown, and an aura on the "
         "caster"},
        {"rime", [](SpellDef& s) { s.owner_sight = true; },
         "invalid warden.rime: owner_sight is only for a spell by_pet"},
        {"mend",
         [](SpellDef& s) {
             // A cast time is what breaks the rule here; the next row differs only in having none,
             // and passes.
             s.by_pet = true;
             s.cast_time = 1.0f;
         },
         "invalid warden.mend: a pet's own spell (by_pet without owner_sight) is instant or "
         "channeled"},
        {"mend",
         [](SpellDef& s) {
             s.by_pet = true;
             s.cast_time = 0.0f;
         },
         "ok"},
        {"rime", [](SpellDef& s) { s.crit = -1.0f; }, "ok"},
        {"rime", [](SpellDef& s) { s.crit = 1.0f; }, "ok"},
        {"rime", [](SpellDef& s) { s.crit = 1.5f; },
         "invalid warden.rime: crit 1.5 must be within [-1, 1]"},
        {"rime",
         [](SpellDef& s) {
             // The cooldown is taken away because a second charge would have nothing to recharge
             // on. A single charge needs none, as the row for mend after this one shows.
             s.charges = 2;
             s.cooldown = 0.0f;
         },
         "invalid warden.rime: 2 charges: at least one, and more only with a cooldown"},
        {"mend", [](SpellDef& s) { s.charges = 1; }, "ok"},
        {"rime", [](SpellDef& s) { s.charges = 0; },
         "invalid warden.rime: 0 charges: at least one, and more only with a cooldown"},
        {"rime", [](SpellDef& s) { s.spares_hits = 1; },
         "invalid warden.rime: spares_hits 1: at least one, and only with spares"},
        {"rime",
         [](SpellDef& s) {
             // Two rules are broken at once: no Blood runes are spent, and 3 Frost runes are more
             // than the 2 there are. The makes_death message wins, and the next row sets the runes
             // alone to get the other one.
             s.makes_death = true;
             s.runes.frost = 3;
         },
         "invalid warden.rime: makes_death, but it spends no Blood runes"},
        {"rime", [](SpellDef& s) { s.runes.frost = 3; },
         "invalid warden.rime: costs more of a color than the 2 runes of it there are"},
        {"rime",
         [](SpellDef& s) { s.effects.push_back(effect(rc::Target{}, ek::ApplyAura{"gone"})); },
         "invalid warden.rime: unknown aura warden.gone"},
        {"mend",
         [](SpellDef& s) {
             s.effects.push_back(effect(rc::Target{}, ek::Chain{2, 10.0f, 0.5f}));
         },
         "invalid warden.mend: a chain leaps on from an enemy the spell deals damage to"},
        {"rime",
         [](SpellDef& s) {
             // The same chain that mend is refused passes here, because rime deals damage to an
             // enemy for the chain to leap on from.
             s.effects.push_back(effect(rc::Target{}, ek::Chain{2, 10.0f, 0.5f}));
         },
         "ok"},
        {"rime", [](SpellDef& s) { s.sure_crit_when = condition::CasterStealthed{}; },
         "invalid warden.rime: a sure crit is judged of the target"},
        {"rime", [](SpellDef& s) { s.sure_crit_when = condition::TargetFrozen{}; }, "ok"},
        {"rime",
         [](SpellDef& s) {
             s.effects[0].per_spent = PerSpentDef{1, Scales::Amount};
         },
         "invalid warden.rime: an effect counted out of spent doses needs the spell to spend some"},
        {"rime",
         [](SpellDef& s) {
             // Naming an aura whose doses are spent is all that turns the refusal in the row above
             // into a pass.
             s.spends = "frenzy";
             s.effects[0].per_spent = PerSpentDef{1, Scales::Amount};
         },
         "ok"},
        {"rime", [](SpellDef& s) { s.spends = "gone"; },
         "invalid warden.rime: unknown aura warden.gone"},
        {"rime", [](SpellDef& s) { s.forms = forms::In{{"caster"}}; },
         "invalid warden.rime: `In` names at least one form"},
        {"rime",
         [](SpellDef& s) {
             // "caster" stands for being in no form, so it doesn't count as a form by itself in
             // the row above. Other names are looked up as auras of the class, hence
             // warden.cat_form in the message.
             s.forms = forms::In{{"caster", "cat_form"}};
         },
         "invalid warden.rime: unknown aura warden.cat_form"},
        {"strike",
         [](SpellDef& s) {
             s.form_costs[0].also = ExtraCostDef{ResourceKind::Rage, 5.0f};
         },
         "invalid warden.strike: its second cost is in Rage, as its first is"},
        {"strike",
         [](SpellDef& s) {
             // A second cost of 0 is refused as not positive, while the form's main cost, in the
             // next row, is only held to being non-negative.
             s.form_costs[0].also = ExtraCostDef{ResourceKind::Mana, 0.0f};
         },
         "invalid warden.strike: 0 must be positive"},
        {"strike", [](SpellDef& s) { s.form_costs[0].cost = -1.0f; },
         "invalid warden.strike: -1 must be non-negative"},
        {"strike", [](SpellDef& s) { s.weapon = true; },
         "invalid warden.strike: a physical spell is a weapon's already: `weapon` is for a magic "
         "school's"},
        {"frost_bolt", [](SpellDef& s) { s.weapon = true; }, "ok"},
        {"rime", [](SpellDef& s) { s.cooldown = -8.0f; },
         "invalid warden.rime: cooldown: -8 must be non-negative"},
        {"rime", [](SpellDef& s) { s.also_nearest = 0.0f; },
         "invalid warden.rime: also nearest: 0 must be positive"},
        {"mend", [](SpellDef& s) { s.shares_cooldown = "heals"; },
         "invalid warden.mend: it shares a cooldown it hasn't"},
        // The fixture's raw spells that break the pack's rules.
        {"raise_ghoul", [](SpellDef&) {},
         "invalid warden.raise_ghoul: a summoned beast attacks the spell's enemy (`to: Target`)"},
        {"pet_attack", [](SpellDef&) {},
         "invalid warden.pet_attack: a pet attacks the spell's enemy (`to: Target`)"},
    };
    for (const auto& c : cases) {
        // A pack of its own for each row: a spell that passes is registered, and the next passing
        // row for the same spell would then fail as a duplicate id.
        Pack pack = names_pack(warden);
        SpellDef spell = warden_spell(warden, c.spell);
        c.edit(spell);
        EXPECT_EQ(outcome(check_spell(pack, "warden", spell)), c.expected) << c.spell;
    }
}

TEST(SpellCheck, MakesTheEntry) {
    const ClassFile warden = read_warden();
    Pack pack = names_pack(warden);
    SpellDef strike = warden_spell(warden, "strike");
    strike.description = "  Hits hard.\n";
    strike.shares_cooldown = "blows";
    strike.cooldown = 4.0f;
    const SpellId id = *check_spell(pack, "warden", strike);
    // This refers into the pack's list of spells, which the later checks add to, so it is read
    // only before the next check_spell.
    const SpellEntry& entry = pack.spells[id];
    EXPECT_EQ(entry.id, "warden.strike");
    EXPECT_EQ(entry.description, "Hits hard.");
    EXPECT_TRUE(entry.weapon);  // Physical
    // 4 s at 30 ticks a second.
    EXPECT_EQ(entry.cooldown, 120u);
    EXPECT_EQ(entry.forms.kind, CheckedForms::Kind::In);
    // The caster's own shape is kept as a flag, apart from the list, which holds only forms that
    // have an aura id.
    EXPECT_TRUE(entry.forms.caster);
    EXPECT_EQ(entry.forms.forms,
              (std::vector<AuraId>{*find_aura_by_name(pack, "warden.bear_form")}));
    ASSERT_EQ(entry.form_costs.size(), 1u);
    EXPECT_EQ(entry.form_costs[0].pays, ResourceKind::Rage);
    EXPECT_EQ(entry.cooldown_group, CooldownGroupId{0});

    // Spells of one class naming one group share it; another class's same name is another.
    SpellDef rime = warden_spell(warden, "rime");
    rime.shares_cooldown = "blows";
    EXPECT_EQ(pack.spells[*check_spell(pack, "warden", rime)].cooldown_group, CooldownGroupId{0});
    // Checked for the class "other", rime's aura names are looked up under that prefix, so
    // other.chilled has to be found. The test stores no entry for id 99: the name is enough.
    pack.aura_ids.emplace("other.chilled", 99);
    rime.effects.pop_back();
    EXPECT_EQ(pack.spells[*check_spell(pack, "other", rime)].cooldown_group, CooldownGroupId{1});

    // A second spell of the same id is refused.
    EXPECT_EQ(outcome(check_spell(pack, "warden", strike)), "invalid warden.strike: duplicate id");

    const SpellEntry& drain =
        pack.spells[*check_spell(pack, "warden", warden_spell(warden, "drain"))];
    EXPECT_EQ(drain.cast.kind, SpellCast::Kind::Channel);
    // 3 s at 30 ticks a second, so the three landings come to one for every 30 ticks.
    EXPECT_EQ(drain.cast.ticks, 90u);
    EXPECT_EQ(drain.cast.landings, 3);
    const SpellEntry& consecrate =
        pack.spells[*check_spell(pack, "warden", warden_spell(warden, "consecrate"))];
    EXPECT_FALSE(consecrate.line_of_sight);  // aimed at the caster
    SpellDef attack = warden_spell(warden, "pet_attack");
    // As it stands in the fixture this spell is refused for not attacking the spell's enemy;
    // aiming its first effect at the target is what lets it through.
    attack.effects[0].to = rc::Target{};
    EXPECT_TRUE(std::isinf(pack.spells[*check_spell(pack, "warden", attack)].range));
}

TEST(SpellCheck, AFailedSpellLeavesNothingBehind) {
    const ClassFile warden = read_warden();
    Pack pack = names_pack(warden);
    SpellDef rime = warden_spell(warden, "rime");
    rime.shares_cooldown = "frost";
    rime.also_nearest = -1.0f;  // fails just before the group is made
    ASSERT_FALSE(check_spell(pack, "warden", rime).has_value());
    // The entry, its name and the cooldown group have to be written only once nothing can fail any
    // more. A name left behind would make a corrected spell a duplicate, and a leftover group
    // would shift the ids of later ones.
    EXPECT_TRUE(pack.spells.empty());
    EXPECT_TRUE(pack.spell_ids.empty());
    EXPECT_TRUE(pack.cooldown_groups.empty());
}

TEST(SpellCheck, TheCountOfSpellsIsLimited) {
    const ClassFile warden = read_warden();
    Pack pack = names_pack(warden);
    // The count comes from the stored entries, so blank ones are enough: 65536 of them use up ids
    // 0 to 65535, and no names need registering.
    pack.spells.resize(65536);
    EXPECT_EQ(outcome(check_spell(pack, "warden", warden_spell(warden, "mend"))),
              "invalid content pack: spell count 65536 is too large");
}

TEST(SpellCheck, ListsAreCheckedInOrder) {
    // Not read_warden as in the other tests: that one holds spells such as raise_ghoul that break
    // the rules, and here the whole list has to pass.
    const ClassFile warden = checked_warden();
    Pack pack = names_pack(warden);
    const auto spells = check_spell_list(pack, "warden", warden.spells);
    // The streamed part runs only when the assertion fails, so error() isn't called on a result
    // that holds a value.
    ASSERT_TRUE(spells.has_value()) << fmt_content_error(spells.error());
    EXPECT_EQ(spells->size(), warden.spells.size());
    EXPECT_EQ(spells->front(), 0);
    const auto specs = check_spec_spell_lists(pack, "warden", warden.specs);
    ASSERT_TRUE(specs.has_value()) << fmt_content_error(specs.error());
    ASSERT_EQ(specs->size(), 2u);
    // guardian: ward, then glacier and ice_shard; mender: renew, prayer, meditate.
    EXPECT_EQ((*specs)[0].spells, (std::vector<SpellId>{10}));
    // Ids run on through one count: the class's own list took 0 to 9, guardian's ward is 10,
    // glacier 11 and ice_shard 12, and mender's renew, prayer and meditate are 13, 14 and 15.
    EXPECT_EQ((*specs)[0].granted, (std::vector<SpellId>{11, 12}));
    EXPECT_EQ((*specs)[1].innate, (std::vector<SpellId>{15}));
    EXPECT_EQ(pack.spells[15].id, "warden.meditate");
}

TEST(SpellCheck, Utilities) {
    const ClassFile warden = read_warden();
    Pack pack = names_pack(warden);
    SpellDef sprint = warden_spell(warden, "mend");
    sprint.id = "sprint";
    sprint.cost = 0.0f;
    // check_utility is given no class to put in front of a name, so the form is written with its
    // prefix.
    sprint.forms = forms::In{{"warden.bear_form"}};
    const auto id = check_utility(pack, sprint);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(pack.spells[*id].id, "zizor.sprint");
    // The form asked for isn't kept: the stored utility can be cast in any form.
    EXPECT_EQ(pack.spells[*id].forms.kind, CheckedForms::Kind::Any);
    // A new id, since "sprint" is registered by now and would be refused as a duplicate whatever
    // it cost.
    sprint.id = "costly";
    sprint.cost = 10.0f;
    EXPECT_EQ(outcome(check_utility(pack, sprint)),
              "invalid zizor.costly: a utility is no class's: it costs nothing, and has no "
              "triggers or shared cooldown");
}

}  // namespace spell_check_test
}  // namespace
}  // namespace vornhall::content
