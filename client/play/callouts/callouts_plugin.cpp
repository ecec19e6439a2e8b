#include "engine/render/mesh.hpp"

#include "client/play/callouts/callouts.hpp"
#include "client/play/callouts/callouts_internal.hpp"
#include "client/play/play_plugin.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/states.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
using namespace vornhall::play::detail;

namespace {

void reset_wheel(Commands cmds);
void setup_callouts(OptResMut<render::RenderWorld> stores, Commands cmds);
void spawn_banner_column(Query<Entity, With<BannerColumn>> columns, Commands cmds);

/// The floor ping's square is 2 m across.
constexpr float ping_mesh_size = 2.0f;

}  // namespace

void CalloutsPlugin::build(App& app) const {
    app.init_resource<CalloutWheel>()
        .add_message<online::ServerEvent>()
        .add_message<ShowLine>()
        .add_message<wc3::SoundCue>()
        .add_systems(OnExit{InWorld{}}, reset_wheel)
        .add_systems(Startup, setup_callouts)
        // TODO: the match's ready module owns the banner column; until it spawns one, the
        // callouts spawn it themselves on entering the world.
        .add_systems(OnEnter{InWorld{}}, spawn_banner_column)
        .add_systems(Update,
                     system(drive_callout_wheel)
                         .in_set(PlaySet::Input)
                         .run_if(in_state(AppState::Match) && !resource_exists<replay::Watching>()))
        .add_systems(Update, chain(draw_callout_wheel, show_callouts, update_banners, place_marks,
                                   animate_floor_pings)
                                 .in_set(PlaySet::Present));
}

namespace {

void reset_wheel(Commands cmds) { cmds.insert_resource(CalloutWheel{}); }

void setup_callouts(OptResMut<render::RenderWorld> stores, Commands cmds) {
    if (!stores) {
        return;
    }
    cmds.insert_resource(PingMesh{stores->meshes.add(render::make_plane(ping_mesh_size))});
}

void spawn_banner_column(Query<Entity, With<BannerColumn>> columns, Commands cmds) {
    if (!columns.is_empty()) {
        return;
    }
    // NOTE: the UI layer stretches a root over the whole surface, so the column hangs in a
    // clear full-screen layer of its own.
    ui::Node layer_node;
    layer_node.position_type = ui::PositionType::Absolute;
    const Entity layer =
        cmds.spawn(layer_node, ui::Pickable::ignore(), DespawnOnExit<InWorld>{InWorld{}}).id();
    ui::Node column;
    column.position_type = ui::PositionType::Absolute;
    column.left = ui::px(0);
    column.top = ui::percent(8);
    column.width = ui::percent(100);
    column.flex_direction = ui::FlexDirection::Column;
    column.align_items = ui::AlignItems::Center;
    cmds.spawn(column, BannerColumn{}, ui::Pickable::ignore(), Name{"callout banners"})
        .set_parent(layer);
}

}  // namespace

}  // namespace vornhall::play
