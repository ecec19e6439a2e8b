// What spells leave on the ground: areas and their auras, gateways, traps and markers.

#include "content/describe/ground.hpp"

#include <string>

#include <gtest/gtest.h>

#include "content/describe/effects.hpp"
#include "content/describe/tests/effect_fixture.hpp"

namespace vornhall::content::describe {
namespace {

namespace ce = checked_effect;
using test::around;
using test::effect_of;
using Kind = EffectTargetKind;

// The four areas differ in which parts their sentence needs: no aura at all, a first-contact
// control alone, every part at once, and a heal for allies alone. Sanctum fixes the order of the
// parts, enemies first, then allies, then the caster's own bonus, parted by semicolons.
TEST(GroundDescriptions, AreasTellWhatTheyDoToWhom) {
    const test::EffectPack p = test::make_effect_pack();
    const AuraLookup auras = pack_aura_lookup(p.pack);
    const struct {
        AreaId area;
        std::string text;
    } cases[] = {
        {p.bare, "Bare Patch, 12 m wide for 10 sec."},
        {p.frost,
         "Frost Patch, 8 m wide for 4 sec, and rooted for 6 sec the first time it "
         "reaches each."},
        {p.sanctum,
         "Sanctum, 16 m wide for 8 sec: enemies in it are slowed by 50%, and stunned for 4 sec "
         "the first time it reaches each; you and allies in it are healed for 20 every 1 sec; "
         "while you stand in it, you are running 30% faster."},
        {p.glade,
         "Glade, 10 m wide for 6 sec: you and allies in it are healed for 20 every 1 sec."},
    };
    // Whole sentences are compared, so a change to punctuation or to the order of parts shows up
    // here as much as a wrong number.
    for (const auto& c : cases) {
        EXPECT_EQ(describe_area(p.pack, auras, c.area), c.text);
    }
}

// One function words both shapes of area effect: a patch reuses the area sentence after "Lays",
// while a linked pair gets its own sentence.
TEST(GroundDescriptions, AreaEffectsLayAreasOrOpenGateways) {
    const test::EffectPack p = test::make_effect_pack();
    const AuraLookup auras = pack_aura_lookup(p.pack);
    EXPECT_EQ(describe_area_effect(p.pack, auras, p.fire),
              "Lays Fire Patch, 10 m wide for 6 sec: enemies in it are slowed by 50%.");
    EXPECT_EQ(describe_area_effect(p.pack, auras, p.gateway),
              "Opens a Gateway there and another at your feet, for 90 sec: you and your allies "
              "step into either to fly to the other.");
    // Portal reads like Gateway up to its last clause, which is said just when the pair has a wait
    // between uses, here 60 sec.
    EXPECT_EQ(describe_area_effect(p.pack, auras, p.portal),
              "Opens a Portal there and another at your feet, for 90 sec: you and your allies "
              "step into either to fly to the other, then can't again for 60 sec.");
}

TEST(GroundDescriptions, TrapsTellWhatSpringsThem) {
    const test::EffectPack p = test::make_effect_pack();
    const AuraLookup auras = pack_aura_lookup(p.pack);
    // The target's kind picks the words for the place: Ground reads "there", and Caster reads "at
    // your feet", as the two marker rows show.
    const EffectTarget ground = around(Kind::Ground);
    // Snare carries effects on its victim, Spring has none and so stops at "step in.", and Burning
    // adds a second sentence for the area it leaves. A marker has neither arming time nor victim
    // in its text.
    const struct {
        TrapId trap;
        EffectTarget to;
        std::string text;
    } cases[] = {
        {p.snare, ground,
         "Throws Snare Trap there: armed after 2 sec, it waits 60 sec for the first enemy to step "
         "in, which takes 100 damage (against targets below 20% health) and is rooted for 6 "
         "sec."},
        {p.spring, ground,
         "Throws Spring Trap there: armed after 2 sec, it waits 60 sec for the first enemy to step "
         "in."},
        {p.burning, ground,
         "Throws Burning Trap there: armed after 2 sec, it waits 60 sec for the first enemy to "
         "step in. Sprung, it leaves Fire Patch, 10 m wide for 6 sec: enemies in it are slowed by "
         "50%."},
        // Markers wait in seconds, however long.
        {p.marker, ground, "Lays your Demonic Circle there, for 900 sec."},
        {p.marker, around(Kind::Caster), "Lays your Demonic Circle at your feet, for 900 sec."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe_trap(p.pack, auras, c.trap, c.to), c.text);
    }
}

// Chance and condition go in front of the finished sentence, whose first letter then turns small:
// "Lays" becomes "lays".
TEST(GroundDescriptions, GroundSentencesTakeTheEffectsWrappers) {
    const test::EffectPack p = test::make_effect_pack();
    Effect throw_trap = effect_of(ce::Trap{p.marker}, around(Kind::Caster));
    throw_trap.chance = 0.5f;
    Effect lay = effect_of(ce::Area{p.bare}, around(Kind::Ground));
    // The condition is set on the area alone, so the trap's sentence must come out without "From
    // stealth".
    lay.when = Condition{ConditionKind::CasterStealthed};
    const SpellEntry spell = test::test_spell({throw_trap, lay});
    // Each effect gives one string, in the spell's order. The resource name passed last appears in
    // neither, since no effect here speaks of a resource.
    EXPECT_EQ(describe_effects(p.pack, pack_aura_lookup(p.pack), spell, "Mana"),
              (std::vector<std::string>{
                  "50% of the time, lays your Demonic Circle at your feet, for 900 sec.",
                  "From stealth, lays Bare Patch, 12 m wide for 10 sec."}));
}

}  // namespace
}  // namespace vornhall::content::describe
