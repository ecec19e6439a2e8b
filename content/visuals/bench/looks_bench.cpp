// Parsing the visuals once at start, and the lookups the presentation makes every frame.
// The built-in text itself is parsed against the built-in pack, as the play plugin does at
// start. Beside it, a generated text gives every record of the built-in pack a look from its
// own names (each as its spell allows: missiles for bolts, beams for channels at a unit,
// novas and cones where the spell reaches them), padded with comments to 218 KB, and is
// parsed against the built-in pack too. Peak memory is the most heap bytes held at once
// during one parse.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "content/builtin/builtin_texts.hpp"
#include "content/pack/bench/heap_peak.hpp"
#include "content/pack/build.hpp"
#include "content/pack/targeting.hpp"
#include "content/visuals/lookups.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::content::visuals {
namespace {

constexpr std::size_t builtin_text_bytes = 218'032;

const Pack& builtin_pack() {
    static const Pack pack = assemble_builtin_content().value();
    return pack;
}

bool reaches(const SpellEntry& spell, EffectTargetKind kind) {
    for (const content::Effect& effect : spell.effects) {
        if (effect.to.kind == kind) {
            return true;
        }
    }
    return false;
}

bool reaches_about_caster(const SpellEntry& spell) {
    return reaches(spell, EffectTargetKind::EnemiesNearCaster) ||
           reaches(spell, EffectTargetKind::PickedEnemy) ||
           reaches(spell, EffectTargetKind::AlliesNearCaster) ||
           reaches(spell, EffectTargetKind::EveryoneNearCaster);
}

std::string effect_list(std::string_view field, std::string_view name, std::size_t i) {
    constexpr std::string_view points[] = {"origin", "chest", "overhead", "hand left"};
    return fmt::format(
        "        {}: [(model: \"war3.w3mod/abilities/spells/{}/effect{}.mdx\", attach: "
        "Some(\"{}\"), scale: 0.8)],\n",
        field, name.substr(0, name.find('.')), i % 17, points[i % std::size(points)]);
}

std::string spell_look(const SpellEntry& spell, std::size_t i) {
    std::string look = fmt::format(
        "    \"{}\": (\n        icon: Some(\"wow/interface/icons/spell_{}.blp\"),\n", spell.id, i);
    if (spell.cast.kind == SpellCast::Kind::CastTime) {
        look += effect_list("casting", spell.id, i);
    }
    look += effect_list("impact", spell.id, i + 1);
    if (spell.projectile_speed) {
        look += "        missile: Some((model: \"war3.w3mod/abilities/weapons/bolt/bolt.mdx\", "
                "trail: Some((0.35, 1.0, 0.2)))),\n";
    }
    if (spell.cast.kind == SpellCast::Kind::Channel && has_target_unit(spell.target)) {
        look += "        channel: Some(Beam((texture: \"war3.w3mod/replaceabletextures/weather/"
                "drainlightning.dds\", width: 0.6))),\n";
    } else if (has_target_unit(spell.target) && !spell.projectile_speed && i % 5 == 0) {
        look += "        strike: Some((texture: \"war3.w3mod/possession.dds\", width: 0.6)),\n";
    }
    if (reaches_about_caster(spell)) {
        look += "        nova: true,\n";
    }
    if (reaches(spell, EffectTargetKind::EnemiesInCone)) {
        look += "        cone: true,\n        rider: Some((model: \"war3.w3mod/tornado.mdx\")),\n";
    }
    return look + "    ),\n";
}

/// A visuals text that gives every record of `pack` a look, padded with comments to about
/// `target` bytes, and how many bytes are looks rather than comments.
struct BenchText {
    std::string text;
    std::size_t look_bytes = 0;
};

BenchText make_text(const Pack& pack, std::size_t target) {
    std::string text = "// Visuals: how spells, auras and talents look. Cosmetic only.\nVisuals(\n";
    text += "classes: {\n";
    for (const ClassEntry& entry : pack.classes) {
        const bool shoots = entry.auto_attack && entry.auto_attack->projectile_speed;
        text += fmt::format(
            "    \"{0}\": (portrait: Some(\"war3.w3mod/btnhero{0}.dds\"), icon: "
            "Some(\"wow/interface/icons/classicon_{0}.blp\"), scale: 1.1, {1}),\n",
            entry.id,
            shoots ? "shot: Some((model: \"war3.w3mod/arrow.mdx\")), shot_release: 0.5"
                   : "trail: Some((color: (0.8, 0.85, 0.95)))");
    }
    text += "},\npets: {\n";
    for (const PetEntry& pet : pack.pets) {
        std::string extra = "volume: 0.7";
        if (pet.auto_attack && pet.auto_attack->projectile_speed) {
            extra = "shot: Some((model: \"war3.w3mod/spit.mdx\")), shot_release: 0.3";
        } else if (pet.auto_attack) {
            extra = "bite: true";
        }
        text +=
            fmt::format("    \"{}\": (portrait: Some(\"war3.w3mod/btn{}.dds\"), scale: 0.9, {}),\n",
                        pet.id, pet.name.size(), extra);
    }
    text += "},\nspells: {\n";
    for (std::size_t i = 0; i < pack.spells.size(); ++i) {
        text += spell_look(pack.spells[i], i);
    }
    text += "},\nauras: {\n";
    for (std::size_t i = 0; i < pack.auras.size(); ++i) {
        const AuraEntry& aura = pack.auras[i];
        if (pack.well_fed.contains(static_cast<AuraId>(i)) &&
            pack.well_fed.at(static_cast<AuraId>(i)).fish_name) {
            continue;
        }
        text +=
            fmt::format("    \"{}\": (\n        icon: Some(\"wow/interface/icons/aura_{}.blp\"),\n",
                        aura.id, i);
        text += effect_list("lasting", aura.id, i);
        if (aura.form && aura.model) {
            text += "        shape: Some((scale: 0.9, alternate: true)),\n";
        }
        text += "    ),\n";
    }
    text += "},\ntalents: {\n";
    for (const ClassEntry& entry : pack.classes) {
        for (const Spec& spec : entry.specs) {
            for (const std::vector<Talent>& row : spec.talents) {
                for (const Talent& talent : row) {
                    text += fmt::format("    \"{}\": \"wow/interface/icons/talent_{}.blp\",\n",
                                        talent.id, talent.name.size());
                }
            }
        }
    }
    text += "},\ntraps: {\n";
    for (const TrapEntry& trap : pack.traps) {
        text += fmt::format("    \"{}\": (model: \"war3.w3mod/trap.mdx\", scale: 1.1, sprung: "
                            "[(model: \"war3.w3mod/sprung.mdx\")]),\n",
                            trap.id);
    }
    text += "},\nareas: {\n";
    for (const AreaEntry& area : pack.areas) {
        text += area.gateway
                    ? fmt::format("    \"{}\": (model: Some(\"war3.w3mod/portal.mdx\"), "
                                  "near_tint: Some((0.45, 3.0, 0.6))),\n",
                                  area.id)
                    : fmt::format("    \"{}\": (decal: Some(\"war3.w3mod/rune.dds\"), tint: "
                                  "Some((1.6, 0.35, 2.4)), light: Some((0.7, 0.35, 1.0))),\n",
                                  area.id);
    }
    text +=
        "},\ncallouts: {\"danger\": \"wow/file/137007.blp\", \"attack\": "
        "\"wow/file/137008.blp\"},\n";
    text += "walk_pace: {\n";
    for (int i = 0; i < 20; ++i) {
        text += fmt::format("    \"war3.w3mod/units/model{}/model{}.mdx\": 1.1,\n", i, i);
    }
    text += "},\n";
    const std::size_t look_bytes = text.size();
    // NOTE: the built-in text is commented by its authors; comments stand in for the rest.
    for (std::size_t line = 0; text.size() + 2 < target; ++line) {
        text += fmt::format("// note {}: the glow is a touch warmer than the model's own light\n",
                            line);
    }
    return BenchText{text + ")\n", look_bytes};
}

const BenchText& bench() {
    static const BenchText text = make_text(builtin_pack(), builtin_text_bytes);
    return text;
}

const std::string& bench_text() { return bench().text; }

/// Parses `text` against the built-in pack each iteration, counting its bytes, the heap peak of
/// one parse and the looks it holds. Returns false, the benchmark skipped, when it fails.
bool measure_parsing(benchmark::State& state, std::string_view text) {
    const Pack& pack = builtin_pack();
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = bench::restart_heap_peak();
        auto visuals = parse_visuals(text, pack);
        if (!visuals) {
            state.SkipWithError(fmt_content_error(visuals.error()).c_str());
            return false;
        }
        peak = std::max(peak, bench::heap_peak_bytes() - before);
        benchmark::DoNotOptimize(visuals);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["text_bytes"] = static_cast<double>(text.size());
    state.counters["peak_heap_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
    if (auto visuals = parse_visuals(text, pack)) {
        state.counters["spells"] = static_cast<double>(visuals->spells.size());
        state.counters["auras"] = static_cast<double>(visuals->auras.size());
    }
    return true;
}

void parse_visuals_of_the_builtin_pack(benchmark::State& state) {
    if (measure_parsing(state, bench_text())) {
        state.counters["look_bytes"] = static_cast<double>(bench().look_bytes);
    }
}
BENCHMARK(parse_visuals_of_the_builtin_pack)->Unit(benchmark::kMillisecond);

/// The built-in visuals text, read and resolved against the built-in pack.
void parse_the_builtin_visuals_text(benchmark::State& state) {
    measure_parsing(state, content::builtin_visuals_text());
}
BENCHMARK(parse_the_builtin_visuals_text)->Unit(benchmark::kMillisecond);

const Visuals& bench_visuals() {
    static const Visuals visuals = parse_visuals(bench_text(), builtin_pack()).value();
    return visuals;
}

/// Every spell id of the pack and one past it, each looked up once an iteration.
void spell_lookups(benchmark::State& state) {
    const Visuals& visuals = bench_visuals();
    const auto count = static_cast<SpellId>(builtin_pack().spells.size() + 1);
    std::size_t found = 0;
    for (auto _ : state) {
        for (SpellId id = 0; id < count; ++id) {
            found += spell_visuals(visuals, id) != nullptr;
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
}
BENCHMARK(spell_lookups);

void aura_and_scale_lookups(benchmark::State& state) {
    const Visuals& visuals = bench_visuals();
    const auto auras = static_cast<AuraId>(builtin_pack().auras.size());
    float sum = 0.0f;
    std::size_t found = 0;
    for (auto _ : state) {
        for (AuraId id = 0; id < auras; ++id) {
            found += aura_visuals(visuals, id) != nullptr;
            sum += class_model_scale(visuals, static_cast<ClassId>(id % 12));
        }
    }
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * auras * 2);
}
BENCHMARK(aura_and_scale_lookups);

/// Walk paces and talent icons by text: half the paths are stored, half are not.
void text_lookups(benchmark::State& state) {
    const Visuals& visuals = bench_visuals();
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i) {
        paths.push_back(fmt::format("war3.w3mod/units/model{}/model{}.mdx", i, i));
    }
    std::vector<std::string_view> talents;
    for (const auto& [id, icon] : visuals.talents) {
        talents.push_back(id);
    }
    float sum = 0.0f;
    std::size_t found = 0;
    for (auto _ : state) {
        for (const std::string& path : paths) {
            sum += walk_pace_of(visuals, path);
        }
        for (std::string_view talent : talents) {
            found += find_talent_text(visuals, talent).has_value();
        }
    }
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(paths.size() + talents.size()));
}
BENCHMARK(text_lookups);

}  // namespace
}  // namespace vornhall::content::visuals
