// The plates over the ready buttons of the player's team: one spawned per button as the
// scenery marks it, shown before the gates over its button, its title lit while the button is
// hovered and its hint saying what to do.

#include <algorithm>

#include "engine/ui/decoration.hpp"

#include "client/base/states.hpp"
#include "client/play/ready/ready_internal.hpp"
#include "client/play/shared/floating_labels.hpp"
#include "client/play/shared/world_to_screen.hpp"
#include "client/toolkit/skin.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
using transform::Visibility;

namespace {

namespace plate_look {
inline constexpr ui::Color background = ui::srgba(0.0f, 0.0f, 0.0f, 0.6f);
inline constexpr ui::Color title = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
inline constexpr ui::Color lit_title = ui::srgba(1.0f, 0.95f, 0.6f, 1.0f);
inline constexpr ui::Color hint = ui::srgba(0.85f, 0.83f, 0.76f, 1.0f);
inline constexpr float title_size = 15.0f;
inline constexpr float hint_size = 12.0f;
/// Where a plate waits until it is first placed, logical pixels.
inline constexpr float parked = -1000.0f;
}  // namespace plate_look

/// The plate layer of this stay in the world, spawned when there is none yet.
Entity plate_layer(const Query<Entity, With<detail::ReadyPlateLayer>>& layers, Commands& cmds);

/// Spawns one plate for `button` in `layer`.
void spawn_ready_plate(Commands& cmds, Entity layer, Entity button);

/// Writes the hovered colour into the plate's title and the hint into its hint.
void fill_plate(const Children& parts, bool is_hovered, std::string_view hint,
                Query<ui::TextColor&, With<ready::PlateName>>& names,
                Query<ui::Text&, With<ready::PlateHint>>& hints);

}  // namespace

std::string_view ready_hint(const session::GameSession* session, const Readiness& readiness) {
    if (readiness.everyone) {
        return everyone_hint;
    }
    const std::optional<std::uint16_t> local =
        session != nullptr ? session::local_unit_id(*session) : std::nullopt;
    if (local && std::ranges::find(readiness.ready, *local) != readiness.ready.end()) {
        return waiting_hint;
    }
    return click_hint;
}

namespace detail {

void spawn_ready_plates(Query<Entity, Added<ReadyButton>> added,
                        Query<Entity, With<ReadyPlateLayer>> layers, Commands cmds) {
    if (added.is_empty()) {
        return;
    }
    const Entity layer = plate_layer(layers, cmds);
    for (const Entity button : added) {
        spawn_ready_plate(cmds, layer, button);
    }
}

void update_ready_plates(NonSend<online::NetState> net, Res<Readiness> readiness,
                         ReadyScreen display, ReadyPlateWidgets widgets) {
    // NOTE: the plates ask the player's own hero to ready up, so a replay (whose playback
    // session holds the recorded hero) shows none.
    const session::GameSession* session = online::live_session(net.get());
    const std::string_view hint = ready_hint(session, *readiness);
    const std::optional<std::uint8_t> team = session ? local_team(*session) : std::nullopt;
    const bool is_readying = session != nullptr && is_before_gates(*session);
    std::optional<ScreenCamera> screen;
    if (auto camera = display.cameras.get_single()) {
        const auto [entity, lens] = *camera;
        if (const std::optional<glm::mat4> placement =
                fresh_world_matrix(entity, display.transforms)) {
            screen =
                screen_camera(lens, *placement, display.surface ? &display.surface.get() : nullptr,
                              display.stores ? &display.stores.get() : nullptr);
        }
    }
    const float ui_scale =
        display.scale && display.scale->value > 0.0f ? display.scale->value : 1.0f;
    for (auto [plate, computed, visibility, moved, parts, label] : widgets.plates) {
        auto button = widgets.buttons.get(plate.button);
        if (!button) {
            continue;
        }
        const glm::vec3 point = plan_to_world(button->point, button->elevation + plate_lift);
        const std::optional<glm::vec2> anchor =
            is_readying && team && button->team == *team && screen ? screen->project(point)
                                                                   : std::nullopt;
        if (!anchor) {
            stand_label(label, std::nullopt, std::nullopt, computed, moved);
            visibility.set_if_neq(Visibility{Visibility::Mode::Hidden});
            continue;
        }
        const int rank = label_rank(glm::distance(glm::vec3(screen->placement[3]), point));
        if (label.get().rank != rank) {
            label->rank = rank;
        }
        // NOTE: the plate stands under the interface, so where it meets a notice or the
        // gates' countdown it would put text on text: the labels' settling after the layout
        // hides it until they part (`client/play/shared/floating_labels.hpp`).
        stand_label(label, *anchor / ui_scale, std::nullopt, computed, moved);
        visibility.set_if_neq(label_visibility(label.get(), true));
        fill_plate(parts, readiness->hovered == plate.button, hint, widgets.names, widgets.hints);
    }
}

}  // namespace detail

namespace {

Entity plate_layer(const Query<Entity, With<detail::ReadyPlateLayer>>& layers, Commands& cmds) {
    if (auto layer = layers.get_single()) {
        return *layer;
    }
    const Entity layer = spawn_screen_layer(cmds);
    cmds.entity(layer).insert(detail::ReadyPlateLayer{}, Name{"ready plates"});
    return layer;
}

void spawn_ready_plate(Commands& cmds, Entity layer, Entity button) {
    ui::Node node;
    node.position_type = ui::PositionType::Absolute;
    node.left = ui::px(0);
    node.top = ui::px(0);
    node.flex_direction = ui::FlexDirection::Column;
    node.align_items = ui::AlignItems::Center;
    node.padding = ui::UiRect::axes(ui::px(8), ui::px(3));
    ui::UiTransform parked;
    parked.translation = ui::Val2{ui::px(plate_look::parked), ui::px(plate_look::parked)};
    const Entity plate = cmds.spawn(node, parked, ready::ButtonPlate{button},
                                    ui::BackgroundColor{plate_look::background},
                                    ui::BorderRadius::all(ui::px(4)), ui::GlobalZIndex{-1}, FloatingLabel{},
                                    ui::Pickable::ignore(), Visibility{Visibility::Mode::Hidden},
                                    DespawnOnExit<InWorld>{InWorld{}}, Name{"ready plate"})
                             .set_parent(layer)
                             .id();
    cmds.spawn(ready::PlateName{}, ui::Text{"Ready"},
               ui::TextFont{{}, plate_look::title_size, ui::FontWeight::Normal},
               ui::TextColor{plate_look::title}, interface_shadow(), ui::Pickable::ignore())
        .set_parent(plate);
    cmds.spawn(ready::PlateHint{}, ui::Text{},
               ui::TextFont{{}, plate_look::hint_size, ui::FontWeight::Normal},
               ui::TextColor{plate_look::hint}, interface_shadow(), ui::Pickable::ignore())
        .set_parent(plate);
}

void fill_plate(const Children& parts, bool is_hovered, std::string_view hint,
                Query<ui::TextColor&, With<ready::PlateName>>& names,
                Query<ui::Text&, With<ready::PlateHint>>& hints) {
    for (const Entity part : parts) {
        if (auto name = names.get(part)) {
            (*name).set_if_neq(
                ui::TextColor{is_hovered ? plate_look::lit_title : plate_look::title});
        } else if (auto shown = hints.get(part); shown && (*shown).get().value != hint) {
            (*shown)->value = std::string(hint);
        }
    }
}

}  // namespace

}  // namespace vornhall::play
