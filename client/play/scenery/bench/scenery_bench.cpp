// The scenery build's costs on the fixture pack (the built-in scenery texts come later): the
// ground tile layers, the outskirts ground and the grass of an arena 80 m across (41 corners
// a side of 2 m cells, three tiles with grass on one, outskirts out to 160 m), each timed on
// its own, with the vertices they make and the bytes of the grass meshes as counters; and a
// whole `build_scenery` of that arena dressed like the largest arena (504 props, a quarter of
// them lit and some burning, 12 dressed obstacles, 4 floors, the edge wall, 8 wall runs, a
// ceiling, 20 spikes and 4 shafts): the build's own time, its commands queued (applying them,
// then clearing the world and the render assets, is not timed). With the development pack:
// every built-in arena's whole build, and the small pieces of the Dalaran scenery alone.

#include <chrono>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/ecs/command_queue.hpp"

#include "client/art/development.hpp"
#include "client/art/fixtures.hpp"
#include "client/play/scenery/grass.hpp"
#include "client/play/scenery/ground_layers.hpp"
#include "client/play/scenery/outskirts.hpp"
#include "client/play/scenery/pieces.hpp"
#include "client/play/scenery/scenery.hpp"
#include "client/play/scenery/shafts.hpp"
#include "client/play/scenery/surface_grain.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/tests/model_app.hpp"
#include "content/scenery/builtin_scenery.hpp"
#include "content/zizor/builtin_maps.hpp"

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
            scenery.corners[line * n + column] = r2 < 100                           ? 1
                                                 : (r2 < 200 && (dx + dy) % 3 == 0) ? 2
                                                                                    : 0;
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
                     mesh->normals.size() * sizeof(glm::vec3) +
                     mesh->uv0.size() * sizeof(glm::vec2) + mesh->uv1.size() * sizeof(glm::vec2) +
                     mesh->colors.size() * sizeof(glm::vec4);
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

