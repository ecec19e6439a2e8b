/*
 * Breaks a small pack one way at a time and checks the exact error `check_aura_sides` gives for
 * it. `sound_pack` builds a passing pack afresh for each case, a table row's `edit` spoils it, and
 * `sides_outcome` turns the result into one string to compare whole. A second test shows that an
 * aura no longer named by its gateway, and a pack with nothing in it, bring no error.
 */
#include "content/fishing/aura_sides.hpp"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace vornhall::content::fishing {
namespace {

// A pack that passes: a poison, a helpful buff, a form, a lockout, a doomed explosion.
enum : AuraId { poison, buff, form, lockout, doomed, dooming, count };

AuraSide side(std::string_view id, bool harmful = false, bool dispellable = false) {
    AuraSide aura;
    aura.id = id;
    aura.harmful = harmful;
    aura.dispellable = dispellable;
    return aura;
}

// Each aura sits at the index of its enum value, so `count` has to stay the last enumerator: it
// sizes the list, and an aura named after it would index past the end.
PackSides sound_pack() {
    PackSides pack;
    pack.auras.resize(count);
    pack.auras[poison] = side("rogue.poison", true, true);
    pack.auras[buff] = side("priest.shield");
    pack.auras[form] = side("druid.cat");
    pack.auras[form].is_form = true;
    pack.auras[lockout] = side("warlock.gateway_lockout", true);
    pack.auras[doomed] = side("warlock.doomed", true);
    // This passes on two grounds together: the aura is harmful, and `dooming` lists it in `dooms`.
    // The table removes one ground at a time, and either loss gives the same text.
    pack.auras[doomed].explodes_empty = true;
    pack.auras[dooming] = side("warlock.doom", true);
    pack.auras[dooming].dooms = {doomed};
    // The grove below names the poison too. When the poison turns helpful, the expected error
    // names the shield, which pins that this link is checked before the areas.
    pack.auras[buff].puts_on_enemies = {poison};
    pack.auras[buff].needs_form = form;
    pack.areas.push_back(AreaSide{"warlock.demonic_gateway", lockout, std::nullopt, std::nullopt,
                                  std::nullopt, true});
    pack.areas.push_back(AreaSide{"druid.grove", poison, poison, buff, buff, false});
    // The optional form list must hold a value here, because a table row appends to it through
    // `forms->`. The blink has no list at all, which also passes.
    pack.spells.push_back(SpellForms{"druid.shred", std::vector<AuraId>{form}, {form}});
    pack.spells.push_back(SpellForms{"mage.blink", std::nullopt, {}});
    return pack;
}

std::string sides_outcome(const PackSides& pack) {
    const auto checked = check_aura_sides(pack);
    return checked ? std::string("ok") : fmt_content_error(checked.error());
}

struct SidesCase {
    const char* name;
    std::function<void(PackSides&)> edit;
    std::string expected;
};

TEST(AuraSides, EachCheckFailsWithItsOwnText) {
    const SidesCase table[] = {
        {"a poison that helps", [](PackSides& p) { p.auras[poison].harmful = false; },
         "invalid priest.shield: it puts rogue.poison on enemies: it must be harmful"},
        {"an ally aura that harms, before the enemy aura",
         [](PackSides& p) {
             // Each of these edits is an error by itself. The expected text names only the ally
             // aura, so swapping the two checks would fail this row.
             p.areas[1].ally_aura = lockout;
             p.areas[1].aura = buff;
         },
         "invalid druid.grove: it keeps warlock.gateway_lockout on its side: it must be helpful"},
        {"an owner aura that harms", [](PackSides& p) { p.areas[1].owner_aura = poison; },
         "invalid druid.grove: it keeps rogue.poison on its side: it must be helpful"},
        {"a dispellable lockout, before its harm is looked at",
         [](PackSides& p) {
             p.auras[lockout].dispellable = true;
             p.auras[lockout].harmful = false;
         },
         "invalid warlock.demonic_gateway: a gateway's lockout holds: it can't be dispellable"},
        {"a helpful lockout", [](PackSides& p) { p.auras[lockout].harmful = false; },
         "invalid warlock.demonic_gateway: it puts warlock.gateway_lockout on enemies: it must be "
         "harmful"},
        {"a helpful once", [](PackSides& p) { p.areas[1].once = buff; },
         "invalid druid.grove: it puts priest.shield on enemies: it must be harmful"},
        {"a spell's form that is a buff", [](PackSides& p) { p.spells[0].forms->push_back(buff); },
         "invalid druid.shred: priest.shield isn't a form"},
        {"a form cost's form that is a buff", [](PackSides& p) { p.spells[0].form_costs = {buff}; },
         "invalid druid.shred: priest.shield isn't a form"},
        {"a needed form that isn't", [](PackSides& p) { p.auras[buff].needs_form = poison; },
         "invalid priest.shield: it needs rogue.poison, which isn't a form"},
        {"a dispellable form", [](PackSides& p) { p.auras[form].dispellable = true; },
         "invalid druid.cat: a form is helpful, and can't be dispelled"},
        {"a harmful form", [](PackSides& p) { p.auras[form].harmful = true; },
         "invalid druid.cat: a form is helpful, and can't be dispelled"},
        {"an empty explosion no Doom leaves", [](PackSides& p) { p.auras[dooming].dooms.clear(); },
         "invalid warlock.doomed: an explosion of nothing: only a harmful aura a Doom leaves may "
         "hold "
         "none of its own"},
        {"an empty explosion that helps", [](PackSides& p) { p.auras[doomed].harmful = false; },
         "invalid warlock.doomed: an explosion of nothing: only a harmful aura a Doom leaves may "
         "hold "
         "none of its own"},
        {"an aura outside the list", [](PackSides& p) { p.areas[1].aura = AuraId{900}; },
         "invalid druid.grove: it puts #900 on enemies: it must be harmful"},
    };
    // The unedited pack must pass first, or a row's error could come from the pack and not from
    // its edit.
    EXPECT_EQ(sides_outcome(sound_pack()), "ok");
    for (const SidesCase& row : table) {
        SCOPED_TRACE(row.name);
        PackSides pack = sound_pack();
        row.edit(pack);
        EXPECT_EQ(sides_outcome(pack), row.expected);
    }
}

TEST(AuraSides, WhatIsNotNamedIsNotChecked) {
    PackSides pack = sound_pack();
    // A gateway without an aura leaves its would-be lockout unchecked.
    pack.areas[0].aura.reset();
    // Either flag fails a table row while the gateway still names the lockout; here both are wrong
    // at once and the pack passes.
    pack.auras[lockout].harmful = false;
    pack.auras[lockout].dispellable = true;
    EXPECT_EQ(sides_outcome(pack), "ok");
    EXPECT_EQ(sides_outcome(PackSides{}), "ok");
}

}  // namespace
}  // namespace vornhall::content::fishing
