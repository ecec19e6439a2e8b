// The town NPCs' name plates: spawned with the NPC, news marks following `NewsUnread`, and
// the per-frame placement and fade. Every UI write compares first, so a still town writes
// no UI component; only `NpcPlate` itself changes every frame.

#include "client/play/lobby/npcs/plates.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/app/time.hpp"
#include "engine/core/unicode.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"

#include "client/base/states.hpp"
#include "client/play/lobby/npcs/npcs_internal.hpp"
#include "client/play/lobby/patch_notes.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/floating_labels.hpp"
#include "client/play/shared/world_to_screen.hpp"
#include "client/toolkit/ui.hpp"
#include "protocol/snapshot.hpp"
#include "session/session.hpp"
#include "session/snapshots.hpp"
#include "sim/geometry.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
using content::scenery::NpcRole;
using transform::Visibility;

namespace {

/// Where a point of the world lands on the screen: the interface's scale and surface and the
/// cameras.
struct NpcScreen : ParamGroup {
    OptRes<ui::UiScale> scale;
    OptRes<ui::UiSurface> surface;
    OptRes<render::RenderWorld> stores;
    Query<Entity, const render::Camera&, With<WorldCamera>> cameras;
    Query<const transform::Transform&, const Parent*> transforms;
};

/// The town's people, their plates and the plates' nodes.
struct NpcPlateWidgets : ParamGroup {
    Query<const TownNpc&> npcs;
    Query<Entity, NpcPlate&, const ui::ComputedNode&, Visibility&, ui::GlobalZIndex&,
          ui::UiTransform&, FloatingLabel&>
        plates;
    Query<Entity, Ink*, ui::BackgroundColor*, ui::TextColor*, ui::TextShadow*, ui::ImageNode*,
          ui::BorderColor*, Has<NpcName>, const Children*>
        nodes;
};

void spawn_npc_plates(Query<Entity, const TownNpc&, Added<TownNpc>> added,
                      Query<Entity, With<NpcPlateLayer>> layers, Commands cmds);
void show_news_marks(OptRes<NewsUnread> unread, Query<ui::Node&, With<NewsMark>> marks);
void place_npc_plates(Res<Time> time, NpcScreen framing, Res<Talking> talking,
                      NonSend<online::NetState> net, NpcPlateWidgets widgets, Commands cmds);

namespace look {
constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
constexpr ui::Color light_gold = ui::srgba(1.0f, 0.93f, 0.55f, 1.0f);
constexpr ui::Color parchment = ui::srgba(0.96f, 0.91f, 0.78f, 1.0f);
constexpr ui::Color shadow = ui::srgba(0.0f, 0.0f, 0.0f, 0.9f);
}  // namespace look

/// Where a plate goes when it has no point on screen.
constexpr glm::vec2 off_screen{-1000.0f, -1000.0f};
/// The plate height of an NPC without its own, metres.
constexpr float default_plate_height = 3.2f;
/// Seconds of the line-of-sight smoothing.
constexpr float fade_time = 0.15f;
/// Eye height of the line of sight over the feet, metres.
constexpr float eye_height = 1.5f;
/// The start-point search: the clear circle's radius, its step and its reach, metres.
constexpr float start_radius = 0.125f;
constexpr float start_step = 0.25f;
constexpr float start_reach = 4.0f;
/// Alpha differences below this are no change.
constexpr float alpha_tolerance = 0.0001f;

/// Whether the NPC at `npc` can be seen from the player's unit of `session` now; true when
/// that cannot be told (no snapshot, no unit).
bool is_npc_in_sight(const session::GameSession& session, net::Clock::time_point now,
                     const TownNpc& npc);
/// The fade of one node's colours to `alpha`; adds `Ink` to a node without one.
template <class Node>
void fade_node(Node& node, float alpha, Commands& cmds);
/// One colour's alpha faded to `alpha` (a node without the colour is left alone), written
/// only when it changes.
template <class Colored>
void fade_color(Mut<Colored>& colored, InkSlot& slot, bool has_ink, float alpha);
ui::TextShadow text_shadow();

}  // namespace

