// Renderer benchmarks: a frame of the demo scene at 1280×720 (under Mesa llvmpipe when
// there is no GPU) and the CPU cost of preparing 5,000 mesh items for a view.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/platform/window.hpp"
#include "engine/render/demo_scene.hpp"
#include "engine/render/phase.hpp"
#include "engine/render/renderer.hpp"

namespace vornhall::render {
namespace {

void BM_DemoSceneFrame1280x720(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs $DISPLAY (run under xvfb-run)");
        return;
    }
    platform::WindowConfig config;
    config.width = 64;
    config.height = 64;
    config.visible = false;
    config.vsync = false;
    std::expected<platform::Window, std::string> window = platform::Window::open(config);
    if (!window) {
        state.SkipWithError(window.error().c_str());
        return;
    }
    std::expected<Renderer, std::string> renderer =
        Renderer::create(ShaderStore::with_builtin_shaders());
    if (!renderer) {
        state.SkipWithError(renderer.error().c_str());
        return;
    }
    RenderWorld world;
    build_demo_scene(world);
    const glm::ivec2 size(1280, 720);
    renderer->render(world, size);
    glFinish();
    for (auto _ : state) {
        renderer->render(world, size);
        // NOTE: waiting for the GPU makes the figure the frame's whole cost, not just issuing.
        glFinish();
    }
}
BENCHMARK(BM_DemoSceneFrame1280x720)->Unit(benchmark::kMillisecond);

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
            item.transform = glm::scale(
                glm::rotate(glm::translate(glm::mat4(1.0f), e.translation), e.yaw,
                            glm::vec3(0, 1, 0)),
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

}  // namespace
}  // namespace vornhall::render
