// A spell's tooltip: range, cast, cooldown and cost texts, the body's lines and notes, the
// resource a spell is paid in, and the sentences of unmet conditions.

#include "content/describe/spell.hpp"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "content/describe/tests/effect_fixture.hpp"

namespace vornhall::content::describe {

// GoogleTest finds this printer by argument-dependent lookup, which doesn't look into the unnamed
// namespace below, so it has to stay outside it. A missing cost, range or cooldown prints as "-".
void PrintTo(const SpellDescription& text, std::ostream* out) {
    *out << '"' << text.name << "\", \"" << text.cast << "\", \"" << text.text << "\", "
         << text.cost.value_or("-") << ", " << text.range.value_or("-") << ", "
         << text.cooldown.value_or("-");
}

namespace {

namespace ce = checked_effect;
using test::around;
using test::effect_of;
using Kind = EffectTargetKind;

/// The spell `spell` as the pack's last spell, and its id.
SpellId add_spell(Pack& pack, SpellEntry spell) {
    // Taken before the push, so the size is the index the spell is about to get.
    const auto id = static_cast<SpellId>(pack.spells.size());
    // Emplacing keeps an existing entry: a second spell of the same name joins the list, but the
    // name still leads to the first one.
    pack.spell_ids.emplace(spell.id, id);
    pack.spells.push_back(std::move(spell));
    return id;
}

/// The description of `spell` as the last spell of `pack`, which is left as it was.
SpellDescription describe(Pack& pack, SpellEntry spell) {
    const std::string name = spell.id;
    // If the name was there before this call, its entry belongs to a spell that stays in the pack,
    // and erasing it at the end would break the lookup of that spell.
    const bool is_named = pack.spell_ids.contains(name);
    const SpellId id = add_spell(pack, std::move(spell));
    // The text has to be built while the spell is still in the pack, since the reference and the
    // id both point at its entry. Popping it afterwards gives the next call the same id, so a test
    // can list that id in a class before the spell exists.
    SpellDescription text = describe_spell(pack, pack_aura_lookup(pack), pack.spells[id], id);
    pack.spells.pop_back();
    if (!is_named) {
        pack.spell_ids.erase(name);
    }
    return text;
}

/// A spell without effects aimed as `target` at `range` (and `min_range`).
SpellEntry aimed(Targeting target, float range, float min_range = 0.0f) {
    SpellEntry spell = test::test_spell({});
    spell.target = target;
    spell.range = range;
    spell.min_range = min_range;
    return spell;
}

// Distances are rounded to whole metres, so 5.5 reads as "6 m", while 5 is "Melee range". A
// minimum of 0 leaves out the lower bound, a spell aimed at its caster has no range text even with
// a range of 40, and infinity of either sign reads as unlimited.
TEST(SpellDescriptions, RangeTexts) {
    test::EffectPack p = test::make_effect_pack();
    const float unlimited = std::numeric_limits<float>::infinity();
    const struct {
        SpellEntry spell;
        std::optional<std::string> range;
    } cases[] = {
        {aimed(Targeting::Caster, 40.0f), std::nullopt},
        {aimed(Targeting::Ground, 30.0f), "Thrown up to 30 m"},
        {aimed(Targeting::Ground, 30.0f, 8.0f), "Thrown 8\u201330 m"},
        {aimed(Targeting::Enemy, 5.0f), "Melee range"},
        {aimed(Targeting::Enemy, 5.5f), "6 m range"},
        {aimed(Targeting::Ally, 40.0f), "40 m range"},
        {aimed(Targeting::Any, 30.0f, 8.0f), "8\u201330 m range"},
        {aimed(Targeting::Enemy, unlimited), "Unlimited range"},
        {aimed(Targeting::Enemy, -unlimited), "Unlimited range"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe(p.pack, c.spell).range, c.range) << c.spell.range;
    }
}

TEST(SpellDescriptions, CastAndCooldownTexts) {
    test::EffectPack p = test::make_effect_pack();
    // A cooldown that reaches this many ticks reads as "Once per match", even with two charges.
    // One tick less is still written in seconds: 8999 / 30 = 299.97, shown as "300.0 sec".
    p.pack.rules.dampening_start = 9000;
    // Times are in ticks, 30 to a second: a cast of 75 gives 2.5 sec, a channel of 90 gives 3 sec
    // and a cooldown of 360 gives 12 sec. With two charges the cooldown is told as a recharge.
    const auto timed = [](SpellCast cast, Ticks cooldown, std::uint8_t charges = 1) {
        SpellEntry spell = test::test_spell({});
        spell.cast = cast;
        spell.cooldown = cooldown;
        spell.charges = charges;
        return spell;
    };
    const struct {
        SpellEntry spell;
        std::string cast;
        std::optional<std::string> cooldown;
    } cases[] = {
        {timed({}, 0), "Instant", std::nullopt},
        {timed({SpellCast::Kind::CastTime, 75}, 45), "2.5 sec cast", "1.5 sec cooldown"},
        {timed({SpellCast::Kind::Channel, 90, 5}, 360, 2), "Channeled (3 sec)",
         "2 charges \u00b7 12 sec recharge"},
        {timed({}, 9000, 2), "Instant", "Once per match"},
        {timed({}, 8999), "Instant", "300.0 sec cooldown"},
    };
    for (const auto& c : cases) {
        const SpellDescription text = describe(p.pack, c.spell);
        EXPECT_EQ(text.cast, c.cast);
        EXPECT_EQ(text.cooldown, c.cooldown) << c.spell.cooldown;
    }
}

TEST(SpellDescriptions, CostTexts) {
    test::EffectPack p = test::make_effect_pack();
    const SpellEntry base = test::test_spell({});
    const auto costing = [&](auto change) {
        SpellEntry spell = base;
        spell.id = "death_knight.test";
        change(spell);
        return spell;
    };
    // Paid on top of a form's own cost. With a form cost of 0 it stands alone as "10 Rage in Cat
    // Form"; with 35 Energy the two are joined by "and".
    const CheckedFormCost::Extra rage{ResourceKind::Rage, 10.0f};
    const struct {
        SpellEntry spell;
        std::optional<std::string> cost;
    } cases[] = {
        {base, std::nullopt},
        {costing([](SpellEntry& s) {
             s.runes = {0, 1, 1};
         }),
         "1 Frost 1 Unholy"},
        {costing([](SpellEntry& s) {
             s.runes = {0, 1, 1};
             s.cost = 10.0f;
         }),
         "1 Frost 1 Unholy, 10 Runic Power"},
        {costing([](SpellEntry& s) {
             s.cost = 40.0f;
             s.pays = ResourceKind::Rage;
         }),
         "40 Rage"},
        {costing([&](SpellEntry& s) {
             // An amount of 0 with no extra cost reads as "free", not as "0" of some resource.
             s.form_costs = {CheckedFormCost{p.cat_form, std::nullopt, 0.0f, std::nullopt}};
         }),
         "free in Cat Form"},
        {costing([&](SpellEntry& s) {
             s.form_costs = {CheckedFormCost{p.cat_form, std::nullopt, 0.0f, rage}};
         }),
         "10 Rage in Cat Form"},
        {costing([&](SpellEntry& s) {
             s.cost = 20.0f;
             // Cat Form names its own resource, Energy. The Tree of Life cost names none, so it
             // falls back to the spell's usual one and reads "15 Runic Power".
             s.form_costs = {CheckedFormCost{p.cat_form, ResourceKind::Energy, 35.0f, rage},
                             CheckedFormCost{p.tree_form, std::nullopt, 15.0f, std::nullopt}};
         }),
         "20 Runic Power, 35 Energy and 10 Rage in Cat Form, 15 Runic Power in Tree of Life"},
    };
    // Lists the id that the described spell will get once it's appended, which makes class 2 pay
    // for it with Runic Power. The id stays right for the whole loop, as describe() brings the
    // pack back to this size.
    p.pack.classes[2].spells.push_back(static_cast<SpellId>(p.pack.spells.size()));
    for (const auto& c : cases) {
        EXPECT_EQ(describe(p.pack, c.spell).cost, c.cost);
    }
}

TEST(SpellDescriptions, TheResourceIsTheSpellsOrItsClasssOrMana) {
    test::EffectPack p = test::make_effect_pack();
    SpellEntry spell = test::test_spell({effect_of(ce::GainResource{10.0f}, around(Kind::Caster))});
    spell.cost = 30.0f;
    const auto id = static_cast<SpellId>(p.pack.spells.size());
    // No class lists it: Mana.
    SpellDescription text = describe(p.pack, spell);
    EXPECT_EQ(text.cost, "30 Mana");
    EXPECT_EQ(text.text, "Generates 10 mana.");
    // The first class whose spec lists it pays for it, whatever the spell's own name says.
    Spec spec;
    // A spell granted by a spec counts as the class's own. Class 1 comes before class 2, so its
    // Energy wins although class 2 lists the spell too.
    spec.granted = {id};
    p.pack.classes[1].specs.push_back(spec);
    p.pack.classes[2].spells.push_back(id);
    text = describe(p.pack, spell);
    EXPECT_EQ(text.cost, "30 Energy");
    EXPECT_EQ(text.text, "Generates 10 energy.");
    // A resource set on the spell itself goes before the class's: Energy becomes Focus.
    spell.pays = ResourceKind::Focus;
    EXPECT_EQ(describe(p.pack, spell).cost, "30 Focus");
}

// The order is channel, effects, written description, conditions, forms, whatever the order of the
// assignments here. The 90 ticks are the 3 sec, and the channel's 5 is the number of times.
TEST(SpellDescriptions, BodyLinesComeInOrder) {
    test::EffectPack p = test::make_effect_pack();
    SpellEntry spell = test::test_spell({effect_of(ce::Damage{50.0f})});
    spell.cast = SpellCast{SpellCast::Kind::Channel, 90, 5};
    spell.leads = true;
    spell.description = "Burns.";
    spell.conditions = {Condition{ConditionKind::CasterStealthed}};
    spell.forms = CheckedForms{CheckedForms::Kind::In, {p.cat_form}, false};
    EXPECT_EQ(describe(p.pack, spell).text,
              "5 times over 3 sec, from its start: Deals 50 Fire damage. Burns. Requires stealth. "
              "Cat Form only.");
    // Without `leads` the "from its start" part goes, and the channel line keeps its colon even
    // though no effect follows it. The 120 ticks give the 4 sec.
    spell.leads = false;
    spell.cast.ticks = 120;
    spell.effects.clear();
    spell.description.clear();
    spell.conditions.clear();
    spell.forms = {};
    EXPECT_EQ(describe(p.pack, spell).text, "5 times over 4 sec:");
    spell.cast = {};
    EXPECT_EQ(describe(p.pack, spell).text, "");
}

TEST(SpellDescriptions, NotesFollowTheirRules) {
    test::EffectPack p = test::make_effect_pack();
    const SpellEntry base = test::test_spell({});
    const auto noted = [&](auto change) {
        SpellEntry spell = base;
        change(spell);
        return spell;
    };
    const struct {
        SpellEntry spell;
        std::string text;
    } cases[] = {
        {noted([](SpellEntry& s) { s.sure_crit_when = Condition{ConditionKind::TargetFrozen}; }),
         "Against frozen targets, it's sure to crit."},
        {noted([](SpellEntry& s) {
             s.pierces = true;
             // Rounded like a range: 7.5 reads as "8 m".
             s.also_nearest = 7.5f;
         }),
         "Passes through absorb shields. A second goes off with it at the enemy nearest the "
         "target, within 8 m of it."},
        {noted([&](SpellEntry& s) {
             s.spends = p.charge;
             // Two equal hits of 1 are added up into one sentence of 2. Both carry the combo point
             // flag, yet the finisher note appears once, after the note on spent charges.
             s.effects = {effect_of(ce::Damage{1.0f}), effect_of(ce::Damage{1.0f})};
             s.effects[0].per_combo_point = true;
             s.effects[1].per_combo_point = true;
         }),
         "Deals 2 Fire damage per combo point. Spends every Arcane Charge you hold. Finisher: "
         "spends your combo points."},
        // Stealth is mentioned only for spells that reach enemies.
        {noted([](SpellEntry& s) { s.quiet = true; }), "Doesn't break stealth."},
        {noted([](SpellEntry& s) {
             s.quiet = true;
             s.target = Targeting::Caster;
         }),
         ""},
        {noted([](SpellEntry& s) {
             s.quiet = true;
             s.target = Targeting::Caster;
             // Still aimed at the caster, but the knockback reaches enemies around it, and that
             // brings the stealth note back.
             s.effects = {effect_of(ce::Knockback{5.0f}, around(Kind::EnemiesNearCaster, 5.0f))};
         }),
         "Knocks enemies within 5 m 5 m back. Doesn't break stealth."},
        {noted([](SpellEntry& s) {
             s.quiet = true;
             s.target = Targeting::Ally;
             // An area effect alone isn't enough: this one reaches allies, so the note stays away.
             s.effects = {effect_of(ce::Heal{5.0f}, around(Kind::AlliesNearCaster, 5.0f))};
         }),
         "Heals you and allies within 5 m for 5."},
        {noted([](SpellEntry& s) {
             s.cooldown_after_aura = true;
             s.unavoidable = true;
             s.ends_on_recast = true;
         }),
         "Its cooldown starts when it ends. Can't be dodged. Use again to end it early."},
        {noted([](SpellEntry& s) {
             // The two flags share one sentence. Steady without the other, as in the next case, is
             // told as "Damage doesn't push it back."
             s.steady = true;
             s.uninterruptible = true;
         }),
         "Can't be interrupted or pushed back."},
        {noted([](SpellEntry& s) {
             s.steady = true;
             s.untargetable = true;
             s.broken_by_damage = true;
         }),
         "Damage doesn't push it back. Enemies can't target you while you use it. Any damage "
         "taken stops it."},
        {noted([](SpellEntry& s) {
             s.spares = {Control::Root, Control::Stun};
             // A hit count limits the promise to the first hits; the controls are then singular
             // and joined by "or". A count of 1, as in the next case, drops the number and reads
             // "first hit".
             s.spares_hits = 2;
         }),
         "Its first 2 hits on a root or stun don't break it; the next one can."},
        {noted([](SpellEntry& s) {
             s.spares = {Control::Root};
             s.spares_hits = 1;
         }),
         "Its first hit on a root doesn't break it; the next one can."},
        {noted([](SpellEntry& s) {
             // With no hit count set here, the promise is told without a limit, and the controls
             // turn plural and are joined by "and".
             s.spares = {Control::Root, Control::Fear, Control::Stun};
         }),
         "Doesn't break roots, fears and stuns."},
        {noted([](SpellEntry& s) {
             s.usable_while = {Control::Stun, Control::Silence};
         }),
         "Usable while stunned and silenced."},
        // Moving matters only for spells that take time.
        {noted([](SpellEntry& s) { s.castable_while_moving = true; }), ""},
        {noted([](SpellEntry& s) {
             s.castable_while_moving = true;
             s.cast = SpellCast{SpellCast::Kind::CastTime, 45};
             s.strike = true;
         }),
         "Castable while moving. Your weapon's imbue answers it as a strike."},
        {noted([&](SpellEntry& s) {
             // The flag adds "Caster form" to the line, as the next case shows, but with no forms
             // listed there's no line at all.
             s.forms = CheckedForms{CheckedForms::Kind::In, {}, true};
         }),
         ""},
        {noted([&](SpellEntry& s) {
             s.forms = CheckedForms{CheckedForms::Kind::In, {p.tree_form}, true};
         }),
         "Caster form or Tree of Life."},
        {noted([&](SpellEntry& s) {
             // Two forms are joined by "or", without the "only" that a single form gets.
             s.forms = CheckedForms{CheckedForms::Kind::In, {p.cat_form, p.tree_form}, false};
         }),
         "Cat Form or Tree of Life."},
        {noted([&](SpellEntry& s) {
             s.forms = CheckedForms{CheckedForms::Kind::Any, {p.cat_form}, false};
         }),
         ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe(p.pack, c.spell).text, c.text);
    }
}

TEST(SpellDescriptions, SharedCooldownsNameTheOtherSpellsInPackOrder) {
    test::EffectPack p = test::make_effect_pack();
    SpellEntry spell = test::test_spell({});
    spell.cooldown_group = 4;
    EXPECT_EQ(describe(p.pack, spell).text, "");
    // Mangle joins the group first, yet Obliterate is named first: the order is that of the pack,
    // not of joining. Regrowth's group 5 keeps it out.
    p.pack.spells[test::fixture::mangle].cooldown_group = 4;
    p.pack.spells[test::fixture::obliterate].cooldown_group = 4;
    p.pack.spells[test::fixture::regrowth].cooldown_group = 5;
    // A spell of the same global name is the spell itself, wherever it sits.
    SpellEntry twin = spell;
    // The new name would show up in the note if the twin were counted as another spell. Its id is
    // unchanged, so describe() finds that id taken and leaves the entry alone.
    twin.name = "Twin";
    add_spell(p.pack, twin);
    EXPECT_EQ(describe(p.pack, spell).text, "Shares its cooldown with Obliterate and Mangle.");
}

// Fractions become percentages, so 0.35 reads as "35%", and distances are rounded to whole metres,
// 7.5 to "8 m".
TEST(SpellDescriptions, ConditionSentences) {
    const test::EffectPack p = test::make_effect_pack();
    const AuraLookup auras = pack_aura_lookup(p.pack);
    // Builds a limit of 20% that rises by 5% for every `every` stacks of the aura. The cases use 1
    // and 3 to check both the singular and the plural of its name.
    const auto rising = [&](std::uint8_t every) {
        Condition line{ConditionKind::TargetHealthBelowRising, 0.2f, 0.05f};
        line.byte = every;
        line.id = test::fixture::soul_shard;
        return line;
    };
    const struct {
        Condition condition;
        std::string sentence;
    } cases[] = {
        {{ConditionKind::TargetHealthBelow, 0.2f}, "Only usable on targets below 20% health."},
        {{ConditionKind::CasterHasAura, 0.0f, 0.0f, test::fixture::chill},
         "Only usable while you have Chill."},
        {{ConditionKind::TargetLacksAura, 0.0f, 0.0f, test::fixture::chill},
         "Not usable on targets with Chill."},
        {{ConditionKind::CasterTargetHasControl, 0.0f, 0.0f, 0,
          static_cast<std::uint8_t>(Control::Horror)},
         "Only usable on horrified targets."},
        {{ConditionKind::BehindOrHeld},
         "You must be behind the target, unless it's stunned or rooted."},
        {{ConditionKind::CasterHealthBelow, 0.35f}, "Only usable while you're below 35% health."},
        {{ConditionKind::CasterHasTrap, 0.0f, 0.0f, test::fixture::freezing_trap},
         "Needs your Freezing Trap on the ground."},
        {{ConditionKind::TargetFartherThan, 7.5f}, "Only usable on targets more than 8 m away."},
        {{ConditionKind::CasterAlone, 10.0f}, "Only usable with no teammate within 10 m of you."},
        {{ConditionKind::EnemyNear, 5.0f}, "Needs an enemy within 5 m of you."},
        {{ConditionKind::TargetHasOwnAura, 0.0f, 0.0f, test::fixture::chill},
         "Only usable on targets with your Chill."},
        {rising(1),
         "Only usable on targets below 20% health, and 5% more for every 1 Soul Shard "
         "you hold."},
        {rising(3),
         "Only usable on targets below 20% health, and 5% more for every 3 Soul "
         "Shards you hold."},
    };
    for (const auto& c : cases) {
        // The sentence already in the list must survive: the condition's own is appended after it.
        std::vector<std::string> sentences{"Earlier."};
        describe_spell_condition(p.pack.traps, auras, c.condition, sentences);
        EXPECT_EQ(sentences, (std::vector<std::string>{"Earlier.", c.sentence}));
    }
}

TEST(SpellDescriptions, RefusalsTellTheFirstConditionWithoutItsPeriod) {
    test::EffectPack p = test::make_effect_pack();
    EXPECT_EQ(describe_spell_conditions(p.pack, test::fixture::obliterate), std::nullopt);
    EXPECT_EQ(describe_spell_conditions(p.pack, test::fixture::execute),
              "Only usable on targets below 20% health");
    // Replaces the first condition in place, which needs Ambush to have at least one already:
    // front() of an empty list is undefined.
    p.pack.spells[test::fixture::ambush].conditions.front() =
        Condition{ConditionKind::BehindTarget};
    EXPECT_EQ(describe_spell_conditions(p.pack, test::fixture::ambush),
              "You must be behind the target");
    EXPECT_EQ(describe_spell_conditions(p.pack, SpellId{65535}), std::nullopt);
}

TEST(SpellDescriptions, ASpellOutsideThePackHasNoneAndIsWarnedAboutOnce) {
    const test::EffectPack p = test::make_effect_pack();
    const auto outside = static_cast<SpellId>(p.pack.spells.size());
    ecs::LogCapture log;
    // Shared by the lookups, it carries the memory of which ids were already warned about, so the
    // second call with the same id logs nothing.
    UnknownSpells unknown;
    EXPECT_EQ(describe_spell_by_id(p.pack, outside, unknown), std::nullopt);
    EXPECT_EQ(describe_spell_by_id(p.pack, outside, unknown), std::nullopt);
    EXPECT_EQ(log.count(fmt::format("spell {} isn't in the content", outside)), 1);

    const std::optional<SpellDescription> execute =
        describe_spell_by_id(p.pack, test::fixture::execute, unknown);
    // Stops here when there is no description, as the next check dereferences it.
    ASSERT_TRUE(execute);
    EXPECT_EQ(*execute,
              (SpellDescription{"Execute", "Instant",
                                "Deals 500 Physical damage. Only usable on targets below 20% "
                                "health.",
                                std::nullopt, "Melee range", std::nullopt}));
}

}  // namespace
}  // namespace vornhall::content::describe
