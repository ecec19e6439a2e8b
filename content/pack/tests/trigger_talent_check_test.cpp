/*
 * Runs trigger and talent definitions, written as content text, through their checks against one
 * complete pack. The text is parsed into a definition, the definition is checked in the context of
 * the warden class or its guardian spec, and the result comes back as "ok" or the error text. The
 * pack is built on first use and only read after that, so the tests can share it and run in any
 * order.
 */
#include <gtest/gtest.h>

#include "content/pack/lookups.hpp"
#include "content/pack/talent_check.hpp"
#include "content/pack/tests/build_fixture.hpp"
#include "content/pack/trigger_check.hpp"
#include "content/records/reading.hpp"

namespace vornhall::content {
namespace {

const Pack& fixture_pack() {
    // Built once, by the first test that asks for it. A build failure is therefore reported in
    // that test alone, though later tests in the same run get the same pack.
    static const Pack pack = [] {
        auto built = test_pack::Sources{}.build();
        EXPECT_TRUE(built.has_value()) << fmt_content_error(built.error());
        // After a failed build an empty pack is returned, so the helpers still have something to
        // refer to; talent_outcome then stops at classes.at(0), which throws instead of reading
        // past the end.
        return built ? std::move(*built) : Pack{};
    }();
    return pack;
}

/// Every spell of the warden: what the class's triggers may name.
std::vector<SpellId> warden_spells(const Pack& pack) {
    std::vector<SpellId> ids;
    for (const auto& [name, id] : pack.spell_ids) {
        // The dot belongs to the prefix: without it a class whose name merely begins with "warden"
        // would match too. Shared spells such as zizor.bandage stay out.
        if (name.starts_with("warden.")) {
            ids.push_back(id);
        }
    }
    return ids;
}

template <typename Def, typename Check>
std::string outcome(std::string_view text, Check&& check) {
    const ron::Result<Def> def = read_content_text<Def>(text);
    // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns a string. Text that doesn't parse is marked as a failure, and the
    // table goes on with its next row.
    EXPECT_TRUE(def.has_value()) << text;
    if (!def) {
        return "unreadable";
    }
    const auto checked = check(*def);
    return checked ? std::string("ok") : checked.error();
}

std::string trigger_outcome(std::string_view text) {
    const Pack& pack = fixture_pack();
    const std::vector<SpellId> spells = warden_spells(pack);
    return outcome<TriggerDef>(text, [&](const TriggerDef& def) {
        return check_trigger(pack, CheckContext{"warden", spells}, def);
    });
}

/// A talent change checked as the guardian spec's, with `swapped_in` as its own swaps.
std::string talent_outcome(std::string_view text, std::vector<SpellId> swapped_in = {}) {
    const Pack& pack = fixture_pack();
    const Spec& guardian = pack.classes.at(0).specs.at(0);
    std::vector<SpellId> spells = warden_spells(pack);
    // The list gathered above takes in spells of both specs, so mender's renew and prayer are
    // removed to leave what guardian may name; the row that changes renew relies on it. The spell
    // glacier stays in the list, and the rows still refuse to replace it unless it is swapped in.
    std::erase_if(spells, [&](SpellId id) {
        const std::string& name = pack.spells[id].id;
        return name == "warden.renew" || name == "warden.prayer";
    });
    return outcome<TalentEffectDef>(text, [&](const TalentEffectDef& def) {
        return check_talent_effect(
            pack, SpecContext{CheckContext{"warden", spells}, swapped_in, guardian.granted}, def);
    });
}

TEST(CheckTrigger, EventsEffectsAndTheirOrder) {
    // The first row breaks two rules, a chance of 0 and no effects, and so fixes that the chance
    // is judged first. Chance may be exactly 1, while health and mana fractions may be neither 0
    // nor 1. The summon of 200000000 s would last 6000000000 ticks, more than a 32-bit count can
    // hold. Names get the class's prefix whatever they contain, which is why zizor.bandage is
    // reported as warden.zizor.bandage.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"(on: Crit, effects: [], chance: 0.0)", "trigger chance 0 must be in (0, 1]"},
        {"(on: Crit, effects: [], chance: 1.0)", "a trigger needs effects"},
        {"(on: HealthBelow(1.0), effects: [HealPercent(0.2)])",
         "health fraction 1 must be in (0, 1)"},
        {"(on: HealthBelow(0.0), effects: [HealPercent(0.2)])",
         "health fraction 0 must be in (0, 1)"},
        {"(on: HealthBelow(0.3), effects: [HealPercent(0.2)])", "ok"},
        {"(on: ManaBelow(1.5), effects: [HealPercent(0.2)])",
         "mana fraction 1.5 must be in (0, 1)"},
        {"(on: Tick(\"healing_stream\"), effects: [GainResource(5.0)])",
         "warden.healing_stream deals no damage over time"},
        {"(on: Tick(\"consecrated\"), effects: [GainResource(5.0)])", "ok"},
        {"(on: Spent(\"ward\"), effects: [GainResource(5.0)])",
         "warden.ward has no doses to spend"},
        {"(on: Spent(\"frenzy\"), effects: [GainResource(5.0)])", "ok"},
        {"(on: Finisher(at_least: 6), effects: [GainResource(5.0)])",
         "6 combo points must be 1 to 5"},
        {"(on: Finisher(at_least: 5), effects: [GainResource(5.0)])", "ok"},
        {"(on: Every(5.0), effects: [Refund(0.5)])",
         "a refund needs a trigger on one spell's cast, crit or hit"},
        {"(on: Crit, effects: [Refund(0.5)])",
         "a refund needs a trigger on one spell's cast, crit or hit"},
        {"(on: CritWith(\"strike\"), effects: [Refund(0.5)])", "ok"},
        {"(on: Cast(\"strike\"), effects: [Refund(0.5)])", "ok"},
        {"(on: Hits(\"mend\"), effects: [GainResource(1.0)])",
         "warden.mend deals no direct damage"},
        {"(on: Outlived(\"ward\"), effects: [GainResource(1.0)])",
         "warden.ward is put on enemies to outlive them"},
        {"(on: Every(0.0), effects: [GainResource(1.0)])", "0 must be positive"},
        {"(on: Crit, effects: [ExtraSwings(0)])", "0 extra swings: 1 to 3"},
        {"(on: Crit, effects: [ExtraSwings(4)])", "4 extra swings: 1 to 3"},
        {"(on: Crit, effects: [ComboPoints(6)])", "6 combo points must be 1 to 5"},
        {"(on: Crit, effects: [Cast(\"strike\")])",
         "a trigger casts warden.strike aimed at nothing: it must be `target: Caster`"},
        {"(on: Crit, effects: [Cast(\"consecrate\")])", "ok"},
        {"(on: Crit, effects: [Summon(pet: \"ghoul\", duration: 0.0)])", "0 must be positive"},
        {"(on: Crit, effects: [Summon(pet: \"ghoul\", duration: 200000000.0)])",
         "200000000 s is too long"},
        {"(on: Crit, effects: [Summon(pet: \"bear\", duration: 5.0)])",
         "warden.bear isn't one of the class's pets"},
        {"(on: Crit, effects: [StrikeAgain(\"mend\")])",
         "warden.mend deals its target no direct damage to strike again"},
        {"(on: Crit, effects: [HealPerDose(aura: \"frenzy\", every: 0, share: 0.1)])",
         "a heal of 0.1 of health for every 0 doses: share in (0, 1], every at least 1"},
        {"(on: Crit, effects: [GainResource(1.0)], unless: [\"nothing\"])",
         "unknown aura warden.nothing"},
        {"(on: Cast(\"zizor.bandage\"), effects: [GainResource(1.0)])",
         "warden.zizor.bandage isn't a spell of the class or spec"},
        {"(on: Crit, effects: [GainResource(1.0)], cooldown: -1.0)", "-1 must be non-negative"},
    };
    // The text is printed with a mismatch, as it is the only thing that tells the rows apart.
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(trigger_outcome(text), expected) << text;
    }
}

