// The scenery build's costs on the fixture pack (the built-in scenery texts come later): the
// ground tile layers, the outskirts ground and the grass of an arena 80 m across (41 corners
// a side of 2 m cells, three tiles with grass on one, outskirts out to 160 m), each timed on
// its own, with the vertices they make and the bytes of the grass meshes as counters.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/ecs/command_queue.hpp"

#include "client/art/fixtures.hpp"
#include "client/play/scenery/grass.hpp"
#include "client/play/scenery/ground_layers.hpp"
#include "client/play/scenery/outskirts.hpp"
#include "client/wc3/tests/model_app.hpp"

namespace vornhall::play::scenery {
namespace {

/// The fixture arena: grass (with grass) over the middle, rock rings, dirt outside.
content::scenery::CheckedScenery bench_scenery() {
    content::scenery::CheckedScenery scenery;
    scenery.tile_textures = {std::string(art::scenery_narrow_atlas_path),
                             std::string(art::scenery_wide_atlas_path),
                             std::string(art::scenery_narrow_atlas_path)};
    scenery.tile_grass = {std::nullopt,
                          content::scenery::Grass{{0.3f, 0.55f, 0.2f}, 4.0f, 0.3f},
                          std::nullopt};
    const std::uint32_t n = 41;
    scenery.ground.corners_per_side = n;
    scenery.ground.cell_size = 2.0f;
    scenery.corners.resize(static_cast<std::size_t>(n) * n);
    for (std::uint32_t line = 0; line < n; ++line) {
        for (std::uint32_t column = 0; column < n; ++column) {
            const int dx = static_cast<int>(column) - 20;
            const int dy = static_cast<int>(line) - 20;
            const int r2 = dx * dx + dy * dy;
            scenery.corners[line * n + column] = r2 < 100 ? 1 : (r2 < 200 && (dx + dy) % 3 == 0) ? 2 : 0;
        }
    }
    content::scenery::CheckedOutskirts outskirts;
    outskirts.shape.extent = 160.0f;
    outskirts.shape.hill_height = 6.0f;
    outskirts.shape.hill_rise = 20.0f;
    outskirts.shape.hill_size = 30.0f;
    scenery.ground.outskirts = outskirts.shape;
    scenery.outskirts = outskirts;
    scenery.variations = 0.25f;
    return scenery;
}

/// The model app serving the fixture pack, with its manifest loaded.
struct BenchApp {
    BenchApp() {
        model.add_plugin();
        model.serve(art::scenery_pack());
        is_loaded = model.settle_manifest();
    }

    /// Runs `spawn` with a fresh piece context and gives the vertices of the meshes it added
    /// and their bytes; the meshes and materials are removed again.
    std::pair<std::size_t, std::size_t> run(
        const std::function<void(PieceContext&, ecs::Commands&)>& spawn) {
        ecs::World& world = model.world();
        const auto& manifests = world.resource<asset::Assets<wc3::ManifestAsset>>();
        SceneryAssets assets{*manifests.get(world.resource<wc3::ManifestHandle>().handle),
                             world.resource<asset::AssetServer>(),
                             world.resource<render::RenderWorld>(),
                             world.resource<asset::Assets<render::Image>>(),
                             world.resource<render::LoadedImages>(),
                             std::nullopt};
        ecs::CommandQueue queue;
        ecs::Commands cmds(world, queue);
        PieceContext context;
        context.assets = &assets;
        context.arena = std::string(art::scenery_arena);
        context.lightmap_exposure = 3464.79f;
        spawn(context, cmds);
        std::size_t vertices = 0;
        std::size_t bytes = 0;
        for (const render::Handle<render::Mesh> handle : context.keep.meshes) {
            const render::Mesh* mesh = assets.world.meshes.get(handle);
            vertices += mesh->positions.size();
            bytes += mesh->positions.size() * sizeof(glm::vec3) +
                     mesh->normals.size() * sizeof(glm::vec3) + mesh->uv0.size() * sizeof(glm::vec2) +
                     mesh->uv1.size() * sizeof(glm::vec2) + mesh->colors.size() * sizeof(glm::vec4);
            assets.world.meshes.remove(handle);
        }
        for (const render::Handle<render::StandardMaterial> handle : context.keep.materials) {
            assets.world.materials.remove(handle);
        }
        return {vertices, bytes};
    }

    wc3::testing::ModelApp model;
    bool is_loaded = false;
};

void run_piece(benchmark::State& state,
               void (*spawn)(const content::scenery::CheckedScenery&, PieceContext&, ecs::Commands&)) {
    BenchApp app;
    if (!app.is_loaded) {
        state.SkipWithError("the fixture manifest did not load");
        return;
    }
    const content::scenery::CheckedScenery scenery = bench_scenery();
    std::pair<std::size_t, std::size_t> made;
    for (auto _ : state) {
        made = app.run([&](PieceContext& context, ecs::Commands& cmds) {
            spawn(scenery, context, cmds);
        });
    }
    state.counters["vertices"] = static_cast<double>(made.first);
    state.counters["mesh_bytes"] = static_cast<double>(made.second);
}

void BM_GroundLayers(benchmark::State& state) { run_piece(state, spawn_ground_layers); }
void BM_OutskirtsGround(benchmark::State& state) { run_piece(state, spawn_outskirts_ground); }
void BM_Grass(benchmark::State& state) { run_piece(state, spawn_grass); }

BENCHMARK(BM_GroundLayers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutskirtsGround)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grass)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornhall::play::scenery
