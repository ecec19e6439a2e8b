// The occlusion's frame in a built-in arena: ten units on a ring of 9 m round the centre, the
// world camera 20 m south and 12 m up, `Hidden` rebuilt by `find_hidden` and followed by the
// rest of the chain (no model meshes, so the silhouettes cost nothing here): "hollow" has 17
// obstacles, "bladesedge" 14 wall runs. Then a 3v3 fight of box units of three meshes each
// with every unit hidden: the counter is the mesh items the silhouettes add to the frame.

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include <benchmark/benchmark.h>

#include "engine/render/mesh.hpp"
#include "engine/render/render_plugin.hpp"

#include "client/play/occlusion/tests/occlusion_fixture.hpp"
#include "content/scenery/builtin_scenery.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::play::occlusion {
namespace {

/// Puts built-in arena `index` (maps and checked scenery) in place of the fixture's; false
/// when the built-in texts do not assemble.
bool enter_builtin_arena(test::OcclusionApp& s, std::uint8_t index) {
    auto maps = content::assemble_builtin_maps();
    if (!maps) {
        return false;
    }
    auto sceneries = content::scenery::assemble_builtin_scenery(*maps);
    if (!sceneries || index >= sceneries->size()) {
        return false;
    }
    auto pack = std::make_shared<content::Pack>();
    pack->maps = std::move(*maps);
    s.world().insert_resource(Content{std::move(pack)});
    s.world().insert_resource(MatchMap{index});
    s.world().insert_resource(scenery::WorldScenery{index, true, std::move((*sceneries)[index])});
    return true;
}

void find_hidden_in(benchmark::State& state, std::uint8_t arena) {
    test::OcclusionApp s;
    if (!enter_builtin_arena(s, arena)) {
        state.SkipWithError("the built-in maps or sceneries did not assemble");
        return;
    }
    s.place_camera(0.0f, -20.0f, 12.0f);
    for (std::uint16_t i = 0; i < 10; ++i) {
        const float angle = static_cast<float>(i) * 0.6283185f;
        s.spawn_unit(static_cast<std::uint16_t>(i + 1), 9.0f * std::cos(angle),
                     9.0f * std::sin(angle));
    }
    s.target(3);
    s.frame();
    for (auto _ : state) {
        s.frame();
    }
    state.counters["hidden"] = static_cast<double>(s.hidden().units.size());
    state.counters["faded"] = static_cast<double>(s.hidden().obstacles.size());
}

void BM_FindHiddenHollow(benchmark::State& state) { find_hidden_in(state, 7); }
void BM_FindHiddenBladesEdge(benchmark::State& state) { find_hidden_in(state, 4); }
BENCHMARK(BM_FindHiddenHollow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindHiddenBladesEdge)->Unit(benchmark::kMicrosecond);

/// The 3v3 fight: every unit behind the fixture's pillar, so every silhouette is shown.
void BM_SilhouetteItemsIn3v3(benchmark::State& state) {
    test::OcclusionApp s(true);
    render::RenderWorld& stores = s.world().resource<render::RenderWorld>();
    const render::Handle<render::Mesh> box =
        stores.meshes.add(render::make_cuboid(glm::vec3(0.5f)));
    const render::Handle<render::StandardMaterial> paint =
        stores.materials.add(render::StandardMaterial{});
    s.place_camera(0.0f, -10.0f, 3.0f, glm::vec3(0.0f, 10.0f, 1.0f));
    s.world().insert(s.camera, render::Camera{});
    for (std::uint16_t i = 0; i < 6; ++i) {
        const ecs::Entity unit =
            s.spawn_unit(static_cast<std::uint16_t>(i + 1), -0.5f + 0.2f * i, 8.0f + 0.3f * i);
        for (int part = 0; part < 3; ++part) {
            const ecs::Entity mesh = s.world().spawn(
                render::Mesh3d{box}, render::MeshMaterial3d{paint},
                transform::Transform::from_xyz(0.0f, 0.5f + 0.5f * part, 0.0f));
            (void)s.world().set_parent(mesh, unit);
        }
    }
    s.frame();
    s.frame();
    for (auto _ : state) {
        s.frame();
    }
    std::size_t silhouettes = 0;
    for (const ecs::Entity entity : s.world().resource<render::ExtractedEntities>().items) {
        silhouettes += s.world().has<Silhouette>(entity) ? 1 : 0;
    }
    state.counters["items"] = static_cast<double>(stores.items.size());
    state.counters["silhouette_items"] = static_cast<double>(silhouettes);
}
BENCHMARK(BM_SilhouetteItemsIn3v3)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::play::occlusion
