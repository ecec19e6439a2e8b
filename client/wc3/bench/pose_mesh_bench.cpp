// Posing one node with everything mixed in (a fade over an older fade, an overlay, the rest
// pull, a billboard under a parent, bend), posing plainly, and building the render mesh of a
// skinned geoset of 10,000 vertices with its occlusion channel and skinned bounds.

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include "client/wc3/animation/pose.hpp"
#include "client/wc3/model/geoset_mesh.hpp"
#include "client/wc3/tests/fixtures.hpp"

namespace {

using namespace vornhall;
using namespace vornhall::wc3;

/// A node of the synthetic model: a rotation track of 33 Hermite keys.
Node animated_node() {
    const ModelAsset model = fixtures::synthetic_model(0, 0);
    Node node = model.nodes[5];
    node.translation = Track<Vec3>{
        Interpolation::Linear, std::nullopt, {{0, {0, 0, 0}, {}}, {4333, {5, 1, 2}, {}}}};
    return node;
}

SampleTime at(std::uint32_t time) { return SampleTime{{}, 0, time, 0, 4333}; }

void pose_node_with_fade_and_overlay(benchmark::State& state) {
    Node node = animated_node();
    node.flags = node_flag::billboard_lock_z | node_flag::keep_scaling;
    const glm::mat4 parent = glm::rotate(glm::mat4(1.0f), 0.3f, glm::vec3(0, 1, 0));
    const PoseExtras extras{BlendSource{at(900), 0.4f}, BlendSource{at(2100), 0.3f},
                            BlendSource{at(3100), 0.6f}, 0.1f, 0.2f};
    ViewPoint view;
    view.position = {300, 100, 80};
    std::uint32_t time = 0;
    for (auto _ : state) {
        const NodePose pose = pose_node(node, &parent, at(time), extras, view);
        benchmark::DoNotOptimize(pose);
        time = (time + 17) % 4333;
    }
}
BENCHMARK(pose_node_with_fade_and_overlay)->Unit(benchmark::kNanosecond);

void pose_node_plain(benchmark::State& state) {
    const Node node = animated_node();
    const glm::mat4 parent = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 10));
    std::uint32_t time = 0;
    for (auto _ : state) {
        const NodePose pose = pose_node(node, &parent, at(time), {}, {});
        benchmark::DoNotOptimize(pose);
        time = (time + 17) % 4333;
    }
}
BENCHMARK(pose_node_plain)->Unit(benchmark::kNanosecond);

void build_skinned_geoset_mesh(benchmark::State& state) {
    const ModelAsset model = fixtures::synthetic_model(1, 10'000);
    std::vector<GeosetSkin> skins(1);
    skins[0].joint_list = geoset_joints(model.geosets[0], model.nodes.size(), model, 0);
    skins[0].joints = std::vector<ecs::Entity>(skins[0].joint_list->size());
    for (auto _ : state) {
        render::Mesh mesh = build_geoset_mesh(model.geosets[0], 0, skins, 0);
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["joints"] = static_cast<double>(skins[0].joint_list->size());
}
BENCHMARK(build_skinned_geoset_mesh)->Unit(benchmark::kMicrosecond);

}  // namespace