TEST(CheckTalentEffect, ChangesAgainstTheSpellsAndAurasTheyName) {
    // Times are judged in ticks, 30 to the second: a change of 0.01 s is 0.3 of a tick and rounds
    // to no change, and a channel of 0.1 s has 3 ticks, too few for 5 landings. The values that
    // pass on drain's channel are refused on frost_bolt, which isn't channeled. Of frenzy's 3
    // doses a talent may take 2, since one has to be left. The last row has two bad values, and
    // damage is reported ahead of the interval.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Crit(0.0)", "a chance change 0 must be non-zero and within [-1, 1]"},
        {"Crit(-1.0)", "ok"},
        {"Crit(1.0)", "ok"},
        {"Crit(1.5)", "a chance change 1.5 must be non-zero and within [-1, 1]"},
        {"Spell(\"rime\", Cooldown(0.01))",
         "a change of 0.01 s must be non-zero and under a few hours"},
        {"Spell(\"rime\", Cooldown(-3.0))", "ok"},
        {"Spell(\"rime\", Cooldown(40000.0))",
         "a change of 40000 s must be non-zero and under a few hours"},
        {"Spell(\"mend\", Charges(2))",
         "2 charges on warden.mend: more than one, on a spell with a cooldown"},
        {"Spell(\"rime\", Charges(1))",
         "1 charges on warden.rime: more than one, on a spell with a cooldown"},
        {"Spell(\"frost_bolt\", Range(-5.0))", "ok"},
        {"Spell(\"consecrate\", Range(-5.0))", "warden.consecrate has no range to change"},
        {"Spell(\"drain\", Channel(duration: 2.5, ticks: 5))", "ok"},
        {"Spell(\"drain\", Channel(duration: 2.5, ticks: 0))",
         "warden.drain: a channel of 75 ticks landing 0 times"},
        {"Spell(\"drain\", Channel(duration: 0.1, ticks: 5))",
         "warden.drain: a channel of 3 ticks landing 5 times"},
        {"Spell(\"frost_bolt\", Channel(duration: 2.5, ticks: 5))",
         "warden.frost_bolt: a channel of 75 ticks landing 5 times"},
        {"Spell(\"bear_form\", InForm((form: \"bear_form\", cost: 0.0)))",
         "warden.bear_form is cast in any form already"},
        {"Spell(\"frost_bolt\", InForm((form: \"bear_form\", cost: 0.0)))",
         "warden.frost_bolt is cast out of every form"},
        {"Spell(\"consecrate\", OnAlly(20.0))", "ok"},
        {"Spell(\"frost_bolt\", OnAlly(20.0))", "warden.frost_bolt isn't cast on its caster"},
        {"Spell(\"mend\", AlsoNearest(5.0))", "warden.mend isn't aimed at an enemy"},
        {"Spell(\"mend\", NoCondition)", "warden.mend has no condition to take away"},
        {"Spell(\"strike\", Damage(-0.5))", "factor -0.5 must be non-negative"},
        {"Spell(\"strike\", Distance(2.0))", "warden.strike has no Blink or leap to lengthen"},
        {"Spell(\"strike\", RecastGrace(0.5))", "warden.strike doesn't end on recast"},
        {"Aura(\"frenzy\", FewerDoses(1))", "ok"},
        {"Aura(\"frenzy\", FewerDoses(2))", "ok"},
        {"Aura(\"frenzy\", FewerDoses(3))",
         "3 fewer doses of warden.frenzy's 3: at least 1, one left"},
        {"Aura(\"ward\", FewerDoses(1))", "1 fewer doses of warden.ward's 1: at least 1, one left"},
        {"Aura(\"ward\", MoreDoses(0))", "an aura holds at least one more dose"},
        {"Passive(\"chilled\")", "passive warden.chilled must be helpful and not dispellable"},
        {"PetPassive(\"chilled\")",
         "pet passive warden.chilled must be helpful and not dispellable"},
        {"Grant(\"frost_bolt\")", "warden.frost_bolt isn't one of the spec's granted spells"},
        {"Replace(\"frost_bolt\", \"mend\")",
         "warden.frost_bolt must be a spell of the class or spec, and warden.mend one of the "
         "spec's granted spells"},
        {"Replace(\"glacier\", \"ice_shard\")",
         "warden.glacier must be a spell of the class or spec, and warden.ice_shard one of the "
         "spec's granted spells"},
        {"InStealth(\"strike\", \"strike\")",
         "warden.strike must cast another spell of the class or spec in stealth, not "
         "warden.strike"},
        {"InStealth(\"strike\", \"glacier\")",
         "warden.strike must cast another spell of the class or spec in stealth, not "
         "warden.glacier"},
        {"InStealth(\"strike\", \"ambush\")", "ok"},
        {"Spell(\"renew\", Damage(1.1))", "warden.renew isn't a spell of the class or spec"},
        {"Pet(\"bear\")", "warden.bear isn't one of the class's pets"},
        {"Swing(damage: 0.0, interval: -1.0)", "0 must be positive"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(talent_outcome(text), expected) << text;
    }

    // A talent may replace a spell the spec's own swaps brought in.
    const SpellId glacier = find_spell_id(fixture_pack(), "warden.glacier").value();
    // The table above has this same text refused; only the list of swapped-in spells differs.
    EXPECT_EQ(talent_outcome("Replace(\"glacier\", \"ice_shard\")", {glacier}), "ok");
}

