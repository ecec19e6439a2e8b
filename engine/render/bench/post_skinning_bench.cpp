// Post-processing and skinning benchmarks: the demo scene at 1280×720 with bloom, grading,
// vignette, filmic tonemapping and FXAA (compare with BM_DemoSceneFrame1280x720), and
// skinning 20 models of 60 joints: the app's extraction of their joint matrices, and a
// drawn frame of them (under Mesa llvmpipe when there is no GPU).

#include <cmath>
#include <optional>

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/app.hpp"
#include "engine/render/bench/gl_bench.hpp"
#include "engine/render/demo_scene.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/skinning.hpp"
#include "engine/transform/transform.hpp"

namespace vornhall::render {
namespace {

// The totals follow from these two: 20 × 60 gives 1,200 joint entities.
constexpr int model_count = 20;
constexpr int joint_count = 60;

/// A column of `joint_count` segments, each ring following its own joint.
Mesh make_jointed_column() {
    Mesh mesh;
    // Sixty segments need 61 rings, hence the <=; with 8 vertices each that makes 488 vertices.
    for (int ring = 0; ring <= joint_count; ++ring) {
        for (int side = 0; side < 8; ++side) {
            // An eighth of a turn (π/4) in radians per side.
            const float angle = static_cast<float>(side) * 0.785398f;
            mesh.positions.emplace_back(0.2f * std::cos(angle), ring * 0.05f,
                                        0.2f * std::sin(angle));
            mesh.normals.emplace_back(std::cos(angle), 0.0f, std::sin(angle));
            // Each vertex is shared equally by its ring's joint and the one below. Ring 30 uses
            // joints 30 and 29. The ends are clamped: ring 0 names joint 0 twice, and ring 60
            // names joint 59 twice because there is no joint 60. The weights still add up to 1.
            const auto joint = static_cast<std::uint16_t>(std::min(ring, joint_count - 1));
            const auto below = static_cast<std::uint16_t>(std::max(ring - 1, 0));
            mesh.joint_indices.emplace_back(joint, below, 0, 0);
            mesh.joint_weights.emplace_back(0.5f, 0.5f, 0.0f, 0.0f);
        }
    }
    std::vector<std::uint32_t> indices;
    for (std::uint32_t ring = 0; ring < joint_count; ++ring) {
        for (std::uint32_t side = 0; side < 8; ++side) {
            const std::uint32_t a = ring * 8 + side;
            // The remainder closes the ring: in ring 0, side 7 has a = 7 and b = 0, giving
            // triangles 7, 0, 8 and 7, 8, 15. Adding 8 moves to the same side one ring up.
            const std::uint32_t b = ring * 8 + (side + 1) % 8;
            indices.insert(indices.end(), {a, b, b + 8, a, b + 8, a + 8});
        }
    }
    mesh.indices = std::move(indices);
    mesh.aabb = compute_aabb(mesh.positions);
    (void)add_skinned_bounds(mesh);
    return mesh;
}

void BM_DemoSceneFrame1280x720WithPostProcessing(benchmark::State& state) {
    std::optional<bench::GlBench> gl = bench::open_gl_bench(state);
    if (!gl) {
        return;
    }
    RenderWorld world;
    build_demo_scene(world);
    // NOTE: the first argument picks effects: 1 bloom, 2 FXAA, 4 grading and vignette.
    Camera& camera = world.cameras[0];
    // Set for every argument pair, so effects 0 still includes filmic tonemapping.
    camera.tonemapping = Tonemapping::Filmic;
    // Each bit is tested by itself, so 7 (1 + 2 + 4) turns on all the effects and 0 none of them.
    const std::int64_t effects = state.range(0);
    if ((effects & 1) != 0) {
        camera.bloom = Bloom{};
    }
    if ((effects & 2) != 0) {
        camera.fxaa = Fxaa{};
    }
    if ((effects & 4) != 0) {
        camera.vignette = Vignette{};
        camera.color_grading = ColorGrading{};
    }
    camera.msaa_samples = static_cast<std::uint32_t>(state.range(1));
    bench::time_frames(state, gl->renderer, world, glm::ivec2(1280, 720));
}
// Each pair is effects, then MSAA samples. Compare {7, 4} with {0, 4} for the cost of all effects
// at four samples, and {7, 4} with {7, 1} for the cost of multisampling. The single-effect runs
// use one sample, so they compare with {7, 1}.
BENCHMARK(BM_DemoSceneFrame1280x720WithPostProcessing)
    ->ArgNames({"effects", "msaa"})
    ->Args({7, 1})
    ->Args({7, 4})
    ->Args({0, 4})
    ->Args({4, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond);

/// 20 skinned columns of 60 joints each, every joint turning a little each frame.
struct SkinnedCrowd {
    ecs::App app;
    // All models' joints in one list, model by model and root first: joint j of model m is at m *
    // 60 + j, so index 65 is joint 5 of model 1.
    std::vector<ecs::Entity> joints;

    SkinnedCrowd() {
        // The plugins go in first because the next line needs the RenderWorld resource to exist.
        app.add_plugins(transform::TransformPlugin{}, RenderPlugin{});
        RenderWorld& world = app.world().resource<RenderWorld>();
        const Handle<Mesh> mesh = world.meshes.add(make_jointed_column());
        const Handle<StandardMaterial> material = world.materials.add(StandardMaterial{});
        std::vector<glm::mat4> bindposes;
        for (int j = 0; j < joint_count; ++j) {
            // Undoes the joint's rest height: joint 10 rests at 0.5, so its matrix moves vertices
            // down by 0.5. At rest this cancels the chain's offsets and the column stands unbent.
            bindposes.push_back(glm::translate(glm::mat4(1.0f), glm::vec3(0, -j * 0.05f, 0)));
        }
        const Handle<SkinnedMeshInverseBindposes> inverse =
            world.inverse_bindposes.add(SkinnedMeshInverseBindposes{bindposes});
        for (int m = 0; m < model_count; ++m) {
            SkinnedMesh skin{inverse, {}};
            // Five models to a row, centred on x = 0, in four rows going back: model 7 stands at x
            // = 0, z = -1.
            ecs::Entity parent = app.world().spawn(
                transform::Transform::from_xyz(static_cast<float>(m % 5) - 2.0f, 0.0f,
                                               -static_cast<float>(m / 5)));
            // Each joint becomes the parent of the next, so the local offsets add up: joint 0 sits
            // on the model's root and joint 59 at 2.95, matching the ring heights of the mesh.
            for (int j = 0; j < joint_count; ++j) {
                const ecs::Entity joint = app.world().spawn(
                    transform::Transform::from_xyz(0.0f, j == 0 ? 0.0f : 0.05f, 0.0f));
                (void)app.world().set_parent(joint, parent);
                parent = joint;
                skin.joints.push_back(joint);
                joints.push_back(joint);
            }
            // Mesh, material and bind poses are shared by all models; only the joint list is a
            // model's own, and it must be full before the move.
            app.world().spawn(Mesh3d{mesh}, MeshMaterial3d{material}, std::move(skin));
        }
    }

    void pose(float time) {
        for (std::size_t i = 0; i < joints.size(); ++i) {
            // The rotation is replaced, not added to, so long runs don't drift. Each joint turns
            // at most 0.02 radians about z, one radian of phase apart from its neighbour, and the
            // turns add up along the chain.
            app.world().get_mut<transform::Transform>(joints[i])->rotation = glm::angleAxis(
                0.02f * std::sin(time + static_cast<float>(i)), glm::vec3(0, 0, 1));
        }
    }
};

// CPU: posing 1,200 joint entities, transform propagation and the extraction of their
// joint matrices (one app frame without a window).
void BM_Skinning20Models60JointsExtract(benchmark::State& state) {
    SkinnedCrowd crowd;
    float time = 0.0f;
    // One untimed update keeps first-frame work out of the figure.
    crowd.app.update();
    for (auto _ : state) {
        // Time advances with each iteration, so the joints get new rotations and the update has
        // changed transforms to propagate.
        crowd.pose(time += 0.016f);
        crowd.app.update();
    }
    benchmark::DoNotOptimize(crowd.app.world().resource<RenderWorld>().joint_matrices.data());
}
BENCHMARK(BM_Skinning20Models60JointsExtract)->Unit(benchmark::kMicrosecond);

// CPU only: the joint matrices of 20 models from their joints' world transforms.
void BM_Skinning20Models60JointsMatrices(benchmark::State& state) {
    // One model's identity matrices serve all 20 calls, so only the matrix computation is timed,
    // without entities or propagation.
    std::vector<glm::mat4> world_transforms(joint_count, glm::mat4(1.0f));
    std::vector<glm::mat4> bindposes(joint_count, glm::mat4(1.0f));
    // Kept outside the loops so that its storage can be reused between calls.
    std::vector<glm::mat4> out;
    for (auto _ : state) {
        for (int m = 0; m < model_count; ++m) {
            compute_joint_matrices(world_transforms, bindposes, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(BM_Skinning20Models60JointsMatrices)->Unit(benchmark::kMicrosecond);

// GPU: a 1280×720 frame drawing the 20 skinned models (vertex skinning on the GPU).
void BM_Skinning20Models60JointsFrame(benchmark::State& state) {
    std::optional<bench::GlBench> gl = bench::open_gl_bench(state);
    if (!gl) {
        return;
    }
    SkinnedCrowd crowd;
    Camera camera;
    camera.transform = look_at(glm::vec3(0.0f, 2.0f, 6.0f), glm::vec3(0.0f, 1.5f, -2.0f));
    crowd.app.world().spawn(camera);
    DirectionalLight sun;
    sun.direction = glm::vec3(-0.4f, -1.0f, -0.3f);
    crowd.app.world().spawn(sun);
    // This single update brings the camera, the light and the joint matrices into RenderWorld. The
    // timed loop then draws that same state again and again, so posing and extraction are not in
    // the figure.
    crowd.app.update();
    RenderWorld& world = crowd.app.world().resource<RenderWorld>();
    bench::time_frames(state, gl->renderer, world, glm::ivec2(1280, 720));
    state.counters["drawn"] = static_cast<double>(gl->renderer.stats().draws);
}
BENCHMARK(BM_Skinning20Models60JointsFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornhall::render
