// Reading a class file of the built-in files' size (once per class at start): 40 spells,
// 20 auras, three specs of five rows of three talents, written in the pretty layout.

#include <string>

#include <benchmark/benchmark.h>

#include "content/records/class_file.hpp"
#include "content/records/reading.hpp"

namespace vornhall::content {
namespace {

// Uses required and optional fields, nested effects and a trigger, so each copy takes the reader
// through several levels of records and enums.
constexpr std::string_view spell_text = R"((id: "s", name: "Spell", school: Frost, cost: 150.0,
    cast_time: 1.5, target: Enemy, range: 30.0, projectile_speed: Some(35.0), spares: [Root],
    conditions: [TargetHealthBelow(0.2)],
    effects: [(to: Target, effect: Damage(180.0)),
              (to: Target, effect: Damage(300.0), when: Some(TargetFrozen))],
    triggers: [(on: Crit, effects: [GainResource(5.0)])]))";

constexpr std::string_view aura_text = R"((id: "a", name: "Aura", duration: 8.0, harmful: true,
    dr: Some(Stun), modifiers: [Slow(0.3), Periodic(interval: 1.0, amount: 40.0)]))";

// Names aura `a`, while the built class holds `a0` to `a19`; that is fine here because reading
// checks form only and resolves no ids.
constexpr std::string_view talent_text = R"((id: "t", name: "Talent", description: "Text.",
    effects: [Spell("s", Damage(1.1)), Aura("a", Duration(2.0))]))";

std::string built_in_sized_class() {
    ClassFile file;
    file.id = "bench";
    file.name = "Bench";
    file.model = "bench.mdx";
    file.health = 4600;
    file.resource = resource::Mana{5000.0f, 25.0f, 100.0f};
    const SpellDef spell = read_content_text<SpellDef>(spell_text).value();
    const AuraDef aura = read_content_text<AuraDef>(aura_text).value();
    const TalentDef talent = read_content_text<TalentDef>(talent_text).value();
    // The number goes on the copy in the list, so `spell` keeps its bare id and the ids run `s0`,
    // `s1` up to `s39`.
    for (int i = 0; i < 40; ++i) {
        file.spells.push_back(spell);
        file.spells.back().id += std::to_string(i);
    }
    for (int i = 0; i < 20; ++i) {
        file.auras.push_back(aura);
        file.auras.back().id += std::to_string(i);
    }
    // Adds 3 x (2 + 1) = 9 spells to the 40 above, and 3 x 5 x 3 = 45 talents.
    for (int s = 0; s < 3; ++s) {
        SpecDef spec;
        spec.id = "spec" + std::to_string(s);
        spec.name = "Spec";
        spec.spells = {spell, spell};
        spec.granted = {spell};
        spec.talents.assign(5, TalentRow(3, talent));
        file.specs.push_back(spec);
    }
    return ron::write_document(file, ron::WriterOptions{.pretty = true});
}

// The text is built before the loop, so only reading it, and freeing each result at the end of its
// pass, is timed.
void read_a_class_file(benchmark::State& state) {
    const std::string text = built_in_sized_class();
    for (auto _ : state) {
        ron::Result<ClassFile> read = read_class_file(text);
        benchmark::DoNotOptimize(read);
    }
    // Gives throughput beside time: 1000 passes over a 50000-byte text count as 50000000 bytes.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(read_a_class_file)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::content
