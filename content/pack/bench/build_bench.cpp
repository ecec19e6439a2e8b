// Building the content pack (once at start) and applying a hero build (on every build sheet
// change, build import and link): the shared fixture class file alone, and ten copies of it
// under ten class ids, about the built-in content's count of classes. Peak memory is the
// most bytes held at once by the heap during one build.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "content/fishing/builtin_fish.hpp"
#include "content/pack/bench/heap_peak.hpp"
#include "content/pack/build.hpp"
#include "content/pack/tests/buildable/buildable_fixture.hpp"
#include "content/talents/hero_build.hpp"
#include "content/tests/support/fixtures.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::content {
namespace {

/// Owned texts of a pack of `classes` copies of the fixture class.
struct BenchSources {
    std::string rules = testing::fixture_rules_text();
    std::vector<std::string> class_texts;
    std::vector<std::string> class_names;
    std::vector<EmbeddedFile> classes;

    explicit BenchSources(int copies) {
        const ron::Result<ClassFile> read = read_class_file(testing::fixture_class_text());
        ClassFile file = test_pack::make_buildable(read.value());
        for (int i = 0; i < copies; ++i) {
            file.id = "warden" + std::to_string(i);
            class_texts.push_back(test_pack::class_text(file));
            class_names.push_back(file.id + ".ron");
        }
        for (int i = 0; i < copies; ++i) {
            classes.push_back(EmbeddedFile{class_names[i], class_texts[i]});
        }
    }

    [[nodiscard]] PackSources sources() const {
        return PackSources{rules, builtin_map_texts(), classes, fishing::builtin_fish_text()};
    }
};

void BM_BuildPack(benchmark::State& state) {
    const BenchSources texts(static_cast<int>(state.range(0)));
    std::size_t peak = 0;
    std::size_t bytes = texts.rules.size() + fishing::builtin_fish_text().size();
    for (const std::string& text : texts.class_texts) {
        bytes += text.size();
    }
    for (const EmbeddedFile& map : builtin_map_texts()) {
        bytes += map.bytes.size();
    }
    for (auto _ : state) {
        const std::size_t before = bench::restart_heap_peak();
        auto pack = build_pack(texts.sources());
        if (!pack) {
            state.SkipWithError(fmt_content_error(pack.error()).c_str());
            return;
        }
        peak = std::max(peak, bench::heap_peak_bytes() - before);
        benchmark::DoNotOptimize(pack);
    }
    state.counters["peak_heap_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_BuildPack)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// The game's own content: ten class files, the rules, the maps and the fish text.
void BM_BuildBuiltinPack(benchmark::State& state) {
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = bench::restart_heap_peak();
        auto pack = assemble_builtin_content();
        if (!pack) {
            state.SkipWithError(fmt_content_error(pack.error()).c_str());
            return;
        }
        peak = std::max(peak, bench::heap_peak_bytes() - before);
        benchmark::DoNotOptimize(pack);
    }
    state.counters["peak_heap_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}
BENCHMARK(BM_BuildBuiltinPack)->Unit(benchmark::kMillisecond);

void BM_ApplyBuild(benchmark::State& state) {
    const BenchSources texts(static_cast<int>(state.range(0)));
    const auto pack = build_pack(texts.sources());
    if (!pack) {
        state.SkipWithError(fmt_content_error(pack.error()).c_str());
        return;
    }
    // Talents that change a spell, an aura, the swing and the spellbook.
    const HeroBuild choices{
        .class_id = 0, .spec = 0, .talents = {2, 0, 0, 2, 1}, .utilities = {0, 1}};
    for (auto _ : state) {
        auto hero = apply_build(*pack, choices);
        benchmark::DoNotOptimize(hero);
    }
    state.counters["spells"] = static_cast<double>(pack->spells.size());
}
BENCHMARK(BM_ApplyBuild)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::content
