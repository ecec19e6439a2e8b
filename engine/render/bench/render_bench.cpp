// Renderer benchmarks: a frame of the demo scene at 1280×720 (under Mesa llvmpipe when
// there is no GPU), alone and lit by 16 or 64 point lights, and the CPU cost of preparing
// 5,000 mesh items for a view.

#include <cmath>
#include <optional>

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/bench/gl_bench.hpp"
#include "engine/render/demo_scene.hpp"
#include "engine/render/phase.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "engine/transform/transform.hpp"

namespace vornhall::render {
namespace {

void BM_DemoSceneFrame1280x720(benchmark::State& state) {
    std::optional<bench::GlBench> gl = bench::open_gl_bench(state);
    if (!gl) {
        return;
    }
    RenderWorld world;
    build_demo_scene(world);
    bench::time_frames(state, gl->renderer, world, glm::ivec2(1280, 720));
}
BENCHMARK(BM_DemoSceneFrame1280x720)->Unit(benchmark::kMillisecond);

// The demo scene lit by as many coloured point lights as the argument (16, the old limit of a
// view, and 64, the limit now), spread in a ring over the ground so that each reaches part of
// the scene: what shading more lights per fragment costs a whole frame.
void BM_LitSceneFrame1280x720(benchmark::State& state) {
    std::optional<bench::GlBench> gl = bench::open_gl_bench(state);
    if (!gl) {
        return;
    }
    RenderWorld world;
    build_demo_scene(world);
    world.point_lights.clear();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        const float angle = 6.2831855f * static_cast<float>(i) / static_cast<float>(count);
        world.point_lights.push_back(
            PointLight{.position = glm::vec3(4.0f * std::cos(angle), 1.2f, 4.0f * std::sin(angle)),
                       .color = glm::vec3(0.5f + 0.5f * std::cos(angle), 0.6f,
                                          0.5f + 0.5f * std::sin(angle)),
                       .intensity = 20000.0f,
                       .range = 5.0f});
    }
    bench::time_frames(state, gl->renderer, world, glm::ivec2(1280, 720));
    state.counters["lights"] = static_cast<double>(count);
}
BENCHMARK(BM_LitSceneFrame1280x720)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

// The extraction-equivalent work for 5,000 mesh entities: filling the frame's items from
// entity transforms, then bounds, culling and sorting for one camera.
void BM_Prepare5000MeshItems(benchmark::State& state) {
    RenderWorld world;
    const Handle<Mesh> cube = world.meshes.add(make_cuboid(glm::vec3(1.0f)));
    const Handle<Mesh> sphere = world.meshes.add(make_uv_sphere(0.5f));
    std::vector<Handle<StandardMaterial>> materials;
    for (int i = 0; i < 64; ++i) {
        StandardMaterial material;
        material.base_color = glm::vec4(static_cast<float>(i) / 64.0f, 0.5f, 0.5f, 0.5f);
        if (i % 8 == 0) {
            material.alpha_mode = AlphaMode{AlphaModeKind::Blend};
        }
        materials.push_back(world.materials.add(material));
    }
    struct Entity {
        glm::vec3 translation;
        float yaw;
        glm::vec3 scale;
    };
    std::vector<Entity> entities;
    for (int i = 0; i < 5000; ++i) {
        entities.push_back(Entity{glm::vec3(static_cast<float>(i % 100) - 50.0f, 0.0f,
                                            -static_cast<float>(i / 100) * 2.0f),
                                  static_cast<float>(i) * 0.1f, glm::vec3(1.0f)});
    }
    Camera camera;
    camera.transform = look_at(glm::vec3(0, 10, 20), glm::vec3(0, 0, -40));
    PreparedItems items;
    PreparedView view;
    for (auto _ : state) {
        begin_render_frame(world);
        world.cameras.push_back(camera);
        world.items.reserve(entities.size());
        for (std::size_t i = 0; i < entities.size(); ++i) {
            const Entity& e = entities[i];
            MeshItem item;
            item.entity = i + 1;
            item.mesh = i % 2 == 0 ? cube : sphere;
            item.material = materials[i % materials.size()];
            item.transform = glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), e.translation),
                                                    e.yaw, glm::vec3(0, 1, 0)),
                                        e.scale);
            world.items.push_back(item);
        }
        world.item_visible.assign(world.items.size(), 0);
        prepare_items(world, items);
        prepare_view(world, items, 0, glm::ivec2(1280, 720), view, world.item_visible);
        benchmark::DoNotOptimize(view.opaque.data());
        benchmark::DoNotOptimize(view.transparent.data());
    }
    state.counters["opaque"] = static_cast<double>(view.opaque.size());
    state.counters["transparent"] = static_cast<double>(view.transparent.size());
}
BENCHMARK(BM_Prepare5000MeshItems)->Unit(benchmark::kMicrosecond);

// The real extraction in the app: 5,000 mesh entities under TransformPlugin and
// RenderPlugin without a window (so nothing is drawn), one frame per iteration; every
// entity moves each frame, so transforms propagate and every item is copied. The view
// preparation a drawn frame adds is measured by BM_Prepare5000MeshItems.
void BM_AppFrameExtracting5000MeshEntities(benchmark::State& state) {
    ecs::App app;
    app.add_plugins(transform::TransformPlugin{}, RenderPlugin{});
    RenderWorld& world = app.world().resource<RenderWorld>();
    const Handle<Mesh> cube = world.meshes.add(make_cuboid(glm::vec3(1.0f)));
    const Handle<StandardMaterial> material = world.materials.add(StandardMaterial{});
    app.world().spawn(Camera{}, transform::Transform::from_xyz(0.0f, 10.0f, 20.0f));
    std::vector<ecs::Entity> entities;
    for (int i = 0; i < 5000; ++i) {
        entities.push_back(
            app.world().spawn(Mesh3d{cube}, MeshMaterial3d{material},
                              transform::Transform::from_xyz(static_cast<float>(i % 100), 0.0f,
                                                             -static_cast<float>(i / 100))));
    }
    app.update();
    float offset = 0.0f;
    for (auto _ : state) {
        offset += 0.01f;
        for (ecs::Entity entity : entities) {
            app.world().get_mut<transform::Transform>(entity)->translation.y = offset;
        }
        app.update();
    }
    state.counters["items"] = static_cast<double>(app.world().resource<RenderWorld>().items.size());
}
BENCHMARK(BM_AppFrameExtracting5000MeshEntities)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::render