void run_piece(benchmark::State& state, void (*spawn)(const content::scenery::CheckedScenery&,
                                                      PieceContext&, ecs::Commands&)) {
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

/// The bench arena dressed with every later piece, and its map.
std::pair<content::scenery::CheckedScenery, content::ZizorGeometry> dressed_scenery() {
    content::scenery::CheckedScenery scenery = bench_scenery();
    content::ZizorGeometry map;
    map.name = std::string(art::scenery_arena);
    content::scenery::Surface rock;
    rock.side_texture = std::string(art::scenery_cliff_path);
    rock.top_texture = std::string(art::scenery_narrow_atlas_path);
    for (int i = 0; i < 12; ++i) {
        const float x = -30.0f + 5.0f * static_cast<float>(i);
        if (i % 3 == 0) {
            map.obstacles.push_back(
                {.name = "column", .shape = content::convex::Circle{{x, 10.0f}, 1.2f}});
        } else {
            map.obstacles.push_back(
                {.name = "pillar",
                 .shape = content::convex::Polygon{
                     {{x, -10.0f}, {x + 2, -10.0f}, {x + 2, -8.0f}, {x, -8.0f}}}});
        }
        content::scenery::CheckedObstacleLook look{.obstacle = static_cast<std::size_t>(i),
                                                    .height = 4.0f,
                                                    .surface = rock};
        look.models.push_back({.model = "doodads/brazier.mdx", .position = {x, 0.0f}});
        scenery.obstacles.push_back(look);
    }
    for (int i = 0; i < 4; ++i) {
        const float x = -20.0f + 10.0f * static_cast<float>(i);
        content::CheckedFloor floor;
        floor.name = "deck";
        floor.shape =
            content::convex::Polygon{{{x, 20.0f}, {x + 6, 20.0f}, {x + 6, 26.0f}, {x, 26.0f}}};
        floor.height = content::height::Flat{1.5f};
        floor.underside = 0.5f;
        map.floors.push_back(floor);
        scenery.floors.push_back({.floor = static_cast<std::size_t>(i), .surface = rock});
    }
    scenery.edge_wall = content::scenery::Wall{.radius = 38.0f, .thickness = 2.0f, .height = 5.0f,
                                               .surface = rock};
    scenery.openings = {{90.0f, 12.0f}, {270.0f, 12.0f}};
    for (int i = 0; i < 8; ++i) {
        const float y = -30.0f + 4.0f * static_cast<float>(i);
        scenery.walls.push_back({.points = {{-35.0f, y}, {-25.0f, y + 1.0f}, {-20.0f, y}},
                                 .thickness = 1.0f,
                                 .height = 3.0f,
                                 .surface = rock});
    }
    scenery.ceilings.push_back({.outline = {{20, -30}, {30, -30}, {30, -20}, {20, -20}},
                                .height = 4.0f,
                                .texture = std::string(art::scenery_narrow_atlas_path)});
    for (int i = 0; i < 504; ++i) {
        content::scenery::Placement prop;
        prop.model = i % 2 == 0 ? "doodads/tree.mdx"
                                : "war3.w3mod/_custom.w3mod/kyr/buildings/east_nam_wall_02.kyrm";
        prop.position = {static_cast<float>(i % 24) * 3.0f - 36.0f,
                         static_cast<float>(i / 24) * 3.0f - 32.0f};
        prop.facing_degrees = static_cast<float>(i * 37 % 360);
        if (i % 4 == 0) {
            content::scenery::Light light;
            light.color = {1.0f, 0.6f, 0.3f};
            light.intensity = 800.0f;
            if (i % 8 == 0) {
                light.flame = 0.8f;
            }
            prop.light = light;
        }
        scenery.props.push_back(prop);
    }
    for (int i = 0; i < 20; ++i) {
        // NOTE: built in place: the move of a designated temporary draws a false bounds
        // warning from GCC 12 once this source shares a unit with others.
        content::scenery::Spike& spike = scenery.spikes.emplace_back();
        spike.position = {static_cast<float>(i), 30.0f};
        spike.length = 2.5f;
        spike.radius = 0.15f;
        spike.point = 0.6f;
        spike.lean_degrees = 15.0f;
        spike.texture = std::string(art::scenery_narrow_atlas_path);
    }
    for (int i = 0; i < 4; ++i) {
        content::scenery::CheckedShaft shaft;
        shaft.at = {static_cast<float>(i) * 6.0f, -20.0f};
        shaft.direction = {0.5f, 0.0f, 0.8660254f};
        shaft.length = 10.0f;
        shaft.radius = 1.0f;
        shaft.color = {1.0f, 0.9f, 0.7f};
        content::scenery::Light light;
        light.color = {1.0f, 0.9f, 0.7f};
        light.intensity = 600.0f;
        shaft.light = light;
        scenery.shafts.push_back(shaft);
    }
    return {std::move(scenery), std::move(map)};
}

/// Removes what a timed build made: its meshes and materials and every built entity; gives
/// the vertices of the meshes removed.
std::size_t clear_built(ecs::World& world, SceneryAssets& assets) {
    std::size_t vertices = 0;
    for (auto [entity, keep] : world.query<ecs::Entity, const SceneryKeep&>()) {
        for (const render::Handle<render::Mesh> mesh : keep.meshes) {
            vertices += assets.world.meshes.get(mesh)->positions.size();
            assets.world.meshes.remove(mesh);
        }
        for (const render::Handle<render::StandardMaterial> material : keep.materials) {
            assets.world.materials.remove(material);
        }
    }
    std::vector<ecs::Entity> built;
    for (auto [entity, marked] : world.query<ecs::Entity, const MatchScenery&>()) {
        built.push_back(entity);
    }
    for (const ecs::Entity entity : built) {
        world.despawn(entity);
    }
    return vertices;
}

void BM_BuildDressedArena(benchmark::State& state) {
    BenchApp app;
    if (!app.is_loaded) {
        state.SkipWithError("the fixture manifest did not load");
        return;
    }
    const auto [scenery, map] = dressed_scenery();
    ecs::World& world = app.model.world();
    const auto& manifests = world.resource<asset::Assets<wc3::ManifestAsset>>();
    SceneryAssets assets{*manifests.get(world.resource<wc3::ManifestHandle>().handle),
                         world.resource<asset::AssetServer>(),
                         world.resource<render::RenderWorld>(),
                         world.resource<asset::Assets<render::Image>>(),
                         world.resource<render::LoadedImages>(),
                         std::nullopt};
    std::size_t commands = 0;
    for (auto _ : state) {
        ecs::CommandQueue queue;
        ecs::Commands cmds(world, queue);
        benchmark::DoNotOptimize(build_scenery(cmds, map, scenery, assets, {}));
        state.PauseTiming();
        commands = queue.size();
        queue.apply(world);
        clear_built(world, assets);
        state.ResumeTiming();
    }
    state.counters["queued_commands"] = static_cast<double>(commands);
}

/// The built-in arenas' maps and checked sceneries, and the development pack, made once.
struct BuiltinArenas {
    std::vector<content::ZizorGeometry> maps;
    std::vector<content::scenery::CheckedScenery> sceneries;
    art::AssetPack pack;
    bool ok = false;
};

const BuiltinArenas& builtin_arenas() {
    static const BuiltinArenas arenas = [] {
        BuiltinArenas made;
        auto maps = content::assemble_builtin_maps();
        auto pack = art::build_development_pack();
        if (!maps || !pack) {
            return made;
        }
        auto sceneries = content::scenery::assemble_builtin_scenery(*maps);
        if (!sceneries) {
            return made;
        }
        made.maps = std::move(*maps);
        made.sceneries = std::move(*sceneries);
        made.pack = std::move(*pack);
        made.ok = true;
        return made;
    }();
    return arenas;
}

/// The model app serving an asset pack with its manifest loaded, and the asset access of a
/// build over it (none when the manifest did not load).
struct DevelopmentApp {
    explicit DevelopmentApp(const art::AssetPack& pack) {
        app.add_plugin();
        app.serve(pack);
        if (!app.settle_manifest()) {
            return;
        }
        ecs::World& world = app.world();
        const auto& manifests = world.resource<asset::Assets<wc3::ManifestAsset>>();
        assets.emplace(*manifests.get(world.resource<wc3::ManifestHandle>().handle),
                       world.resource<asset::AssetServer>(), world.resource<render::RenderWorld>(),
                       world.resource<asset::Assets<render::Image>>(),
                       world.resource<render::LoadedImages>(), std::nullopt);
    }

    wc3::testing::ModelApp app;
    std::optional<SceneryAssets> assets;
};

/// The development app for built-in arena `arena`, the benchmark labelled with its name;
/// null (the benchmark skipped with the reason) when the content, the pack or its manifest
/// is missing.
std::unique_ptr<DevelopmentApp> development_app_for(benchmark::State& state, std::size_t arena) {
    const BuiltinArenas& arenas = builtin_arenas();
    if (!arenas.ok) {
        state.SkipWithError("the built-in content or the development pack did not build");
        return nullptr;
    }
    state.SetLabel(std::string(content::builtin_map_names[arena]));
    auto development = std::make_unique<DevelopmentApp>(arenas.pack);
    if (!development->assets) {
        state.SkipWithError("the development manifest did not load");
        return nullptr;
    }
    return development;
}

/// A whole `build_scenery` of built-in arena `state.range(0)` with the development pack: the
/// build's own time, and as counters the vertices of every mesh it made, the grass blades
/// (three vertices each), the placed models and the commands it queued.
void BM_BuildBuiltinArena(benchmark::State& state) {
    const auto arena = static_cast<std::size_t>(state.range(0));
    const BuiltinArenas& arenas = builtin_arenas();
    const std::unique_ptr<DevelopmentApp> development = development_app_for(state, arena);
    if (!development) {
        return;
    }
    ecs::World& world = development->app.world();
    SceneryAssets& assets = *development->assets;
    std::size_t commands = 0;
    std::size_t vertices = 0;
    std::size_t grass_vertices = 0;
    std::size_t models = 0;
    for (auto _ : state) {
        ecs::CommandQueue queue;
        ecs::Commands cmds(world, queue);
        benchmark::DoNotOptimize(
            build_scenery(cmds, arenas.maps[arena], arenas.sceneries[arena], assets, {}));
        state.PauseTiming();
        commands = queue.size();
        queue.apply(world);
        grass_vertices = 0;
        models = 0;
        for (const render::Mesh3d& mesh :
             world.query<const render::Mesh3d&, ecs::With<GrassPatch>>()) {
            grass_vertices += assets.world.meshes.get(mesh.mesh)->positions.size();
        }
        for ([[maybe_unused]] ecs::Entity entity :
             world.query<ecs::Entity, ecs::With<wc3::Wc3Model>>()) {
            ++models;
        }
        vertices = clear_built(world, assets);
        state.ResumeTiming();
    }
    state.counters["queued_commands"] = static_cast<double>(commands);
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["grass_blades"] = static_cast<double>(grass_vertices / 3);
    state.counters["models"] = static_cast<double>(models);
}

/// `spawn_scenery_pieces` of the Dalaran scenery with the development pack (its two tubes
/// with rims, four decals, two ledges, four railings): the pieces' own build time, and as
/// counters their vertices and the commands queued.
void BM_DalaranPieces(benchmark::State& state) {
    const std::size_t arena = 5;
    const BuiltinArenas& arenas = builtin_arenas();
    const std::unique_ptr<DevelopmentApp> development = development_app_for(state, arena);
    if (!development) {
        return;
    }
    ecs::World& world = development->app.world();
    SceneryAssets& assets = *development->assets;
    std::size_t commands = 0;
    std::size_t vertices = 0;
    for (auto _ : state) {
        ecs::CommandQueue queue;
        ecs::Commands cmds(world, queue);
        PieceContext context;
        context.assets = &assets;
        context.arena = arenas.maps[arena].name;
        spawn_scenery_pieces(arenas.sceneries[arena], context, cmds);
        state.PauseTiming();
        const ecs::Entity keep = cmds.spawn(std::move(context.keep)).id();
        mark_piece(PiecePurpose::Match, keep, cmds);
        commands = queue.size();
        queue.apply(world);
        vertices = clear_built(world, assets);
        state.ResumeTiming();
    }
    state.counters["queued_commands"] = static_cast<double>(commands);
    state.counters["vertices"] = static_cast<double>(vertices);
}

/// The surface grain's making at start-up: the noise of 65,536 texels in four octaves, its
/// scaling and the mip chain.
void BM_SurfaceGrain(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(make_grain_image());
    }
}

