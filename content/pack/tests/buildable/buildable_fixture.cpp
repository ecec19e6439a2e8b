/*
 * Turns the fixture class file into one that can go through a whole build, and writes a class file
 * back out as text. The edits work on a by-value copy and find spells by id but specs by position,
 * so the file passed in needs at least two specs and the spells named here.
 */
#include "content/pack/tests/buildable/buildable_fixture.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ron/writer.hpp"

namespace vornhall::content::test_pack {

// The result refers into `list`, so adding to that list may leave it dangling. With no match it is
// the list's first spell.
SpellDef& spell_in(std::vector<SpellDef>& list, std::string_view id) {
    for (SpellDef& spell : list) {
        if (spell.id == id) {
            return spell;
        }
    }
    return list.front();
}

SpellDef second_spec_spell(std::string id, School school) {
    SpellDef spell;
    spell.id = std::move(id);
    spell.name = "Second";
    spell.school = school;
    spell.cost = 100.0f;
    spell.cooldown = 10.0f;
    spell.target = Targeting::Enemy;
    spell.range = 30.0f;
    EffectDef effect;
    effect.to = recipients::Target{};
    effect.effect = effect_kind::Damage{100.0f};
    spell.effects.push_back(effect);
    return spell;
}

ClassFile make_buildable(ClassFile file) {
    for (AuraDef& aura : file.auras) {
        if (aura.id == "tar") {
            aura.school = School::Nature;
        } else if (aura.id == "consecrated") {
            aura.school = School::Holy;
        }
    }
    spell_in(file.innate, "pet_attack").effects[0].to = recipients::Target{};
    // This reference stays good while it is used because only the specs' lists grow below, not
    // `file.spells`.
    SpellDef& ghoul = spell_in(file.spells, "raise_ghoul");
    ghoul.target = Targeting::Enemy;
    ghoul.range = 30.0f;
    ghoul.effects[0].to = recipients::Target{};

    spell_in(file.spells, "ambush").conditions = {condition::CasterStealthed{}};
    spell_in(file.innate, "bear_form").triggers_gcd = true;
    spell_in(file.spells, "mend").forms = forms::In{{"caster", "bear_form"}};
    file.specs[0].spells.push_back(second_spec_spell("shatter", School::Frost));
    file.specs[1].spells.push_back(second_spec_spell("smite", School::Holy));
    file.specs[1].opener.reset();
    // Replaces the first spec's list instead of adding to it.
    file.specs[0].always = {talent_effect::Passive{"pack_bond"}};
    return file;
}

std::string class_text(const ClassFile& file) {
    ron::Writer writer({.pretty = true});
    write_value(writer, file);
    return writer.take();
}

}  // namespace vornhall::content::test_pack
