/*
 * Turns the render world into draw lists for each camera. `prepare_items` runs first and works out
 * what doesn't depend on a camera: bounds and whether an item can be drawn. `prepare_view` then
 * filters those items by layer and frustum and splits the rest into opaque and transparent lists.
 * Bounds, flags, visibility marks and list entries all refer to positions in `world.items`, so the
 * items must not change between the two calls.
 */
#include "engine/render/phase.hpp"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "engine/core/stable_sort.hpp"

namespace vornhall::render {

// glm stores columns, so after the transpose t[i] is row i of `m`, and dot(t[i], p) is a clip
// coordinate of p. The clip test -w <= x becomes dot(t[3] + t[0], p) >= 0, the left plane; right,
// bottom, top, near and far follow the same way.
Frustum frustum_from_matrix(const glm::mat4& m) {
    const glm::mat4 t = glm::transpose(m);
    Frustum frustum{};
    frustum.planes[0] = t[3] + t[0];
    frustum.planes[1] = t[3] - t[0];
    frustum.planes[2] = t[3] + t[1];
    frustum.planes[3] = t[3] - t[1];
    frustum.planes[4] = t[3] + t[2];
    frustum.planes[5] = t[3] - t[2];
    for (glm::vec4& plane : frustum.planes) {
        const float length = glm::length(glm::vec3(plane));
        // A projection without a far limit can give a plane with a zero normal. It is left
        // undivided, and its w alone then decides the test.
        if (length > 0.0f) {
            plane /= length;
        }
    }
    return frustum;
}

bool intersects(const Frustum& frustum, const Aabb& box) {
    for (const glm::vec4& plane : frustum.planes) {
        const glm::vec3 normal(plane);
        // The box's half size along the normal. With normal (1, 0, 0), w = 5 and half extent 2, a
        // centre at x = -6 gives -6 + 5 + 2 = 1 and stays; x = -8 gives -1 and is culled. A box
        // just off a corner of the frustum can pass all six planes, which costs a draw but loses
        // nothing visible.
        const float reach = glm::dot(glm::abs(normal), box.half_extents);
        if (glm::dot(normal, box.center) + plane.w + reach < 0.0f) {
            return false;
        }
    }
    return true;
}

void prepare_items(const RenderWorld& world, PreparedItems& out) {
    const std::size_t count = world.items.size();
    // Every slot is rewritten below, so values from an earlier frame don't survive in the reused
    // memory.
    out.world_bounds.resize(count);
    out.drawable.resize(count);
    out.has_bounds.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const MeshItem& item = world.items[i];
        const Mesh* mesh = world.meshes.get(item.mesh);
        const bool drawable = mesh != nullptr && world.materials.get(item.material) != nullptr;
        out.drawable[i] = drawable ? 1 : 0;
        if (drawable && item.joint_count > 0) {
            // NOTE: a skinned mesh is placed by its joints; without bounds that follow them
            // it is never culled.
            const std::span<const glm::mat4> joints = item_joint_matrices(world, item);
            out.has_bounds[i] = mesh->skinned_bounds && !joints.empty() ? 1 : 0;
            // Without bounds the item becomes a point at its own translation, which `prepare_view`
            // still needs for its depth.
            out.world_bounds[i] = out.has_bounds[i] != 0
                                      ? skinned_world_bounds(*mesh->skinned_bounds, joints)
                                      : Aabb{glm::vec3(item.transform[3]), glm::vec3(0.0f)};
            continue;
        }
        // `drawable` is tested first because `mesh` may be null when it is false.
        out.has_bounds[i] = drawable && mesh->aabb.has_value() ? 1 : 0;
        out.world_bounds[i] = out.has_bounds[i] != 0
                                  ? transform_aabb(*mesh->aabb, item.transform)
                                  : Aabb{glm::vec3(item.transform[3]), glm::vec3(0.0f)};
    }
}

void prepare_view(const RenderWorld& world, const PreparedItems& items, std::uint32_t camera_index,
                  glm::ivec2 target_size, PreparedView& view, std::span<std::uint8_t> visible) {
    const Camera& camera = world.cameras[camera_index];
    view.camera = camera_index;
    view.target_size = target_size;
    view.viewport = effective_viewport(camera, target_size);
    const float aspect = view.viewport.size.y > 0 ? static_cast<float>(view.viewport.size.x) /
                                                        static_cast<float>(view.viewport.size.y)
                                                  : 1.0f;
    view.view = glm::inverse(camera.transform);
    view.projection = projection_matrix(camera.projection, aspect);
    view.view_projection = view.projection * view.view;
    view.position = glm::vec3(camera.transform[3]);
    view.opaque.clear();
    view.transparent.clear();
    // Other kinds of camera get their matrices but empty lists, and mark nothing visible.
    if (camera.kind != CameraKind::Camera3d) {
        return;
    }
    const Frustum frustum = frustum_from_matrix(view.view_projection);
    // NOTE: view-space depth of a point is one row of the view matrix, kept apart to avoid
    // a full matrix product per item.
    const glm::vec4 depth_row(view.view[0][2], view.view[1][2], view.view[2][2], view.view[3][2]);
    std::vector<std::pair<float, std::uint32_t>> opaque_by_depth;
    opaque_by_depth.reserve(world.items.size());
    for (std::size_t i = 0; i < world.items.size(); ++i) {
        if (items.drawable[i] == 0) {
            continue;
        }
        const MeshItem& item = world.items[i];
        if (!camera.layers.intersects(item.layers)) {
            continue;
        }
        const Aabb& bounds = items.world_bounds[i];
        if (!item.no_frustum_culling && items.has_bounds[i] != 0 && !intersects(frustum, bounds)) {
            continue;
        }
        // Marks are only set here, not cleared, so calls that share one span add up.
        visible[i] = 1;
        const float depth = glm::dot(depth_row, glm::vec4(bounds.center, 1.0f));
        // `drawable` already showed that the material exists, so the pointer isn't tested again.
        const StandardMaterial& material = *world.materials.get(item.material);
        const auto index = static_cast<std::uint32_t>(i);
        if (draws_after_depth(material)) {
            view.transparent.push_back(TransparentItem{index, item.entity, depth});
        } else {
            // Depth is negative in front of the camera: items 2 and 10 units away have -2 and -10.
            // Negated, the nearer sorts first here, while the transparent list keeps -10 before -2
            // and so blends from back to front.
            opaque_by_depth.emplace_back(-depth, index);
        }
    }
    // Equal depths fall back to the item index, which makes the order repeatable although
    // `std::sort` isn't stable.
    std::sort(opaque_by_depth.begin(), opaque_by_depth.end());
    view.opaque.reserve(opaque_by_depth.size());
    for (const auto& [distance, index] : opaque_by_depth) {
        view.opaque.push_back(index);
    }
    for (const TransparentSortHook& hook : world.transparent_sort_hooks) {
        if (hook.sort) {
            hook.sort(view.transparent);
        }
    }
    // Comes after the hooks, so a hook steers the order through `sort_value`; mere reordering
    // lasts only among equal values.
    core::stable_sort(view.transparent.begin(), view.transparent.end(),
                      [](const TransparentItem& a, const TransparentItem& b) {
                          return a.sort_value < b.sort_value;
                      });
}

}  // namespace vornhall::render
