/*
 * Builds the one hemisphere that domes are drawn with and animates each dome while it stands. A
 * dome's age in `Breathing` drives everything: `breathe_domes` adds the frame's seconds to it,
 * then derives height, alpha and texture drift from that one number. Growth is a vertical scale on
 * the transform and breathing is a change of the material, so domes of different sizes can share
 * the mesh, but each needs a material of its own.
 */
#include "client/play/ground/dome.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "client/base/play_set.hpp"
#include "client/play/shared/prelude.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

/// Rings from the foot to the top, and vertices round each ring (the last repeats the first).
constexpr int dome_rings = 10;
constexpr int dome_segments = 32;

}  // namespace

void DomePlugin::build(App& app) const {
    app.add_systems(Update, system(breathe_domes).in_set(PlaySet::Present));
}

// Halfway through the rise, at 0.15 s, g is 0.5 and the share is already 0.75; from 0.3 s on the
// clamp holds it at 1.
float dome_height_share(float elapsed) noexcept {
    const float g = std::clamp(elapsed / dome_rise_seconds, 0.0f, 1.0f);
    return 1.0f - (1.0f - g) * (1.0f - g);
}

// An opacity of 0.35 swings between 0.308 and 0.392, highest at 0.6 s. The clamp cuts the swing
// flat for opacities near 1, where 1.12 times the value would pass 1.
float dome_alpha(float opacity, float elapsed) noexcept {
    const float swing = std::sin(2.0f * std::numbers::pi_v<float> * elapsed / dome_breath_seconds);
    return std::clamp((1.0f + 0.12f * swing) * opacity, 0.0f, 1.0f);
}

render::Mesh make_dome_mesh() {
    render::Mesh mesh;
    // The extra vertex closes the ring at the same place as the first but with u = 8 instead of 0,
    // so the texture does not run backwards across the last segment.
    constexpr int per_ring = dome_segments + 1;
    for (int i = 0; i <= dome_rings; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(dome_rings);
        // At the top cos(phi) is about 0, so all 33 vertices of the last ring fall together at (0,
        // 1, 0).
        const float phi = t * std::numbers::pi_v<float> / 2.0f;
        for (int k = 0; k <= dome_segments; ++k) {
            const float share = static_cast<float>(k) / static_cast<float>(dome_segments);
            const float theta = 2.0f * std::numbers::pi_v<float> * share;
            const glm::vec3 position(std::cos(theta) * std::cos(phi), std::sin(phi),
                                     std::sin(theta) * std::cos(phi));
            mesh.positions.push_back(position);
            mesh.normals.push_back(glm::normalize(position));
            mesh.colors.emplace_back(1.0f, 1.0f, 1.0f, 1.0f - 0.7f * t * t);
            mesh.uv0.emplace_back(8.0f * share, 2.0f * (1.0f - t));
        }
    }
    std::vector<std::uint16_t> indices;
    for (int i = 0; i < dome_rings; ++i) {
        for (int k = 0; k < dome_segments; ++k) {
            // Ring 1, segment 2 gives b = 35 and up = 68, hence the triangles 35, 68, 36 and 36,
            // 68, 69. The highest index is 362, well within 16 bits.
            const auto b = static_cast<std::uint16_t>(i * per_ring + k);
            const auto up = static_cast<std::uint16_t>(b + per_ring);
            indices.insert(indices.end(), {b, up, static_cast<std::uint16_t>(b + 1),
                                           static_cast<std::uint16_t>(b + 1), up,
                                           static_cast<std::uint16_t>(up + 1)});
        }
    }
    mesh.indices = std::move(indices);
    mesh.aabb = render::compute_aabb(mesh.positions);
    return mesh;
}

void breathe_domes(Res<Time> time, Query<Breathing&, transform::Transform&> domes,
                   OptResMut<render::RenderWorld> stores) {
    const float dt = time->delta_secs();
    for (auto [breathing, placed] : domes) {
        breathing->elapsed += dt;
        const float elapsed = breathing->elapsed;
        transform::Transform shaped = placed.get();
        // The horizontal scale is the dome's reach and is left alone: a reach of 4 stands 3 high
        // after 0.15 s.
        shaped.scale.y = dome_height_share(elapsed) * shaped.scale.x;
        // Once the rise is over the height stays the same, so the transform is no longer written.
        placed.set_if_neq(shaped);
        // Age and height go on without render stores; only the colour and the drift need the
        // material.
        if (!stores) {
            continue;
        }
        // NOTE: taken for writing every frame: the breathing and the drift change it anyway.
        render::StandardMaterial* material = stores->materials.get_mut(breathing->material);
        if (material == nullptr) {
            continue;
        }
        const content::visuals::Color& color = breathing->dome.color;
        material->base_color = render::srgb_color(color[0], color[1], color[2],
                                                  dome_alpha(breathing->dome.opacity, elapsed));
        glm::mat3 drift(1.0f);
        // The third column is the translation of the texture coordinates: after 10 s they are
        // shifted by (0.15, -0.4).
        drift[2] = glm::vec3(0.015f * elapsed, -0.04f * elapsed, 1.0f);
        material->uv_transform = drift;
    }
}

}  // namespace vornhall::play
