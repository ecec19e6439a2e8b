#pragma once
// Forms: some auras change what a unit looks like (a druid's forms, a ghost wolf, a demon
// form). `change_unit_forms` watches every unit's auras in the newest snapshot and, when its
// form aura starts, changes or ends, preloads the new model while the old one is shown, swaps
// the model request, keeps the old model on show as the unit's `Outgoing` model until the new
// instance exists, moves the unit's attached models over, resets the unit's animation memory,
// plays a puff on the ground and lets the new model play its morph. Also
// `spawn_model_entity`, the shared spawner of a stand-alone effect model.

#include <optional>
#include <string_view>
#include <unordered_set>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/asset/assets.hpp"
#include "engine/asset/server.hpp"
#include "engine/core/log_once.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/scene/scene.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/play/shared/shared.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/format/manifest.hpp"
#include "client/wc3/model/attach.hpp"
#include "client/wc3/model/records.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online

namespace vornhall::play {

/// The puff played on the ground where a unit changes its form.
inline constexpr std::string_view form_puff_path =
    "war3.w3mod/abilities/spells/human/polymorph/polymorphdoneground.mdx";

/// Spawns a stand-alone effect model at `position` (world), uniformly scaled, tinted when
/// `tint` is given: named after its path, team-coloured grey, with no cross-fade and a fresh
/// `EffectLife`; despawned when the world is left. Gives the new entity.
ecs::Entity spawn_model_entity(ecs::Commands& cmds, std::string_view path, glm::vec3 position,
                               float scale, std::optional<glm::vec3> tint);

/// What `change_unit_forms` remembers: the aura ids it has warned of.
struct FormMemory {
    log::Once<std::uint16_t> warned_auras;
};

/// The units' query of `change_unit_forms`.
using FormUnits = ecs::Query<ecs::Entity, ZizorUnit&, const wc3::ModelInstance*,
                             const transform::Transform&, const Outgoing*>;

/// What a form is made from: the visuals, the manifest and the models.
struct FormFiles : ecs::ParamGroup {
    ecs::Res<content::visuals::Visuals> visuals;
    ecs::OptRes<wc3::ManifestHandle> manifest_handle;
    ecs::OptRes<asset::Assets<wc3::ManifestAsset>> manifests;
    ecs::OptRes<asset::AssetServer> server;
    ecs::Res<asset::Assets<wc3::ModelAsset>> models;
};

/// `SceneSet::Forms`: swaps a unit's model when its form aura starts, changes or ends. The
/// first aura in the snapshot's order that has a model and either a form record or no harm
/// decides; a harmful aura without a form record (a polymorph) never swaps the unit's own
/// model. Does nothing without a session or a snapshot; a unit missing from the newest
/// snapshot keeps its model and its preload.
void change_unit_forms(ecs::NonSend<online::NetState> net, ecs::Res<Content> content,
                       FormFiles files, FormUnits units,
                       ecs::Query<ecs::Entity, const wc3::AttachedTo&> attached, ecs::Commands cmds,
                       ecs::Local<FormMemory> memory);

}  // namespace vornhall::play
