#pragma once
// Event decals: the marks that model events and the footprints of walking units leave on the
// ground (blood splats, scorch marks, footprints). Each mark is a `Decal` entity: the shared
// decal square lying 0.02 m above the ground height of the model that made it, with a
// material of its own that runs through the splat's colours and texture cells (birth, hold,
// decay) and then goes. `spawn_event_decal` makes one, for the model events and for
// `place_footprints`, which turns the footsteps' `Footprint` messages into decals under the
// planted foot; `fade_decals` ages them.
//
// Decals stay where they were made: they do not follow the model. The two systems run in the
// model effects group after transform propagation, with no order between them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/asset/server.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/message.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/wc3/effects/effects.hpp"
#include "client/wc3/effects/startup_assets.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/format/manifest.hpp"
#include "client/wc3/format/model.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::wc3 {

/// A mark on the ground left by a model event or a footstep (component).
struct Decal {
    /// The decal's own material, removed from the render world with the decal.
    render::Handle<render::StandardMaterial> material;
    /// The splat record it was made from.
    Splat splat;
    /// Seconds since it was spawned.
    float age = 0.0f;
    /// Keeps the texture loaded while the decal lives.
    asset::Handle<render::Image> image;
};

/// The stores a decal is made with, gathered from one system's parameters.
struct DecalKit {
    ecs::Commands& cmds;
    render::RenderWorld& world;
    render::LoadedImages& loaded;
    const asset::Assets<render::Image>& images;
    const DecalMesh& mesh;
    const asset::AssetServer& server;
};

/// A decal's look at one age: its sRGB colour with alpha (0..255 each) and texture cell.
struct DecalFrame {
    std::array<std::uint8_t, 4> color{255, 255, 255, 255};
    std::uint32_t cell = 0;
    bool operator==(const DecalFrame&) const = default;
};

/// Metres the decal lies above the ground height of the model that made it.
inline constexpr float decal_lift = 0.02f;
/// The decal material's depth bias, which wins its ties with the floor.
inline constexpr float decal_depth_bias = 10.0f;

/// The manifest entry of a texture file at `path` (exact key), or null for a missing path
/// or an entry of another kind.
[[nodiscard]] const ManifestFile* find_texture_file(const ManifestAsset& manifest,
                                                    std::string_view path);

/// The material blending of a splat's blend: 0 (blend) and 6 (the second decal kind) blend
/// by alpha, 1 (additive) and 4 (add-alpha) add, 2 and 3 (modulate, modulate 2x) multiply;
/// any other value blends by alpha.
[[nodiscard]] render::AlphaModeKind decal_alpha_mode(std::uint8_t blend) noexcept;

/// The splat's look at `age` seconds: mixing start to middle colour through the birth,
/// holding the middle, mixing middle to end through the decay; none once the decay is over.
/// A phase of length 0 is skipped; a cell range whose last lies before its first does not
/// advance.
[[nodiscard]] std::optional<DecalFrame> decal_frame(const Splat& splat, float age) noexcept;

/// The texture transform that shows cell `cell` of a grid of `rows` × `columns` (0 counts as
/// 1), cells counted along each row, row 0 at the top; the cell index wraps round the grid.
[[nodiscard]] glm::mat3 cell_transform(std::uint32_t rows, std::uint32_t columns,
                                       std::uint32_t cell) noexcept;

/// The decal's placement: at (`point.x`, `ground` + 0.02, `point.y`), turned about the
/// vertical to the model's facing and `scale` model units wide on each side, scaled with the
/// model root `root`; a mirrored root mirrors the decal.
[[nodiscard]] transform::Transform decal_transform(glm::vec2 point, float ground,
                                                   const glm::mat4& root, float scale) noexcept;

/// The world point of node `node`'s pivot as `instance` is posed (at rest before its first
/// posing), placed by the instance's root transform `root`. `node` must be below the
/// model's node count.
[[nodiscard]] glm::vec3 posed_pivot(const ModelAsset& model, const ModelInstance& instance,
                                    std::size_t node, const glm::mat4& root) noexcept;

/// Queues one decal of `splat` (the payload of `event`) at the horizontal `point`, or nothing
/// when its texture is not a file path of `textures` listed as a texture in `manifest`. The
/// decal's material starts white; `fade_decals` gives it its colours from the next frame.
std::optional<ecs::Entity> spawn_event_decal(DecalKit& kit, const ManifestAsset& manifest,
                                             std::span<const Texture> textures,
                                             const EventObject& event, const Splat& splat,
                                             glm::vec2 point, float ground,
                                             const glm::mat4& root);

/// What a decal is made from, a footprint's or a model event's: models, the manifest, images,
/// the render stores and the decal mesh.
struct DecalFiles : ecs::ParamGroup {
    ecs::Res<asset::Assets<ModelAsset>> models;
    ecs::Res<ManifestHandle> manifest_handle;
    ecs::Res<asset::Assets<ManifestAsset>> manifests;
    ecs::Res<asset::AssetServer> server;
    ecs::Res<asset::Assets<render::Image>> images;
    ecs::ResMut<render::LoadedImages> loaded;
    ecs::ResMut<render::RenderWorld> world;
    ecs::Res<DecalMesh> mesh;
};

/// Places a footprint decal under the planted foot of each unread `Footprint`, in order. A
/// message is dropped silently unless its model is a loaded instance with its nodes and
/// placed root, its event a splat and its foot one of the nodes.
void place_footprints(ecs::MessageReader<Footprint> prints,
                      ecs::Query<const ModelInstance&, const transform::GlobalTransform&> instances,
                      ecs::Query<const transform::GlobalTransform&> places, DecalFiles files,
                      ecs::Commands cmds);

/// Ages every decal by the frame's time, writes its colour and texture cell into its
/// material when they changed (a material that is gone is skipped), and despawns it once
/// its decay is over.
void fade_decals(ecs::Res<ecs::Time> time, ecs::Query<ecs::Entity, Decal&> decals,
                 ecs::ResMut<render::RenderWorld> world, ecs::Commands cmds);

/// Observer: a decal's material leaves the render world with the decal.
void free_decal_material(ecs::Trigger<ecs::OnRemove<Decal>> trigger,
                         ecs::Query<const Decal&> decals, ecs::ResMut<render::RenderWorld> world);

}  // namespace vornhall::wc3
