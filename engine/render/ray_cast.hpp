#pragma once
// CPU ray casts against meshes: the nearest triangle a ray meets, in world units along the
// ray. Works on the meshes' CPU copies (meshes that dropped theirs after upload are not hit)
// and on skinned meshes in their rest pose. Both faces of a triangle count.
//
//   struct Blocker {};
//   void place(RayCastTargets<Blocker> blockers, Res<RenderWorld> world) {
//       if (auto hit = cast_ray(*world, blockers, ray)) { use(hit->distance); }
//   }

#include <limits>
#include <optional>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include "engine/app/app.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

namespace vornhall::render {

/// Where a ray met a mesh.
struct RayHit {
    ecs::Entity entity;
    /// Distance along the ray (the ray's direction need not be unit length: the distance is
    /// in world units all the same).
    float distance = 0.0f;
    glm::vec3 point{0.0f};
};

/// Distance along `ray` (world units) to the nearest triangle of `mesh` placed by
/// `transform`, if one lies within `max_distance`. Meshes without positions are never hit.
[[nodiscard]] std::optional<float> ray_mesh_distance(
    const Mesh& mesh, const glm::mat4& transform, const Ray& ray,
    float max_distance = std::numeric_limits<float>::infinity());

/// The mesh entities a ray cast looks at: those carrying `Marker`.
template <class Marker>
using RayCastTargets =
    ecs::Query<ecs::Entity, const Mesh3d&, const transform::GlobalTransform&,
               const transform::InheritedVisibility*, ecs::With<Marker>>;

/// The nearest hit of `ray` among the visible entities of `targets`.
template <class Marker>
[[nodiscard]] std::optional<RayHit> cast_ray(
    const RenderWorld& world, RayCastTargets<Marker>& targets, const Ray& ray,
    float max_distance = std::numeric_limits<float>::infinity()) {
    std::optional<RayHit> nearest;
    for (auto [entity, mesh3d, global, visibility] : targets) {
        if (visibility != nullptr && !visibility->visible) {
            continue;
        }
        const Mesh* mesh = world.meshes.get(mesh3d.mesh);
        if (mesh == nullptr) {
            continue;
        }
        const float limit = nearest ? nearest->distance : max_distance;
        if (std::optional<float> distance = ray_mesh_distance(*mesh, global.matrix, ray, limit)) {
            nearest = RayHit{entity, *distance,
                             ray.origin + glm::normalize(ray.direction) * *distance};
        }
    }
    return nearest;
}

}  // namespace vornhall::render
