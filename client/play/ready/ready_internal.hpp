#pragma once
// The ready check's systems in schedule order, for the plugin's files and the tests.

#include "engine/app/app.hpp"
#include "engine/input/input_state.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/text.hpp"

#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/callouts/callouts.hpp"
#include "client/play/hover/hover.hpp"
#include "client/play/input/targeting.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/ready/ready.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/sounds_record.hpp"
#include "client/play/shared/top_bar.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/play/shared/world_to_screen.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/wc3/sound/sound.hpp"

namespace vornhall::play::detail {

/// Marker of the clear full-screen layer the ready plates hang in (made with the first plate
/// of a stay in the world).
struct ReadyPlateLayer {
    bool operator==(const ReadyPlateLayer&) const = default;
};

/// Whether the session's latest snapshot is still before the gates: the preparation phase,
/// at a tick below the gates' tick.
[[nodiscard]] bool is_before_gates(const session::GameSession& session);

/// The local unit's team by the roster; none without a local unit, a roster or its entry.
[[nodiscard]] std::optional<std::uint8_t> local_team(const session::GameSession& session);

/// Puts `Readiness` back to its initial value (on leaving `InWorld`).
void reset_readiness(ecs::Commands cmds);

/// Puts an empty `Notices` in place (on leaving `InWorld`).
void reset_notices(ecs::Commands cmds);

/// On entering a match: the clear full-screen layer and in it the notice column (the match's
/// `BannerColumn`, 8 % from the top) with its four gold lines, the oldest on top, empty.
void spawn_notice_panel(ecs::Commands cmds);

/// Applies the server's readiness events of the frame in their order: a match start empties
/// the list and the notices and makes every button stand; a unit's readiness adds it once,
/// pushes its notice and presses its team's buttons; everyone's readiness pushes the gates'
/// countdown. Reads nothing without a session.
void apply_ready_events(ecs::MessageReader<online::ServerEvent> events,
                        ecs::NonSend<online::NetState> net, ecs::ResMut<Readiness> readiness,
                        ecs::ResMut<Notices> notices,
                        ecs::Query<ecs::Entity, const ReadyButton&> buttons, ecs::Commands cmds);

/// Spawns a plate, hidden and off the screen, for every button that got its `ReadyButton`
/// since the last run, in the plate layer.
void spawn_ready_plates(ecs::Query<ecs::Entity, ecs::Added<ReadyButton>> added,
                        ecs::Query<ecs::Entity, ecs::With<ReadyPlateLayer>> layers,
                        ecs::Commands cmds);

/// The ready plates as laid out: which button each floats over, whether it shows, its box and
/// its place.
using ReadyPlateNodes = ecs::Query<const ready::ButtonPlate&, const transform::Visibility&,
                                   const ui::ComputedNode&, const ui::UiGlobalTransform&>;

/// The button of `team` whose shown plate lies under `point` (physical pixels), if any.
[[nodiscard]] std::optional<ecs::Entity> button_of_plate_at(
    const ReadyPlateNodes& plates, const ecs::Query<ecs::Entity, const ReadyButton&>& buttons,
    std::optional<std::uint8_t> team, glm::vec2 point);

/// The pointer, the interface under it, the menu and the cameras.
struct ReadyPointer : ecs::ParamGroup {
    ecs::Res<input::InputState> input;
    ecs::OptRes<ui::UiSurface> surface;
    ecs::OptRes<ui::HoverMap> hover;
    ecs::OptRes<toolkit::menu::MenuState> menu;
    PickCameras cameras;
};

/// The button under the cursor while a click would ask to be ready (`Readiness::hovered`),
/// with the hand cursor over it: the button the cursor's ray passes, else the one whose plate
/// the pointer is over.
void hover_ready_button(ecs::NonSend<online::NetState> net, ReadyPointer pointer,
                        ecs::Query<ecs::Entity, const ReadyButton&> buttons, ReadyPlateNodes plates,
                        ecs::ResMut<WorldCursor> cursor, ecs::ResMut<Readiness> readiness);

/// A click on the hovered button: the ready request and the click sound within reach, else
/// the refusal text.
void request_ready(ecs::OptRes<Orbit> orbit, ecs::OptRes<toolkit::menu::MenuState> menu,
                   ecs::Res<Readiness> readiness, ecs::Query<const ReadyButton&> buttons,
                   ecs::NonSendMut<online::NetState> net, ecs::OptRes<Sounds> sounds,
                   ecs::MessageWriter<wc3::SoundCue> cues, ecs::ResMut<CastFeedback> feedback);

/// Where a point of the world lands on the screen: the interface's scale and surface and the
/// cameras.
struct ReadyScreen : ecs::ParamGroup {
    ecs::OptRes<ui::UiScale> scale;
    ecs::OptRes<ui::UiSurface> surface;
    ecs::OptRes<render::RenderWorld> stores;
    ecs::Query<ecs::Entity, const render::Camera&, ecs::With<WorldCamera>> cameras;
    ecs::Query<const transform::Transform&, const ecs::Parent*> transforms;
};

/// The ready plates, their buttons, names and hints.
struct ReadyPlateWidgets : ecs::ParamGroup {
    ecs::Query<const ready::ButtonPlate&, const ui::ComputedNode&, transform::Visibility&,
               ui::UiTransform&, const ecs::Children&, FloatingLabel&>
        plates;
    ecs::Query<const ReadyButton&> buttons;
    ecs::Query<ui::TextColor&, ecs::With<ready::PlateName>> names;
    ecs::Query<ui::Text&, ecs::With<ready::PlateHint>> hints;
};

/// Shows the plates of the own team's buttons before the gates, over their buttons, with the
/// hovered button's title lit and the frame's hint.
void update_ready_plates(ecs::NonSend<online::NetState> net, ecs::Res<Readiness> readiness,
                         ReadyScreen display, ReadyPlateWidgets widgets);

/// Ages the notices out, counts the everyone-ready notice down with the gates (dropping it
/// once they are open) and writes each line's text and fade, only what changed; an empty line
/// takes no room.
void show_notices(ecs::NonSend<online::NetState> net, ecs::ResMut<Notices> notices,
                  ecs::Query<const NoticeLine&, ui::Text&, ui::TextColor&, ui::Node&> lines);

/// Keeps the notice column 8 % of its layer's height from the screen's top edge, or below a
/// bar across the top of the screen (`TopBar`) when the bar reaches further down; the column
/// spans the screen, so any bar comes near it sideways.
void place_notice_column(
    ecs::OptRes<TopBar> top_bar,
    ecs::Query<ui::Node&, const ecs::Parent&, ecs::With<BannerColumn>> columns,
    ecs::Query<const ui::ComputedNode&> layers);

}  // namespace vornhall::play::detail