/// Built-in arena `arena` built into its development world for a match (not timed).
void build_into_world(DevelopmentApp& development, std::size_t arena) {
    const BuiltinArenas& arenas = builtin_arenas();
    ecs::World& world = development.app.world();
    ecs::CommandQueue queue;
    ecs::Commands cmds(world, queue);
    (void)build_scenery(cmds, arenas.maps[arena], arenas.sceneries[arena], *development.assets,
                        SceneryOptions{.purpose = PiecePurpose::Match});
    queue.apply(world);
    if (world.get_resource<ecs::Time>() == nullptr) {
        world.insert_resource(ecs::Time{});
    }

}

/// A world camera circling the arena's middle at 20 m, a step further each frame.
struct CirclingCamera {
    ecs::Entity entity;
    int frame = 0;

    explicit CirclingCamera(ecs::World& world)
        : entity(world.spawn(WorldCamera{}, transform::GlobalTransform{})) {}
    void step(ecs::World& world) {
        const float angle = 0.05f * static_cast<float>(++frame);
        world.get_mut<transform::GlobalTransform>(entity)->matrix[3] =
            glm::vec4(20.0f * std::cos(angle), 8.0f, 20.0f * std::sin(angle), 1.0f);
    }
};

/// `show_near_grass` over every grass patch of built-in arena `state.range(0)` as the camera
/// circles: one frame's pass, with the patches as a counter.
void BM_GrassVisibility(benchmark::State& state) {
    const auto arena = static_cast<std::size_t>(state.range(0));
    const std::unique_ptr<DevelopmentApp> development = development_app_for(state, arena);
    if (!development) {
        return;
    }
    build_into_world(*development, arena);
    ecs::World& world = development->app.world();
    world.insert_resource(Settings{});
    CirclingCamera camera(world);
    std::size_t patches = 0;
    for (const GrassPatch& patch : world.query<const GrassPatch&>()) {
        patches += patch.managed ? 1 : 0;
    }
    for (auto _ : state) {
        camera.step(world);
        (void)world.run_system_once(show_near_grass);
    }
    state.counters["patches"] = static_cast<double>(patches);
}

/// `glow_shafts` and `drift_motes` of the town (its light shafts and their motes) per frame, the
/// clock a frame further each time; the motes as a counter.
void BM_ShaftsAndMotes(benchmark::State& state) {
    const std::size_t town = 2;
    const std::unique_ptr<DevelopmentApp> development = development_app_for(state, town);
    if (!development) {
        return;
    }
    build_into_world(*development, town);
    ecs::World& world = development->app.world();
    world.insert_resource(ShaftGlow{0.3f});
    CirclingCamera camera(world);
    std::size_t motes = 0;
    for ([[maybe_unused]] const Mote& mote : world.query<const Mote&>()) {
        ++motes;
    }
    for (auto _ : state) {
        world.resource<ecs::Time>().advance(std::chrono::milliseconds(16));
        (void)world.run_system_once(glow_shafts);
        (void)world.run_system_once(drift_motes);
    }
    state.counters["motes"] = static_cast<double>(motes);
}

BENCHMARK(BM_GroundLayers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutskirtsGround)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildDressedArena)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildBuiltinArena)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DalaranPieces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceGrain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrassVisibility)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShaftsAndMotes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::play::scenery