TEST(CheckTalentEffect, AddedModifiersKeepTheBearerStillAndTheAurasClock) {
    // Only the start and the end of the message are compared, which leaves open how the modifier
    // is printed in between.
    const std::string speed = talent_outcome("Aura(\"ward\", AddModifier(Speed(0.1)))");
    EXPECT_TRUE(speed.starts_with("a talent can't add Speed")) << speed;
    EXPECT_TRUE(speed.ends_with(": it changes how the bearer moves")) << speed;

    // An interval of 2 s is 60 ticks, but this aura already acts every 30, and it has one clock
    // for its periodic effects. The same modifier at 1 s fits.
    const std::string clock =
        talent_outcome("Aura(\"consecrated\", AddModifier(Periodic(interval: 2.0, amount: 5.0)))");
    EXPECT_TRUE(clock.starts_with("Periodic")) << clock;
    EXPECT_TRUE(clock.ends_with(" must act on warden.consecrated's clock (30 ticks)")) << clock;
    EXPECT_EQ(
        talent_outcome("Aura(\"consecrated\", AddModifier(Periodic(interval: 1.0, amount: 5.0)))"),
        "ok");

    // A modifier is taken away by its amount as well as its kind: chilled slows by 0.3, so asking
    // for 0.5 finds nothing to remove.
    const std::string without = talent_outcome("Aura(\"chilled\", Without(Slow(0.5)))");
    EXPECT_TRUE(without.starts_with("warden.chilled has no Slow")) << without;
    EXPECT_EQ(talent_outcome("Aura(\"chilled\", Without(Slow(0.3)))"), "ok");
}

TEST(CheckSignedChange, RoundsHalvesAwayFromZero) {
    EXPECT_EQ(check_signed_change(-3.0f), -90);
    // 0.05 s is 1.5 ticks. Cutting off the fraction would give 1, and rounding halves upward would
    // turn the -1.5 below into -1, so the pair pins down both signs.
    EXPECT_EQ(check_signed_change(0.05f), 2);
    EXPECT_EQ(check_signed_change(-0.05f), -2);
    // 0.3 of a tick rounds to 0, which would be a change that changes nothing.
    EXPECT_FALSE(check_signed_change(0.01f).has_value());
    // NaN compares false with any bound, so a test for being too small or too large would let it
    // through; it has to be refused before it is turned into a whole number.
    EXPECT_FALSE(check_signed_change(std::numeric_limits<float>::quiet_NaN()).has_value());
}

}  // namespace
}  // namespace vornhall::content