namespace npcs {

void add_plate_systems(App& app) {
    // NOTE: each owner of a floating label brings their settling; the first one adds it.
    if (!app.is_plugin_added<FloatingLabelsPlugin>()) {
        app.add_plugins(FloatingLabelsPlugin{});
    }
    // NOTE: after the talk chain (the hovered NPC is this frame's) and after the world
    // camera has moved, so a plate never lags its NPC by a frame.
    app.configure_sets(Update, sets(NpcPlateSet::Place)
                                   .after(NpcTalkSet::Chain)
                                   .after(CameraPlaced{})
                                   .run_if(in_state(AppState::Town)));
    app.add_systems(Update, chain(spawn_npc_plates, show_news_marks, place_npc_plates)
                                .in_set(NpcPlateSet::Place));
}

}  // namespace npcs

PlateFactors plate_factors(float distance, bool is_battlemaster) noexcept {
    if (is_battlemaster) {
        return {};
    }
    return {1.0f - 0.4f * std::clamp((distance - 24.0f) / 14.0f, 0.0f, 1.0f),
            1.0f - 0.3f * std::clamp((distance - 8.0f) / 22.0f, 0.0f, 1.0f)};
}

int npc_plate_depth(float distance) noexcept { return label_rank(distance); }

float fade_ink(InkSlot& slot, bool has_ink, float current, float alpha) noexcept {
    const float base = has_ink && slot.present != 0 &&
                               std::abs(current - slot.applied) <= alpha_tolerance
                           ? slot.base
                           : current;
    slot = InkSlot{1, base, alpha * base};
    return alpha * base;
}

