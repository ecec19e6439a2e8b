#pragma once
// Triangle-list meshes: vertex attributes, 16- or 32-bit indices, bounds, and the
// built-in shapes (plane, cuboid, UV sphere, capped cylinder).

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace vornhall::render {

/// Axis-aligned bounds by centre and half extents.
struct Aabb {
    glm::vec3 center{0.0f};
    glm::vec3 half_extents{0.0f};

    friend bool operator==(const Aabb&, const Aabb&) = default;
};

/// Bounds of a skinned mesh that follow its joints: for every joint that moves some vertex, the
/// model-space box of the vertices it moves. A skinned vertex is a weighted mean of its
/// joints' transforms of it, so it lies inside the union of the joints' transformed boxes.
struct SkinnedBounds {
    /// Joint indices with a box, ascending.
    std::vector<std::uint16_t> joints;
    /// One box per entry of `joints`.
    std::vector<Aabb> boxes;

    friend bool operator==(const SkinnedBounds&, const SkinnedBounds&) = default;
};

/// Index list of a mesh: none (vertices in order), 16-bit or 32-bit.
using MeshIndices =
    std::variant<std::monostate, std::vector<std::uint16_t>, std::vector<std::uint32_t>>;

/// A triangle list. Attribute vectors other than `positions` are empty or have one entry
/// per position.
struct Mesh {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uv0;
    /// Second UV set (lightmaps, baked occlusion).
    std::vector<glm::vec2> uv1;
    /// Linear RGBA, multiplies the material's base colour.
    std::vector<glm::vec4> colors;
    std::vector<glm::u16vec4> joint_indices;
    std::vector<glm::vec4> joint_weights;
    MeshIndices indices;
    /// Rewritten often (e.g. every frame): uploaded into reused streaming buffers.
    bool is_dynamic = false;
    /// Keep the CPU copy after upload (default true); false lets the renderer clear the
    /// attribute and index vectors once they are on the GPU (`aabb` stays).
    bool keep_cpu_copy = true;
    /// Bounds; recomputed by `compute_aabb` (the shapes fill it in).
    std::optional<Aabb> aabb;
    /// Bounds that follow the joints of a skinned mesh (see `compute_skinned_bounds`); a
    /// skinned item without them is never culled.
    std::optional<SkinnedBounds> skinned_bounds;
};

/// Bounds of `positions` (a zero box at the origin when empty).
[[nodiscard]] Aabb compute_aabb(const std::vector<glm::vec3>& positions);

/// The bounds of `box` after transforming it by `transform` (still axis aligned).
[[nodiscard]] Aabb transform_aabb(const Aabb& box, const glm::mat4& transform);

/// Number of indices (or vertices when unindexed) drawn.
[[nodiscard]] std::size_t draw_count(const Mesh& mesh);

/// Empty string when the mesh is consistent, else what is wrong with it.
[[nodiscard]] std::string_view check_mesh(const Mesh& mesh);

/// A flat square in the XZ plane facing +Y, `size` wide, with `subdivisions` cuts per side.
[[nodiscard]] Mesh make_plane(float size, int subdivisions = 0);

/// An axis-aligned box centred at the origin with the given full size.
[[nodiscard]] Mesh make_cuboid(glm::vec3 size);

/// A sphere of `radius` from `sectors` slices around Y and `stacks` rings.
[[nodiscard]] Mesh make_uv_sphere(float radius, int sectors = 32, int stacks = 18);

/// A cylinder along Y centred at the origin, with caps.
[[nodiscard]] Mesh make_cylinder(float radius, float height, int resolution = 32);

}  // namespace vornhall::render
