#pragma once
// The render world: plain data the renderer draws from, filled once per frame by the
// extract step (or directly by tests and tools). Assets persist across frames; items,
// cameras, lights and gizmos are the frame's.

#include <cstdint>
#include <functional>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/render/asset_store.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gizmos.hpp"
#include "engine/render/image.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/skinning.hpp"
#include "engine/render/ui_draw.hpp"

namespace vornhall::render {

/// One mesh drawn with one material at one place.
struct MeshItem {
    /// The main-world entity this item came from (its bits; 0 when none).
    std::uint64_t entity = 0;
    Handle<Mesh> mesh;
    Handle<StandardMaterial> material;
    /// Object to world.
    glm::mat4 transform{1.0f};
    RenderLayers layers;
    /// Draw even when the bounds are outside the view (default false).
    bool no_frustum_culling = false;
    /// Default true.
    bool casts_shadows = true;
    /// Default true.
    bool receives_shadows = true;
    /// Skinned items: the first of `joint_count` matrices in `RenderWorld::joint_matrices`
    /// (count 0: not skinned, the item is placed by `transform`).
    std::uint32_t joint_offset = 0;
    std::uint32_t joint_count = 0;
};

/// A transparent item of one view, sorted ascending by `sort_value` before drawing
/// (so larger values are drawn later, over smaller ones).
struct TransparentItem {
    /// Index into `RenderWorld::items`.
    std::uint32_t item = 0;
    /// Copy of the item's `entity`.
    std::uint64_t entity = 0;
    /// View-space depth (z, negative in front of the camera): farther items sort first.
    float sort_value = 0.0f;
};

/// Changes transparent sort values of one view before sorting (e.g. underlays). `sort` runs
/// once per view per frame, in the order the hooks were added.
struct TransparentSortHook {
    /// Sets the sort values of one view's transparent items.
    std::function<void(std::span<TransparentItem> items)> sort;
    /// A number for the state `sort` reads, equal while it would sort alike; the idle-frame
    /// check hashes it. Without it (the default) every frame with items is drawn.
    std::function<std::uint64_t()> state;
};

/// Renderer-wide settings the app chooses.
struct RenderSettings {
    /// Linear clear colour of cameras with `ClearKind::Default` (default dark blue-grey).
    glm::vec4 clear_color{0.02f, 0.02f, 0.03f, 1.0f};
    /// Sampler of images that have none of their own.
    Sampler default_sampler;
};

/// Everything one frame draws.
struct RenderWorld {
    AssetStore<Mesh> meshes;
    AssetStore<StandardMaterial> materials;
    AssetStore<Image> images;
    AssetStore<SkinnedMeshInverseBindposes> inverse_bindposes;

    RenderSettings settings;
    std::vector<Camera> cameras;
    std::vector<MeshItem> items;
    /// The frame's joint matrices of every skinned item (see `MeshItem::joint_offset`).
    std::vector<glm::mat4> joint_matrices;
    /// Each camera is lit by the first of these on a layer it sees (and its shadow map is
    /// that light's), and by the point lights on a layer it sees.
    std::vector<DirectionalLight> directional_lights;
    std::vector<PointLight> point_lights;
    AmbientLight ambient;
    Gizmos gizmos;
    /// Layers whose cameras show the gizmos (default all).
    RenderLayers gizmo_layers{0xFFFFFFFFu};
    std::vector<TransparentSortHook> transparent_sort_hooks;
    /// The interface, drawn over the cameras that draw to the window (kept until replaced).
    UiDrawList ui;
    /// The interface parts drawn into images (kept until replaced).
    std::vector<UiTargetDrawList> ui_targets;
    /// Seconds of the game clock (`ecs::Time`) since start as `shader_clock` wraps them, given
    /// to shaders as `u_time`; the render plugin writes it every frame.
    float time = 0.0f;

    /// Written by the renderer: per item, whether any camera drew it last frame
    /// (same order as `items`).
    std::vector<std::uint8_t> item_visible;
};

/// The joint matrices a skinned item is placed by; empty when the item is not skinned or its
/// range lies outside `world.joint_matrices`.
[[nodiscard]] std::span<const glm::mat4> item_joint_matrices(const RenderWorld& world,
                                                             const MeshItem& item);

/// Seconds after which the shaders' clock starts again from 0: 200π s, so that a sine of the
/// clock at any multiple of 0.01 radians a second runs on across the wrap without a jump.
inline constexpr double shader_clock_period = 200.0 * std::numbers::pi;

/// The game clock's `seconds` as shaders get them: wrapped into [0, `shader_clock_period`),
/// where a 32-bit float keeps them to better than a tenth of a millisecond however long the game
/// runs (0 for a value that is not a finite number).
[[nodiscard]] float shader_clock(double seconds) noexcept;

/// Clears the frame's items, joint matrices, cameras, lights and gizmos; keeps assets, settings and
/// hooks.
void begin_render_frame(RenderWorld& world);

}  // namespace vornhall::render
