#pragma once
// The warm-up's and the curtain's systems, in schedule order, for the plugin's files and
// their tests.

#include <cstdint>
#include <optional>
#include <utility>

#include "engine/app/state.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/asset/server.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/input/input_state.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/render/render_layers.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/play/scenery/piece_context.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/play/warm_up/curtain/curtain.hpp"
#include "client/play/warm_up/warm_up.hpp"
#include "client/settings/settings.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"
#include "client/toolkit/window.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/format/manifest.hpp"
#include "client/wc3/format/model.hpp"
#include "client/wc3/model/materials.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play::scoreboard {
struct ClassColors;
}  // namespace vornhall::play::scoreboard

namespace vornhall::play::warm_up::detail {

// --- Curtain tree (curtain.cpp, teams.cpp) ---

/// Spawns `components` under `parent`, ignored by the pointer, as every curtain node is.
template <class... Cs>
ecs::Entity spawn_curtain_child(ecs::Commands& cmds, ecs::Entity parent, Cs&&... components) {
    return cmds.spawn(std::forward<Cs>(components)..., ui::Pickable::ignore())
        .set_parent(parent)
        .id();
}

// --- Warm-up (warm_up_plugin.cpp, rehearsal.cpp, shader_warm_up.cpp) ---

/// Run condition of `start_warm_up`: no warm-up ran or runs, and either a curtain is up or
/// the town has loaded (the renderer has been quiet for 3 frames, no model waits and every
/// material has loaded).
[[nodiscard]] bool can_start_warm_up(ecs::Res<WarmUp> warm_up, ecs::Res<Settling> settling,
                                     ecs::OptRes<asset::Assets<render::Image>> images,
                                     ecs::OptRes<asset::AssetServer> server,
                                     ecs::OptRes<render::RenderWorld> world,
                                     ecs::OptRes<render::LoadedImages> loaded,
                                     ProbedEntities entities,
                                     ecs::Query<ecs::Entity, ecs::With<Curtain>> curtains);

/// What warming up loads into: the manifest, the images and the render stores.
struct WarmUpStartLoading : ecs::ParamGroup {
    ecs::OptRes<wc3::ManifestHandle> manifest;
    ecs::OptRes<asset::Assets<wc3::ManifestAsset>> manifests;
    ecs::OptRes<asset::AssetServer> server;
    ecs::OptResMut<render::RenderWorld> world;
    ecs::OptRes<asset::Assets<render::Image>> images;
    ecs::OptResMut<render::LoadedImages> loaded;
};

/// The content, the visuals and the settings warming up draws.
struct WarmUpLooks : ecs::ParamGroup {
    ecs::OptRes<Content> content;
    ecs::OptRes<content::visuals::Visuals> visuals;
    ecs::OptRes<Settings> settings;
};

/// Builds the warm-up stage (`spawn_warm_up_scene`), which starts the warm-up; runs only
/// when every resource it names exists.
void start_warm_up(ecs::ResMut<WarmUp> warm_up, WarmUpLooks looks, WarmUpStartLoading loading,
                   ecs::Res<ecs::RealTime> time, ecs::Commands cmds);
/// Rehearses the models that newly instanced rehearsals spawn from their events.
void rehearse_spawned_models(
    ecs::ResMut<WarmUp> warm_up, ecs::OptRes<asset::Assets<wc3::ModelAsset>> models,
    ecs::Query<const wc3::ModelInstance&, ecs::With<wc3::Rehearsal>, ecs::Added<wc3::ModelInstance>>
        added,
    ecs::Commands cmds);

/// The loads warming up waits for: images and the render stores.
struct WarmUpLoading : ecs::ParamGroup {
    ecs::OptRes<asset::Assets<render::Image>> images;
    ecs::OptRes<asset::AssetServer> server;
    ecs::OptRes<render::RenderWorld> world;
    ecs::OptRes<render::LoadedImages> loaded;
};

/// The warm-up's pieces, notes, layers and the curtain.
struct WarmUpStage : ecs::ParamGroup {
    ProbedEntities entities;
    ecs::Query<ecs::Entity, Piece&, transform::Visibility&> pieces;
    ecs::Hierarchy hierarchy;
    ecs::Query<ecs::Entity, ecs::With<WarmUpNote>> notes;
    ecs::Query<const render::RenderLayers*, const render::InheritedRenderLayers*,
               const wc3::ModelInstance*, const render::MeshMaterial3d*>
        layered;
    ecs::Query<ecs::Entity, ecs::With<Curtain>> curtains;
};

/// Shows the stage's pieces a few a frame, hides each after `piece_frames` frames, and
/// finishes the warm-up once nothing waits.
void warm_up_shaders(ecs::ResMut<WarmUp> warm_up, ecs::Res<Settling> settling,
                     ecs::Res<ecs::RealTime> time, WarmUpLoading loading, WarmUpStage scene,
                     ecs::Commands cmds);
/// Forgets a running warm-up when the town is left (its stage goes with the town).
void abandon_warm_up(ecs::ResMut<WarmUp> warm_up);
/// Gives effect entities without render layers their model's layers.
void copy_effect_layers(
    ecs::Query<ecs::Entity, const wc3::EffectOf&, ecs::Without<render::RenderLayers>> effects,
    ecs::Query<const render::RenderLayers&> layers, ecs::Commands cmds);
/// Fades the world's sound out while any curtain is up.
void mark_loading_fade(ecs::Query<ecs::Entity, ecs::With<Curtain>> curtains,
                       ecs::ResMut<wc3::LoadingFade> fade);

// --- Curtain (curtain/*.cpp) ---

/// Raises a new curtain with the next tip (on entering `InWorld`).
void raise_curtain(ecs::Res<ecs::RealTime> time, ecs::Res<ecs::State<AppState>> state,
                   ecs::ResMut<TipTurn> turn, ecs::Commands cmds);
/// Keeps the arena's name on the curtain.
void show_curtain_zizor(ecs::OptRes<ecs::State<AppState>> state, ecs::Res<MatchMap> map,
                        ecs::Res<Content> content,
                        ecs::Query<ui::Text&, ecs::With<CurtainZizor>> names);
/// Keeps the status line: the lost connection's text while the connection is lost (as the
/// town and the between screen say it), else the world's entry.
void show_curtain_line(ecs::Res<online::NetState> net, ecs::OptRes<ecs::State<AppState>> state,
                       ecs::Query<ui::Text&, ecs::With<CurtainLine>> lines);
/// Makes the town's curtain `Dismissable` while the connection is lost, so that Escape leaves
/// it for the lobby (`leave_lost_curtain`), and takes that back once the connection is back.
void offer_curtain_leave(
    ecs::Res<online::NetState> net, ecs::OptRes<ecs::State<AppState>> state,
    ecs::Query<ecs::Entity, ecs::Has<Dismissable>, ecs::With<Curtain>> curtains,
    ecs::Commands cmds);
/// Leaves a dismissed town curtain over a lost connection for the lobby, where the between
/// screen goes on showing the loss and a reconnect enters the town again (observer on the
/// curtain's root).
void leave_lost_curtain(ecs::Trigger<Dismiss> dismiss, ecs::Res<online::NetState> net,
                        ecs::Res<ecs::State<AppState>> state,
                        ecs::ResMut<ecs::NextState<AppState>> next);
/// While a curtain stands, takes every press of Escape before anything beneath it sees the key:
/// a `Dismissable` curtain is dismissed, any other keeps it (PreUpdate, after the input and
/// before the interface's keys).
void take_escape_under_curtain(
    ecs::ResMut<input::InputState> input,
    ecs::Query<ecs::Entity, ecs::Has<Dismissable>, ecs::With<Curtain>> curtains,
    ecs::Commands cmds);

/// What the team rows are drawn with: icons, their sources, the manifest and the class colours.
struct CurtainArt : ecs::ParamGroup {
    ecs::OptRes<content::visuals::Visuals> visuals;
    ecs::ResMut<Icons> icons;
    ecs::OptRes<IconSource> source;
    ecs::OptRes<wc3::ManifestHandle> manifest;
    ecs::OptRes<asset::Assets<wc3::ManifestAsset>> manifests;
    ecs::OptRes<scoreboard::ClassColors> colors;
    ecs::OptResMut<SharpImages> sharp;
};

/// The curtains and their team rows.
struct CurtainTeamWidgets : ecs::ParamGroup {
    ecs::Query<Curtain&> curtains;
    ecs::Query<ecs::Entity, CurtainTeams&> rows;
};

/// Builds the team row from the match's roster.
void fill_curtain_teams(CurtainTeamWidgets widgets, ecs::Res<online::NetState> net,
                        ecs::OptRes<ecs::State<AppState>> state, ecs::Res<Content> content,
                        ecs::Res<ecs::RealTime> time, CurtainArt art,
                        ecs::Local<TeamRowMemory> memory, ecs::Commands cmds);

/// The loads the curtain waits for: images, the render stores and the sounds to preload.
struct ReadyAssets : ecs::ParamGroup {
    ecs::OptRes<asset::Assets<render::Image>> images;
    ecs::OptRes<asset::AssetServer> server;
    ecs::OptRes<render::RenderWorld> world;
    ecs::OptRes<render::LoadedImages> loaded;
    ecs::ResMut<wc3::PreloadSounds> preload;
};

/// The units and scenery the curtain waits to see placed.
struct ReadyScene : ecs::ParamGroup {
    ecs::Res<UnitEntities> units;
    ecs::Query<ecs::Entity, ecs::With<ZizorUnit>> shown;
    ecs::Query<ecs::Entity, ecs::With<scenery::BlocksCamera>> blockers;
    ProbedEntities entities;
};

/// What the curtain waits on: settling, warming up, the app's state and the real clock.
struct CurtainWait : ecs::ParamGroup {
    ecs::Res<Settling> settling;
    ecs::Res<WarmUp> warm_up;
    ecs::OptRes<ecs::State<AppState>> state;
    ecs::Res<ecs::RealTime> time;
};

/// Decides when the view may be shown and starts the lift.
void lift_when_ready(ecs::Query<ecs::Entity, Curtain&> curtains, ecs::Res<online::NetState> net,
                     ReadyScene scene, CurtainWait wait, ReadyAssets loading, ecs::Commands cmds);
/// Shows, hides and turns the curtain's tip.
void turn_curtain_tips(ecs::OptRes<ecs::State<AppState>> state, ecs::Res<WarmUp> warm_up,
                       ecs::Res<Settings> settings, ecs::Res<ecs::RealTime> time,
                       ecs::Query<const CurtainTip&, ui::Text&, ui::Node&> tips);
/// Shows the town's warm-up progress on the bar.
void fill_curtain_bar(ecs::OptRes<ecs::State<AppState>> state, ecs::Res<WarmUp> warm_up,
                      ecs::Query<const Piece&> pieces,
                      ecs::Query<CurtainBar&, ui::Node&, ecs::Without<CurtainFill>> bars,
                      ecs::Query<ui::Node&, ecs::With<CurtainFill>, ecs::Without<CurtainBar>> fills,
                      ecs::Query<ui::Text&, ecs::With<CurtainPercent>> percents);
/// Hides the gradients and the tip of a lifting curtain and removes it once it has faded out.
void lift_curtain(
    ecs::Query<ecs::Entity, const Appear&, ecs::Ref<Lifting>, const transform::Visibility&>
        lifting,
    ecs::Hierarchy hierarchy,
    ecs::Query<transform::Visibility*,
               ecs::Or<ecs::With<ui::BackgroundGradient>, ecs::With<CurtainTip>>>
        gone_at_once,
    ecs::Commands cmds);

/// The frames the current opaque curtain has covered (`rest_world_behind_curtain`'s own).
struct CoveredFrames {
    std::optional<ecs::Entity> curtain;
    std::uint32_t frames = 0;
    /// Whether the units and the scenery were ready in the previous covered frame.
    bool was_ready = false;
};

/// Rests the world camera while an opaque curtain (one not lifting) covers the window: the
/// world is drawn in the curtain's first frame, in each frame in which its units and scenery
/// turn ready (so what they need is asked for before the lift), and, until then, one frame in
/// `world_frame_interval`, which keeps its pipelines asked for while loading goes on; every
/// frame again from the lift on. Runs after `lift_when_ready`, whose readings it uses.
void rest_world_behind_curtain(
    ecs::Query<ecs::Entity, const Curtain&, ecs::Without<Lifting>> covering,
    ecs::Query<render::Camera&, ecs::With<WorldCamera>> cameras, ecs::Res<ecs::RealTime> time,
    ecs::Local<CoveredFrames> covered);

}  // namespace vornhall::play::warm_up::detail
