#pragma once
// The sources of a whole pack for tests: the shared fixture rules text, the built-in arena
// maps and fish text, and the shared fixture class file with the few edits that let every
// check of the build pass (written back as RON text, so the build reads it like any class
// file). Tests edit the class record or the texts one change at a time.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/embedded.hpp"
#include "engine/ron/writer.hpp"

#include "content/fishing/builtin_fish.hpp"
#include "content/pack/build.hpp"
#include "content/pack/tests/class_fixture.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::content::test_pack {

/// The first spell of `list` with the id `id`.
inline SpellDef& spell_in(std::vector<SpellDef>& list, std::string_view id) {
    for (SpellDef& spell : list) {
        if (spell.id == id) {
            return spell;
        }
    }
    ADD_FAILURE() << "no spell " << id;
    static SpellDef none;
    return none;
}

/// A second own spell for a spec, so that it adds two.
inline SpellDef second_spec_spell(std::string id, School school) {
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

/// The fixture class file edited to pass every check of the whole build.
inline ClassFile buildable_warden() {
    ClassFile file = checked_warden();
    SpellDef& ambush = spell_in(file.spells, "ambush");
    ambush.conditions = {condition::CasterStealthed{}};
    spell_in(file.innate, "bear_form").triggers_gcd = true;
    spell_in(file.spells, "mend").forms = forms::In{{"caster", "bear_form"}};
    file.specs[0].spells.push_back(second_spec_spell("shatter", School::Frost));
    file.specs[1].spells.push_back(second_spec_spell("smite", School::Holy));
    file.specs[1].opener.reset();
    file.specs[0].always = {talent_effect::Passive{"pack_bond"}};
    return file;
}

/// `file` as a class file's text.
inline std::string class_text(const ClassFile& file) {
    ron::Writer writer({.pretty = true});
    write_value(writer, file);
    return writer.take();
}

/// The texts of a pack, owned, and the sources that view them.
struct Sources {
    std::string rules = testing::fixture_rules_text();
    std::string fish = std::string(fishing::builtin_fish_text());
    std::vector<std::string> maps;
    std::vector<std::pair<std::string, std::string>> classes;

    Sources() {
        for (const EmbeddedFile& map : builtin_map_texts()) {
            maps.emplace_back(map.bytes);
        }
        classes.emplace_back("warden.ron", class_text(buildable_warden()));
    }

    /// Views of the texts, valid while `this` is unchanged.
    struct View {
        std::vector<EmbeddedFile> maps;
        std::vector<EmbeddedFile> classes;
        PackSources sources;
    };

    [[nodiscard]] View view() const {
        View v;
        for (std::size_t i = 0; i < maps.size(); ++i) {
            v.maps.push_back(EmbeddedFile{builtin_map_names[i % builtin_map_names.size()], maps[i]});
        }
        for (const auto& [name, text] : classes) {
            v.classes.push_back(EmbeddedFile{name, text});
        }
        v.sources = PackSources{rules, v.maps, v.classes, fish};
        return v;
    }

    [[nodiscard]] std::expected<Pack, ContentError> build() const {
        const View v = view();
        return build_pack(v.sources);
    }
};

/// The sources with the class file edited by `edit`.
inline Sources with_class(const std::function<void(ClassFile&)>& edit) {
    Sources sources;
    ClassFile file = buildable_warden();
    edit(file);
    sources.classes[0].second = class_text(file);
    return sources;
}

/// The display text of a build's failure, or "ok".
inline std::string build_outcome(const Sources& sources) {
    const auto pack = sources.build();
    return pack ? std::string("ok") : fmt_content_error(pack.error());
}

}  // namespace vornhall::content::test_pack
