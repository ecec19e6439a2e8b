#pragma once
// A small pack for the checks' tests: a few names of the class "warrior" registered the way
// the builder registers them, and some stored entries the checks read.

#include <string>

#include "content/pack/pack.hpp"

namespace vornhall::content::test_pack {

/// Ids of the fixture's names.
namespace fixture {
inline constexpr AuraId rend = 0;       // warrior.rend, stored, harmful
inline constexpr AuraId shield = 1;     // warrior.shield, stored, an absorb
inline constexpr AuraId hustle = 2;     // zizor.hustle, stored, single
inline constexpr AuraId bear_form = 3;  // warrior.bear_form, not stored yet
inline constexpr SpellId charge = 0;    // warrior.charge, Physical, applies rend
inline constexpr SpellId mend = 1;      // warrior.mend, Holy, heals
inline constexpr SpellId fireball = 2;  // warrior.fireball, Fire, applies bear_form
inline constexpr TrapId snare = 0;      // warrior.snare
inline constexpr AreaId patch = 0;      // warrior.patch
inline constexpr AreaId gate = 1;       // warrior.gate, a gateway
inline constexpr PetId wolf = 0;        // warrior.wolf, a pet
inline constexpr PetId totem = 1;       // warrior.totem, a totem
}  // namespace fixture

/// An effect of `kind` on the spell's target.
inline Effect effect_of(EffectKind kind) {
    Effect effect;
    effect.kind = std::move(kind);
    return effect;
}

template <typename Entry>
Entry named(std::string id, std::string name) {
    Entry entry;
    entry.id = std::move(id);
    entry.name = std::move(name);
    return entry;
}

/// The fixture pack.
inline Pack make_fixture_pack() {
    Pack pack;
    pack.aura_ids = {{"warrior.rend", fixture::rend},
                     {"warrior.shield", fixture::shield},
                     {"zizor.hustle", fixture::hustle},
                     {"warrior.bear_form", fixture::bear_form}};
    AuraEntry rend = named<AuraEntry>("warrior.rend", "Rend");
    rend.harmful = true;
    rend.cancellable = false;
    AuraEntry shield = named<AuraEntry>("warrior.shield", "Shield");
    shield.modifiers.push_back(checked_modifier::Absorb{500});
    AuraEntry hustle = named<AuraEntry>("zizor.hustle", "Hustle");
    hustle.single = true;
    pack.auras = {rend, shield, hustle};

    pack.spell_ids = {{"warrior.charge", fixture::charge},
                      {"warrior.mend", fixture::mend},
                      {"warrior.fireball", fixture::fireball}};
    SpellEntry charge = named<SpellEntry>("warrior.charge", "Charge");
    charge.effects.push_back(effect_of(checked_effect::ApplyAura{fixture::rend}));
    charge.school = School::Physical;
    SpellEntry mend = named<SpellEntry>("warrior.mend", "Mend");
    mend.effects.push_back(effect_of(checked_effect::Heal{100.0f}));
    mend.school = School::Holy;
    SpellEntry fireball = named<SpellEntry>("warrior.fireball", "Fireball");
    fireball.effects.push_back(effect_of(checked_effect::Damage{10.0f}));
    fireball.effects.push_back(effect_of(checked_effect::ApplyAura{fixture::bear_form}));
    fireball.school = School::Fire;
    pack.spells = {charge, mend, fireball};

    pack.trap_ids = {{"warrior.snare", fixture::snare}};
    pack.area_ids = {{"warrior.patch", fixture::patch}, {"warrior.gate", fixture::gate}};
    AreaEntry patch = named<AreaEntry>("warrior.patch", "Patch");
    AreaEntry gate = named<AreaEntry>("warrior.gate", "Gate");
    gate.gateway = true;
    pack.areas = {patch, gate};

    pack.pet_ids = {{"warrior.wolf", fixture::wolf}, {"warrior.totem", fixture::totem}};
    pack.totems = {fixture::totem};
    return pack;
}

}  // namespace vornhall::content::test_pack
