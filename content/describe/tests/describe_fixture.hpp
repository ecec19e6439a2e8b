#pragma once
// A small hand-made pack for the description tests: three classes with different resources,
// a few spells (one heals, two have conditions), a trap, and auras that other auras name.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/pack/pack.hpp"

namespace vornhall::content::describe::test {

namespace fixture {
inline constexpr SpellId obliterate = 0;    // "Obliterate", deals damage
inline constexpr SpellId frost_strike = 1;  // "Frost Strike", deals damage
inline constexpr SpellId mangle = 2;        // "Mangle", deals damage
inline constexpr SpellId regrowth = 3;      // "Regrowth", heals
inline constexpr SpellId arcane_blast = 4;  // "Arcane Blast"
inline constexpr SpellId execute = 5;       // "Execute", only at low target health
inline constexpr SpellId ambush = 6;        // "Ambush", only from stealth

inline constexpr AuraId shield = 0;         // "Shield": Absorb(500), then Absorb(900)
inline constexpr AuraId chill = 1;          // "Chill": Slow(0.5), 3 sec
inline constexpr AuraId deadly_poison = 2;  // "Deadly Poison": 30 damage every 2 sec, 12 sec
inline constexpr AuraId crippling = 3;      // "Crippling Poison": Slow(0.5), 1.5 sec
inline constexpr AuraId empty_poison = 4;   // "Empty Poison": no modifiers, 3 sec
inline constexpr AuraId soul_shard = 5;     // "Soul Shard"

inline constexpr TrapId freezing_trap = 0;  // "Freezing Trap"
}  // namespace fixture

/// An aura of the global name `id` with `modifiers`.
inline AuraEntry aura_of(std::string id, std::string name, std::vector<Modifier> modifiers,
                         Ticks duration = 30) {
    AuraEntry aura;
    aura.id = std::move(id);
    aura.name = std::move(name);
    aura.modifiers = std::move(modifiers);
    aura.duration = duration;
    return aura;
}

/// An aura of the mage class to describe, with `max_stacks` doses.
inline AuraEntry carrier(std::vector<Modifier> modifiers, std::uint8_t max_stacks = 1) {
    AuraEntry aura = aura_of("mage.test", "Test", std::move(modifiers));
    aura.max_stacks = max_stacks;
    return aura;
}

/// Appends `aura` to the pack under its id and gives the id.
inline AuraId add_aura(Pack& pack, AuraEntry aura) {
    const auto id = static_cast<AuraId>(pack.auras.size());
    pack.aura_ids.emplace(aura.id, id);
    pack.auras.push_back(std::move(aura));
    return id;
}

/// The fixture pack.
inline Pack make_describe_pack() {
    namespace cm = checked_modifier;
    Pack pack;
    const std::pair<const char*, ResourceKind> classes[] = {
        {"mage", ResourceKind::Mana},
        {"rogue", ResourceKind::Energy},
        {"death_knight", ResourceKind::RunicPower},
    };
    for (const auto& [id, resource] : classes) {
        ClassEntry entry;
        entry.id = id;
        entry.resource.kind = resource;
        pack.class_ids.emplace(id, static_cast<ClassId>(pack.classes.size()));
        pack.classes.push_back(std::move(entry));
    }

    const auto spell = [&pack](const char* id, const char* name, EffectKind effect) {
        SpellEntry entry;
        entry.id = id;
        entry.name = name;
        Effect landed;
        landed.kind = std::move(effect);
        entry.effects.push_back(std::move(landed));
        pack.spell_ids.emplace(id, static_cast<SpellId>(pack.spells.size()));
        pack.spells.push_back(std::move(entry));
    };
    spell("death_knight.obliterate", "Obliterate", checked_effect::Damage{300.0f});
    spell("death_knight.frost_strike", "Frost Strike", checked_effect::Damage{200.0f});
    spell("druid.mangle", "Mangle", checked_effect::Damage{150.0f});
    spell("druid.regrowth", "Regrowth", checked_effect::Heal{400.0f});
    spell("mage.arcane_blast", "Arcane Blast", checked_effect::Damage{250.0f});
    spell("warrior.execute", "Execute", checked_effect::Damage{500.0f});
    spell("rogue.ambush", "Ambush", checked_effect::Damage{350.0f});
    pack.spells[fixture::execute].conditions.push_back(
        Condition{ConditionKind::TargetHealthBelow, 0.2f});
    pack.spells[fixture::ambush].conditions.push_back(
        Condition{ConditionKind::TargetHealthBelow, 0.5f});
    pack.spells[fixture::ambush].conditions.push_back(Condition{ConditionKind::CasterStealthed});

    add_aura(pack, aura_of("priest.shield", "Shield", {cm::Absorb{500}, cm::Absorb{900}}));
    add_aura(pack, aura_of("mage.chill", "Chill", {cm::Slow{0.5f}}, 90));
    add_aura(pack, aura_of("rogue.deadly_poison", "Deadly Poison", {cm::Periodic{60, 30.0f}}, 360));
    add_aura(pack, aura_of("rogue.crippling_poison", "Crippling Poison", {cm::Slow{0.5f}}, 45));
    add_aura(pack, aura_of("rogue.empty_poison", "Empty Poison", {}, 90));
    add_aura(pack, aura_of("warlock.soul_shard", "Soul Shard", {}));

    TrapEntry trap;
    trap.id = "hunter.freezing_trap";
    trap.name = "Freezing Trap";
    pack.trap_ids.emplace(trap.id, fixture::freezing_trap);
    pack.traps.push_back(std::move(trap));
    return pack;
}

}  // namespace vornhall::content::describe::test
