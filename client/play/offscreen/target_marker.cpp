#include <cmath>
#include <numbers>

#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/offscreen/offscreen.hpp"
#include "client/play/shared/floating_labels.hpp"
#include "client/play/shared/frame_view.hpp"
#include "client/toolkit/ui.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
using transform::Visibility;

namespace {

namespace marker_label {
/// The marker's rank among the floating labels: above every plate, the target's included, so
/// that it keeps its place on the line towards its target and the labels it meets rise clear.
constexpr int rank = 0;
/// How far the pointer reaches out of the marker's box as it turns (logical px): its middle
/// stands 57.2 px from the ring's, its corners 28 px further each way.
constexpr float around = 43.7f;
}  // namespace marker_label

/// The marker's tint for `target`: red for another team's unit, green otherwise.
ui::Color marker_tint(const FrameView& view, std::uint16_t target);

}  // namespace

float marker_pulse(float seconds) noexcept {
    return 1.0f + 0.09f * std::sin(2.0f * std::numbers::pi_v<float> * 1.4f * seconds);
}

void spawn_target_marker(OptRes<OffscreenArt> art, Commands cmds) {
    if (!art) {
        return;
    }
    const Entity root =
        cmds.spawn(
                pointer_node(offscreen_look::marker_side), parked_pointer(),
                Visibility{Visibility::Mode::Hidden}, ui::Pickable::ignore(),
                DespawnOnExit<InWorld>{InWorld{}}, TargetMarker{}, Name{"target marker"},
                FloatingLabel{std::nullopt, marker_label::rank, 0.0f, false, marker_label::around})
            .id();
    ui::Node ring_style;
    ring_style.width = ui::percent(100);
    ring_style.height = ui::percent(100);
    ui::ImageNode ring;
    ring.image = art->ring;
    cmds.spawn(ring_style, ring, ui::Pickable::ignore(), MarkerPart{}).set_parent(root);
    ui::Node pointer_style;
    pointer_style.position_type = ui::PositionType::Absolute;
    pointer_style.left = ui::px(75.2f);
    pointer_style.top = ui::px(18.0f);
    pointer_style.width = ui::px(56.0f);
    pointer_style.height = ui::px(56.0f);
    ui::ImageNode pointer;
    pointer.image = art->arrow;
    cmds.spawn(pointer_style, pointer, ui::Pickable::ignore(), MarkerPart{}).set_parent(root);
}

void update_target_marker(NonSend<online::NetState> net, Res<UnitEntities> units,
                          Res<Target> target, Res<Time> time, WorldScreen display,
                          MarkerWidgets widgets) {
    const FrameView view = frame_view(session_of(*net), target->unit, std::nullopt);
    std::optional<EdgePoint> edge;
    const std::optional<std::uint16_t> aimed = target->unit;
    const protocol::UnitState* state = aimed ? view.unit(*aimed) : nullptr;
    const bool is_own = aimed && view.own && *view.own == *aimed;
    if (!is_own && state != nullptr && state->health > 0) {
        if (auto found = display.cameras.get_single()) {
            auto [camera, global] = *found;
            const std::optional<ScreenCamera> screen = screen_camera(
                camera, global.matrix, as_pointer(display.surface), as_pointer(display.stores));
            const std::optional<glm::vec3> point = unit_point(*units, display.bodies, *aimed);
            if (screen && point) {
                edge = offscreen_edge_point(*screen, *point,
                                            display.scale ? display.scale->value : 1.0f,
                                            offscreen_look::marker_margin);
            }
        }
    }
    if (!edge) {
        for (auto [computed, moved, visibility, label] : widgets.markers) {
            stand_label(label, std::nullopt, std::nullopt, computed, moved);
            visibility.set_if_neq(Visibility{Visibility::Mode::Hidden});
        }
        return;
    }
    const float angle = std::atan2(edge->direction.y, edge->direction.x);
    const float pulse = marker_pulse(time->elapsed_secs());
    // NOTE: the marker is a floating label standing on the middle of its bottom edge, its
    // middle on the edge point; like the plates it hides where it would meet a kept-clear text
    // or panel (the frames, the action bar, the town's panels), which it covered otherwise.
    const glm::vec2 anchor = edge->position + glm::vec2(0.0f, offscreen_look::marker_side / 2.0f);
    for (auto [computed, moved, visibility, label] : widgets.markers) {
        moved->rotation = angle;
        moved->scale = glm::vec2(pulse);
        stand_label(label, anchor, std::nullopt, computed, moved);
        visibility.set_if_neq(label_visibility(label.get(), true));
    }
    const ui::Color tint = marker_tint(view, *aimed);
    for (Mut<ui::ImageNode> part : widgets.parts) {
        if (part.get().color != tint) {
            part->color = tint;
        }
    }
}

namespace {

ui::Color marker_tint(const FrameView& view, std::uint16_t target) {
    const protocol::RosterEntry* entry = view.entry(target);
    bool is_enemy = false;
    if (view.in_world && view.own) {
        const protocol::RosterEntry* mine = view.entry(*view.own);
        is_enemy = mine != nullptr && entry != nullptr && mine->team != entry->team;
    } else if (view.in_world) {
        is_enemy = entry != nullptr && entry->team != 0;
    }
    return is_enemy ? offscreen_look::enemy_tint : offscreen_look::friendly_tint;
}

}  // namespace
}  // namespace vornhall::play
