#pragma once
// Building a model instance: a loaded model becomes, under the requesting entity, a "model
// space" entity (turning the model's Z-up units into the world's Y-up metres at the request's
// scale), one entity per node in node order (identity transforms, named like the nodes; the
// animation poses them), one entity per drawn geoset layer with its mesh, material, skin,
// culling and shadow markers, the emitter entities and the effect state; the returned
// `ModelInstance` records all of it for the model systems.
//
// Everything is queued through the command queue, with every entity reserved at once, so the
// returned record and the skins name entities that exist once the queue is applied. Render
// data is shared through the model's cache entry, which the caller makes first.
//
// The model must have passed `check_model`: parents name earlier nodes, material, joint and
// emitter indices are in range.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec4.hpp>

#include "engine/app/app.hpp"
#include "engine/asset/assets.hpp"
#include "engine/asset/server.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/render/render_world.hpp"

#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/format/manifest.hpp"
#include "client/wc3/format/model.hpp"
#include "client/wc3/model/cache.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/model/spawn.hpp"

namespace vornhall::wc3 {

/// Model units per metre: "model space" scales by the request's scale over this.
inline constexpr float model_units_per_metre = 64.0f;

/// The rotation of "model space": −90° about the x axis, so a model point (x, y, z) lands at
/// (x, z, −y).
inline const glm::quat model_space_rotation{0.70710677f, -0.70710677f, 0.0f, 0.0f};

/// The stores and resources an instance is built into. The render world holds the mesh,
/// material and inverse-bind-pose stores.
struct ModelStores {
    render::RenderWorld& world;
    asset::Assets<render::Image>& images;
    render::LoadedImages& loaded;
    TeamColorTextures& generated;
    const MadeTextures& made;
    ModelCache& cache;
};

/// What the request asks of the instance.
struct InstanceRequest {
    /// The entity that carries the `Wc3Model`; the parent of "model space".
    ecs::Entity instance;
    float scale = 1.0f;
    float texture_scale = 1.0f;
    /// Linear RGBA; the default is `TeamColor`'s.
    glm::vec4 team_color = TeamColor{}.color;
    /// False for a rehearsal: no layer is ever frustum culled.
    bool may_cull = true;
    /// Every particle emitter follows the model.
    bool particles_follow = false;
    bool casts_shadows = true;
};

/// Queues the entities of an instance of `model` and returns its record. `handle` is kept in
/// the record; `manifest` and `server` serve the texture lookup.
[[nodiscard]] ModelInstance build_model_instance(ecs::Commands& cmds,
                                                 const InstanceRequest& request,
                                                 const ModelAsset& model,
                                                 asset::Handle<ModelAsset> handle,
                                                 const ManifestAsset& manifest,
                                                 const asset::AssetServer& server,
                                                 ModelStores stores);

/// Observer: when an instance goes, the materials that were its own (those of layers whose
/// look can change, and any parked one) leave the render world; shared ones stay with the
/// model's cache entry.
void free_instance_materials(ecs::Trigger<ecs::OnRemove<ModelInstance>> trigger,
                             ecs::Query<const ModelInstance&> instances,
                             ecs::ResMut<render::RenderWorld> world);

/// The upper-body flags of `nodes` (1 = upper body): marked by "chest", else by "head"; empty
/// when neither word marks a node.
[[nodiscard]] std::vector<std::uint8_t> upper_body_flags(std::span<const Node> nodes);

/// One flag per node: a bone or helper whose name, ASCII-lowered, contains `word` (lower
/// case) is 1; any other node takes its parent's flag (0 for a root).
[[nodiscard]] std::vector<std::uint8_t> mark_nodes(std::span<const Node> nodes,
                                                   std::string_view word);

}  // namespace vornhall::wc3
