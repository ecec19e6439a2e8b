#pragma once
// The viewer's pages and its overlay: the digit keys choose the page (0 the hero roster, 1 to
// 5 a spell showcase), a page change replaces every `Showcase` entity and resets the camera's
// framing, and one text in the top-left corner lists the keys and every loaded hero's model
// and sequence.

#include "engine/asset/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/text.hpp"

#include "client/viewer/viewer_plugin.hpp"
#include "client/wc3/format/model.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::viewer {

/// The overlay's text until its first update.
inline constexpr std::string_view overlay_loading_text = "Loading models\u2026";

/// Startup: spawns the overlay text, 12 px from the window's top-left corner.
void spawn_overlay(ecs::Commands cmds);

/// Startup: spawns the page that `Page` names.
void show_first_page(ecs::Res<Page> page, ecs::Commands cmds);

/// Update, first of the viewer's chain: a digit key that names another page makes it the
/// page, despawns every `Showcase` entity, spawns the new page and resets `Framing`. On the
/// Heroes page 0 does nothing, whatever other digits are pressed with it.
void switch_page(ecs::Res<input::InputState> input, ecs::ResMut<Page> page,
                 ecs::ResMut<Framing> framing, ecs::Query<ecs::Entity, ecs::With<Showcase>> shown,
                 ecs::Commands cmds);

/// Update, last of the viewer's chain: writes the key help and the loaded heroes' lines into
/// the overlay's text, only when there is exactly one overlay and its text differs.
void update_overlay(ecs::Res<asset::Assets<wc3::ModelAsset>> models, ecs::Res<Page> page,
                    ecs::Res<Selection> selection, ecs::Res<Stiff> stiff,
                    ecs::Res<FormLook> form_look,
                    ecs::Query<const Displayed&, const wc3::ModelInstance&,
                               const wc3::Wc3Animation&> heroes,
                    ecs::Query<ui::Text&, ecs::With<Overlay>> overlays);

}  // namespace vornhall::viewer
