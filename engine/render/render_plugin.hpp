#pragma once
// The renderer in the app. Gameplay spawns cameras (`render::Camera`, placed by its
// `Transform` when it has one, else by its own `transform` field),
// meshes (`Mesh3d` + `MeshMaterial3d` + `Transform`) and lights; after PostUpdate the
// extract step copies them into the `RenderWorld` resource, the renderer draws every
// camera and presents the primary window, and each mesh entity's `ViewVisibility` says
// whether some camera drew it (readable from the next frame on). Skinned meshes
// (`SkinnedMesh`) follow their joint entities; post-processing is turned on per camera by
// inserting `Bloom`, `Vignette`, `ColorGrading`, `Fxaa`, `Smaa` or `Msaa` on its entity. Debug
// views draw lines into the `Gizmos` resource; they show for one frame. Gameplay never touches GL.
// Needs `transform::TransformPlugin`; draws only with `platform::WindowPlugin`'s window.

#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/render/render_world.hpp"
#include "engine/render/renderer.hpp"
#include "engine/transform/transform.hpp"

namespace vornhall::render {

/// Sets of the render systems; order against them, never against the functions.
enum class RenderSystems : std::uint8_t {
    /// PostUpdate, after transform propagation: every entity's `InheritedRenderLayers`
    /// matches its own `RenderLayers` or its nearest ancestor's.
    PropagateLayers,
    /// Extract: `RenderWorld` holds this frame's cameras, items, lights and gizmos.
    Extract,
    /// Extract, after `Extract`: the frame is drawn and presented, `ViewVisibility` and
    /// finished read-backs are written.
    Draw,
};

/// Adds the render world, extraction and drawing.
struct RenderPlugin {
    void build(ecs::App& app) const;
};

/// The mesh an entity shows.
struct Mesh3d {
    using Requires = std::tuple<transform::Transform, transform::Visibility, struct ViewVisibility,
                                struct InheritedRenderLayers>;
    Handle<Mesh> mesh;
};

/// The material an entity's mesh is drawn with.
struct MeshMaterial3d {
    Handle<StandardMaterial> material;
};

/// Whether any camera drew the entity in the last drawn frame (computed; read-only).
struct ViewVisibility {
    bool visible = false;
    bool operator==(const ViewVisibility&) const = default;
};

/// The render layers in force for an entity: its own `RenderLayers`, else its nearest
/// ancestor's, else layer 0 (computed).
struct InheritedRenderLayers {
    RenderLayers layers;
    bool operator==(const InheritedRenderLayers&) const = default;
};

/// Binds a mesh entity's joint indices to joint entities: joint i of the mesh follows
/// `joints[i]`'s `GlobalTransform` times inverse bind pose i (identity when the handle is
/// empty or has fewer matrices). At most `max_joints` joints; a skin with more, or without
/// joints, is drawn unskinned. Copy the component onto another mesh entity (an overlay that
/// draws the same mesh) to have it bend the same way.
struct SkinnedMesh {
    Handle<SkinnedMeshInverseBindposes> inverse_bindposes;
    std::vector<ecs::Entity> joints;
};

/// Copies `source`'s skin onto `target` (nothing when `source` has none); the copy names
/// the same inverse bind poses and joint entities.
void copy_skin(ecs::World& world, ecs::Entity source, ecs::Entity target);

/// Marker: draw the mesh even when its bounds are outside the view.
struct NoFrustumCulling {};
/// Marker: the mesh throws no shadow.
struct NotShadowCaster {};
/// Marker: no shadow falls on the mesh.
struct NotShadowReceiver {};

/// The renderer, created on the first frame that has a window (main thread only).
struct RenderDevice {
    std::optional<Renderer> renderer;
    /// Set when creating the renderer failed (logged once; nothing is drawn).
    bool has_failed = false;
};

/// The renderer's pipeline counts after the last drawn frame (a resource, written only when
/// they change; zero before the renderer exists).
struct RenderPipelines {
    PipelineStats counts;
    bool operator==(const RenderPipelines&) const = default;
};

/// Asks for a copy of a target's pixels; `ReadbackFinished` with the same tag follows, as a
/// message or, with `into_inbox`, in the `ReadbackInbox` resource.
struct RequestReadback {
    RenderTarget target = WindowTarget{};
    std::uint64_t tag = 0;
    /// Deliver into `ReadbackInbox` (a message when it does not exist), where the reader
    /// takes the bytes instead of copying them out of a message.
    bool into_inbox = false;
};

/// A read-back finished (for video export and screenshots).
struct ReadbackFinished {
    std::uint64_t tag = 0;
    /// RGBA8 sRGB, rows top to bottom.
    Image image;
};

/// Read-backs handed over by move rather than by message, and byte buffers for the renderer
/// to read into: a stream of pictures (a video export) that sends its buffers back for reuse
/// costs no allocation a picture (resource, inserted by the stream's owner).
struct ReadbackInbox {
    /// Finished read-backs of `into_inbox` requests, oldest first; the reader takes them out.
    std::vector<ReadbackFinished> finished;
    /// Buffers any finished read-back takes its bytes' storage from when one is large
    /// enough, instead of a new one.
    std::vector<std::vector<std::uint8_t>> spare;
};

/// The entities of `RenderWorld::items`, in the same order (filled by extraction).
struct ExtractedEntities {
    std::vector<ecs::Entity> items;
};

}  // namespace vornhall::render
