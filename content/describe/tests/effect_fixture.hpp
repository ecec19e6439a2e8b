#pragma once
// The description fixture pack with what spell and effect sentences name besides: auras of
// every sentence form, pets and a totem, traps and ground areas, and a spell whose global
// name another spell's aura carries.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/describe/tests/describe_fixture.hpp"

namespace vornhall::content::describe::test {

/// The fixture pack and the ids of the records added for effect sentences.
struct EffectPack {
    Pack pack;
    // Auras.
    AuraId stun = 0;         // "Stun": stunned, 4 sec
    AuraId slow = 0;         // "Slow": slowed by 50%, 6 sec
    AuraId burst = 0;        // "Living Bomb": a single Explode, 6 sec
    AuraId frost_fever = 0;  // harmful, named like the spell "death_knight.frost_fever"
    AuraId imbue = 0;        // "Instant Poison": Poison(Deadly Poison), 1 hr
    AuraId charge = 0;       // "Arcane Charge": doses up to 3, with a description
    AuraId corruption = 0;   // "Corruption": harmful, 30 damage every 1 sec, 18 sec
    AuraId returning = 0;    // "Barrier": slowed, doses come back as Chill
    AuraId silent = 0;       // "Nothing": no modifiers
    AuraId root = 0;         // "Root": rooted, 6 sec
    AuraId mend = 0;         // "Mend": healed for 20 every 1 sec
    AuraId haste = 0;        // "Haste": running 30% faster
    AuraId cat_form = 0;     // "Cat Form"
    AuraId tree_form = 0;    // "Tree of Life"
    AuraId lockout = 0;      // "Sated": 60 sec
    // Pets.
    PetId infernal = 0;  // "Infernal"
    PetId wolf = 0;      // "Wolf"
    PetId totem = 0;     // "Searing Totem", a totem
    // Areas.
    AreaId bare = 0;     // "Bare Patch": no auras, radius 6, 10 sec
    AreaId frost = 0;    // "Frost Patch": `once` only (root), radius 4, 4 sec
    AreaId sanctum = 0;  // "Sanctum": every aura, radius 8, 8 sec
    AreaId glade = 0;    // "Glade": `ally_aura` only, radius 5, 6 sec
    AreaId gateway = 0;  // "Gateway": a gateway without an aura, 90 sec
    AreaId portal = 0;   // "Portal": a gateway whose aura lasts 60 sec
    AreaId fire = 0;     // "Fire Patch": slows enemies, radius 5, 6 sec
    // Traps.
    TrapId snare = 0;    // "Snare Trap": 100 damage below 20% health, then a root
    TrapId spring = 0;   // "Spring Trap": a knockback only
    TrapId burning = 0;  // "Burning Trap": leaves the fire patch
    TrapId marker = 0;   // "Demonic Circle": a marker waiting 900 sec
};

/// An effect of `kind` on `to`.
inline Effect effect_of(EffectKind kind, EffectTarget to = {}) {
    Effect effect;
    effect.kind = std::move(kind);
    effect.to = to;
    return effect;
}

/// A recipient of the kind `kind` with `radius`.
inline EffectTarget around(EffectTargetKind kind, float radius = 0.0f) {
    return EffectTarget{kind, radius, 0.0f};
}

/// A mage spell "mage.test" named "Test" of `school`, aimed at an enemy, with `effects`.
inline SpellEntry test_spell(std::vector<Effect> effects, School school = School::Fire) {
    SpellEntry spell;
    spell.id = "mage.test";
    spell.name = "Test";
    spell.school = school;
    spell.target = Targeting::Enemy;
    spell.effects = std::move(effects);
    return spell;
}

/// The fixture pack with the records of `EffectPack`.
inline EffectPack make_effect_pack() {
    namespace cm = checked_modifier;
    EffectPack p{make_describe_pack()};
    Pack& pack = p.pack;
    const auto aura = [&pack](std::string id, std::string name, std::vector<Modifier> modifiers,
                              Ticks duration, bool harmful = false) {
        AuraEntry entry = aura_of(std::move(id), std::move(name), std::move(modifiers), duration);
        entry.harmful = harmful;
        return add_aura(pack, std::move(entry));
    };
    p.stun = aura("rogue.stun", "Stun", {cm::Control{Control::Stun}}, 120, true);
    p.slow = aura("mage.slow", "Slow", {cm::Slow{0.5f}}, 180, true);
    p.burst = aura("mage.living_bomb", "Living Bomb",
                   {cm::Explode{School::Fire, 300.0f, 150.0f, 8.0f, true}}, 180, true);
    p.frost_fever =
        aura("death_knight.frost_fever", "Frost Fever", {cm::Periodic{90, 70.0f}}, 450, true);
    p.imbue = aura("rogue.instant_poison", "Instant Poison", {cm::Poison{fixture::deadly_poison}},
                   108000);
    p.charge = aura("mage.arcane_charge", "Arcane Charge", {cm::DamageDealt{1.1f}}, 300);
    pack.auras[p.charge].max_stacks = 3;
    pack.auras[p.charge].description = "Each charge adds to Arcane Blast.";
    p.corruption = aura("warlock.corruption", "Corruption", {cm::Periodic{30, 30.0f}}, 540, true);
    p.returning =
        aura("mage.barrier", "Barrier", {cm::Slow{0.3f}, cm::Returns{fixture::chill}}, 300);
    p.silent = aura("mage.nothing", "Nothing", {}, 30);
    p.root = aura("hunter.root", "Root", {cm::Control{Control::Root}}, 180, true);
    p.mend = aura("priest.mend", "Mend", {cm::Periodic{30, -20.0f}}, 150);
    p.haste = aura("druid.haste", "Haste", {cm::Speed{0.3f}}, 90);
    p.cat_form = aura("druid.cat_form", "Cat Form", {}, 30);
    p.tree_form = aura("druid.tree_of_life", "Tree of Life", {}, 30);
    p.lockout = aura("warlock.sated", "Sated", {}, 1800);

    SpellEntry fever;
    fever.id = "death_knight.frost_fever";
    fever.name = "Frost Fever";
    pack.spell_ids.emplace(fever.id, static_cast<SpellId>(pack.spells.size()));
    pack.spells.push_back(std::move(fever));

    const auto pet = [&pack](std::string id, std::string name, bool totem) {
        PetEntry entry;
        entry.id = std::move(id);
        entry.name = std::move(name);
        entry.totem = totem;
        const auto pet_id = static_cast<PetId>(pack.pets.size());
        pack.pet_ids.emplace(entry.id, pet_id);
        if (totem) {
            pack.totems.insert(pet_id);
        }
        pack.pets.push_back(std::move(entry));
        return pet_id;
    };
    p.infernal = pet("warlock.infernal", "Infernal", false);
    p.wolf = pet("shaman.wolf", "Wolf", false);
    p.totem = pet("shaman.searing_totem", "Searing Totem", true);

    const auto area = [&pack](std::string name, float radius, Ticks duration) {
        AreaEntry entry;
        entry.id = "test." + name;
        entry.name = std::move(name);
        entry.radius = radius;
        entry.duration = duration;
        const auto area_id = static_cast<AreaId>(pack.areas.size());
        pack.area_ids.emplace(entry.id, area_id);
        pack.areas.push_back(std::move(entry));
        return area_id;
    };
    p.bare = area("Bare Patch", 6.0f, 300);
    p.frost = area("Frost Patch", 4.0f, 120);
    pack.areas[p.frost].once = p.root;
    p.sanctum = area("Sanctum", 8.0f, 240);
    pack.areas[p.sanctum].aura = p.slow;
    pack.areas[p.sanctum].once = p.stun;
    pack.areas[p.sanctum].ally_aura = p.mend;
    pack.areas[p.sanctum].owner_aura = p.haste;
    p.glade = area("Glade", 5.0f, 180);
    pack.areas[p.glade].ally_aura = p.mend;
    p.gateway = area("Gateway", 1.0f, 2700);
    pack.areas[p.gateway].gateway = true;
    p.portal = area("Portal", 1.0f, 2700);
    pack.areas[p.portal].gateway = true;
    pack.areas[p.portal].aura = p.lockout;
    p.fire = area("Fire Patch", 5.0f, 180);
    pack.areas[p.fire].aura = p.slow;

    const auto trap = [&pack](std::string name, std::vector<Effect> effects) {
        TrapEntry entry;
        entry.id = "test." + name;
        entry.name = std::move(name);
        entry.arm = 60;
        entry.duration = 1800;
        entry.effects = std::move(effects);
        const auto trap_id = static_cast<TrapId>(pack.traps.size());
        pack.trap_ids.emplace(entry.id, trap_id);
        pack.traps.push_back(std::move(entry));
        return trap_id;
    };
    Effect low_hit = effect_of(checked_effect::Damage{100.0f});
    low_hit.when = Condition{ConditionKind::TargetHealthBelow, 0.2f};
    p.snare = trap("Snare Trap", {low_hit, effect_of(checked_effect::ApplyAura{p.root})});
    p.spring = trap("Spring Trap", {effect_of(checked_effect::Knockback{10.0f})});
    p.burning = trap("Burning Trap", {});
    pack.traps[p.burning].area = p.fire;
    p.marker = trap("Demonic Circle", {});
    pack.traps[p.marker].marker = true;
    pack.traps[p.marker].duration = 27000;
    return p;
}

}  // namespace vornhall::content::describe::test