namespace {

/// Builds the plate tree of every new NPC but the townsfolk, in the plates' layer.
void spawn_npc_plates(Query<Entity, const TownNpc&, Added<TownNpc>> added,
                      Query<Entity, With<NpcPlateLayer>> layers, Commands cmds) {
    std::optional<Entity> layer;
    if (auto found = layers.get_single()) {
        layer = *found;
    }
    for (auto [entity, town_npc] : added) {
        const content::scenery::Npc& npc = town_npc.npc;
        if (npc.role == NpcRole::Townsfolk) {
            continue;
        }
        // NOTE: a root node would be laid out across the whole window; inside a full-window
        // layer a plate takes its content's size.
        if (!layer) {
            layer = cmds.spawn(full_size_node(), ui::Pickable::ignore(), NpcPlateLayer{},
                               Name{"npc plates"}, DespawnOnExit<AppState>{AppState::Town})
                        .id();
        }
        ui::Node root_node;
        root_node.position_type = ui::PositionType::Absolute;
        root_node.left = ui::px(0);
        root_node.top = ui::px(0);
        root_node.padding = ui::UiRect{ui::px(14), ui::px(14), ui::px(7), ui::px(7)};
        root_node.flex_direction = ui::FlexDirection::Column;
        root_node.align_items = ui::AlignItems::Center;
        const Entity root =
            cmds.spawn(root_node, NpcPlate{entity, 1.0f},
                       ui::UiTransform{ui::Val2{ui::px(off_screen.x), ui::px(off_screen.y)},
                                       glm::vec2(1.0f), 0.0f},
                       ui::GlobalZIndex{-1}, Visibility{}, ui::Pickable::ignore(),
                       FloatingLabel{std::nullopt, -1, 0.0f, true},
                       Name{fmt::format("plate of {}", npc.name)})
                .set_parent(*layer)
                .id();
        const auto spawn_text = [&](std::string text, float size, ui::Color color) {
            return cmds
                .spawn(ui::Text{std::move(text)},
                       ui::TextFont{{}, size, ui::FontWeight::Normal}, ui::TextColor{color},
                       text_shadow(), ui::Pickable::ignore())
                .set_parent(root);
        };
        if (npc.role == NpcRole::PatchNotes) {
            ui::Node hidden;
            hidden.display = ui::Display::None;
            spawn_text("!", 26.0f, look::gold).insert(hidden, NewsMark{});
        }
        spawn_text(npc.name, npc.role == NpcRole::Battlemaster ? 17.0f : 15.0f, look::gold)
            .insert(NpcName{});
        if (!trim_white_space(npc.title).empty()) {
            spawn_text(fmt::format("<{}>", npc.title), 12.0f, look::parchment);
        }
        cmds.entity(root).insert(Backdrop{22.0f});
    }
}

/// Shows every news mark while the news is unread.
void show_news_marks(OptRes<NewsUnread> unread, Query<ui::Node&, With<NewsMark>> marks) {
    const ui::Display display =
        unread && unread->is_unread ? ui::Display::Flex : ui::Display::None;
    for (Mut<ui::Node> mark : marks) {
        if (mark.get().display != display) {
            mark->display = display;
        }
    }
}

/// Places, scales, stacks and fades every plate for this frame's camera.
void place_npc_plates(Res<Time> time, NpcScreen framing, Res<Talking> talking,
                      NonSend<online::NetState> net, NpcPlateWidgets widgets, Commands cmds) {
    auto world_camera = framing.cameras.get_single();
    if (!world_camera) {
        return;
    }
    auto [camera_entity, camera] = *world_camera;
    const std::optional<glm::mat4> placement =
        fresh_world_matrix(camera_entity, framing.transforms);
    if (!placement) {
        return;
    }
    const std::optional<ScreenCamera> screen =
        screen_camera(camera, *placement, as_pointer(framing.surface), as_pointer(framing.stores));
    const glm::vec3 eye((*placement)[3]);
    const float ui_scale = framing.scale ? framing.scale->value : 1.0f;
    const float k = 1.0f - std::exp(-time->delta_secs() / fade_time);
    const session::GameSession* session = online::live_session(net.get());
    const net::Clock::time_point now = clock_now(net.get());

    std::vector<Entity> stack;
    for (auto [plate_entity, plate, computed, visibility, depth, moved, label] : widgets.plates) {
        const Entity npc_entity = plate.get().npc;
        Maybe<const TownNpc&> found = widgets.npcs.get(npc_entity);
        std::optional<glm::vec2> point;
        PlateFactors factors{0.0f, 1.0f};
        if (found) {
            const TownNpc& npc = *found;
            const glm::vec3 anchor(npc.point.x,
                                   npc.elevation + npc.npc.plate_height.value_or(
                                                       default_plate_height),
                                   -npc.point.y);
            const float d = glm::distance(eye, anchor);
            depth.set_if_neq(ui::GlobalZIndex{npc_plate_depth(d)});
            if (label.get().rank != npc_plate_depth(d)) {
                label->rank = npc_plate_depth(d);
            }
            const std::optional<glm::vec2> projected =
                screen ? screen->project(anchor) : std::nullopt;
            if (projected) {
                point = *projected / ui_scale;
            }
            factors = plate_factors(d, npc.npc.role == NpcRole::Battlemaster);
        }
        const bool is_hovered = talking->hovered == npc_entity;
        const bool is_forced = is_hovered || talking->talking_to == npc_entity;
        float target = 1.0f;
        if (!is_forced && found && session != nullptr) {
            target = is_npc_in_sight(*session, now, *found) ? 1.0f : 0.0f;
        }
        if (is_forced) {
            target = 1.0f;
        }
        plate->shown += (target - plate.get().shown) * k;
        const float alpha = is_forced ? 1.0f : plate.get().shown * factors.alpha;
        const bool is_hidden = !is_forced && alpha <= 0.01f;
        visibility.set_if_neq(label_visibility(label.get(), !is_hidden));
        if (moved.get().scale != glm::vec2(factors.scale)) {
            moved->scale = glm::vec2(factors.scale);
        }
        // NOTE: where it meets another label or a kept-clear box, the labels' settling after
        // the layout moves or hides it (`client/play/shared/floating_labels.hpp`).
        stand_label(label, is_hidden ? std::nullopt : point, point.value_or(off_screen), computed,
                    moved);

        stack.assign(1, plate_entity);
        while (!stack.empty()) {
            const Entity at = stack.back();
            stack.pop_back();
            auto node = widgets.nodes.get(at);
            if (!node) {
                continue;
            }
            auto& [entity, ink, fill, text, shadow, image, border, is_name, children] = *node;
            if (is_name && text) {
                const glm::vec3 rgb(is_hovered ? look::light_gold : look::gold);
                if (glm::vec3(text.get().color) != rgb) {
                    text->color = ui::Color(rgb, text.get().color.a);
                }
            }
            if (!is_hidden) {
                fade_node(*node, alpha, cmds);
            }
            if (children != nullptr) {
                stack.insert(stack.end(), children->begin(), children->end());
            }
        }
    }
}

bool is_npc_in_sight(const session::GameSession& session, net::Clock::time_point now,
                     const TownNpc& npc) {
    const protocol::Snapshot* newest = session::newest_snapshot(session);
    if (newest == nullptr) {
        return true;
    }
    const auto local = session::local_unit_state(session, now);
    if (!local) {
        return true;
    }
    const bool gates_open =
        protocol::gates_open_at(protocol::gates_of(newest->phase), newest->tick);
    const sim::Vec2 player = local->first.position;
    const sim::Vec2 p{npc.point.x, npc.point.y};
    const float dx = player.x - p.x;
    const float dy = player.y - p.y;
    const float length = std::hypot(dx, dy);
    sim::Vec2 start = p;
    // NOTE: an NPC placed inside a prop looks out from the first clear spot towards the
    // player, so its plate does not vanish only because its own spot is blocked.
    if (std::isfinite(length) && length > 0.0f &&
        !sim::position_is_clear(session.shapes, p, start_radius, 0.0f, 0.0f, gates_open)) {
        const sim::Vec2 u{dx / length, dy / length};
        const float reach = std::min(length, start_reach);
        for (float step = start_step; step <= reach; step += start_step) {
            const sim::Vec2 candidate{p.x + u.x * step, p.y + u.y * step};
            if (sim::position_is_clear(session.shapes, candidate, start_radius, 0.0f, 0.0f,
                                       gates_open)) {
                start = candidate;
                break;
            }
        }
    }
    return sim::line_of_sight_clear(
        session.shapes, sim::Vec3{player.x, player.y, local->first.height + eye_height},
        sim::Vec3{start.x, start.y, npc.elevation + eye_height}, gates_open);
}

template <class Node>
void fade_node(Node& node, float alpha, Commands& cmds) {
    auto& [entity, ink, fill, text, shadow, image, border, is_name, children] = node;
    const bool has_ink = static_cast<bool>(ink);
    Ink next = has_ink ? ink.get() : Ink{};
    fade_color(fill, next.background, has_ink, alpha);
    fade_color(text, next.text, has_ink, alpha);
    fade_color(shadow, next.shadow, has_ink, alpha);
    fade_color(image, next.image, has_ink, alpha);
    if (border) {
        const float current = border.get().top.a;
        const float faded = fade_ink(next.border, has_ink, current, alpha);
        if (std::abs(faded - current) > alpha_tolerance) {
            ui::BorderColor& sides = *border;
            sides.left.a = faded;
            sides.right.a = faded;
            sides.top.a = faded;
            sides.bottom.a = faded;
        }
    }
    if (!has_ink) {
        cmds.entity(entity).insert(next);
    } else if (ink.get() != next) {
        *ink = next;
    }
}

template <class Colored>
void fade_color(Mut<Colored>& colored, InkSlot& slot, bool has_ink, float alpha) {
    if (!colored) {
        return;
    }
    const float current = colored.get().color.a;
    const float faded = fade_ink(slot, has_ink, current, alpha);
    if (std::abs(faded - current) > alpha_tolerance) {
        colored->color.a = faded;
    }
}

ui::TextShadow text_shadow() { return ui::TextShadow{look::shadow, glm::vec2(1.0f, 1.0f)}; }

}  // namespace

}  // namespace vornhall::play
