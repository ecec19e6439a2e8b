// The curtain's tree: raised on entering the world, the arena's name, the status line (the
// lost connection's, and leaving the town's curtain over it), the warm-up bar, and the lift's
// end.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "engine/ecs/hierarchy.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/text.hpp"

#include "client/play/shared/bar_gloss.hpp"
#include "client/play/warm_up/warm_up_internal.hpp"
#include "client/toolkit/screen_halves.hpp"
#include "client/toolkit/skin.hpp"

namespace vornhall::play::warm_up {

using namespace vornhall::ecs;

namespace {

/// A shadowed text of `size` px in `color`, ignored by the pointer.
[[nodiscard]] auto curtain_text(std::string_view value, float size, ui::Color color) {
    return std::tuple{ui::Text{std::string(value)}, ui::TextFont{.font_size = size},
                      ui::TextColor{color}, interface_shadow(), ui::Pickable::ignore()};
}

/// The status line of a curtain raised over `state`.
[[nodiscard]] std::string_view entry_status(AppState state) {
    return state == AppState::Town ? town_status : arena_status;
}

template <class Tuple, class... Cs>
Entity spawn_text_child(Commands& cmds, Entity parent, Tuple text, Cs&&... more) {
    EntityCommands spawned = std::apply(
        [&](auto&&... parts) { return cmds.spawn(std::move(parts)...); }, std::move(text));
    spawned.insert(std::forward<Cs>(more)...);
    return spawned.set_parent(parent).id();
}

}  // namespace

// --- Bar ---

std::string bar_percent_text(float fraction) {
    const float clamped = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
    return fmt::format("{}%", static_cast<unsigned>(std::floor(clamped * 100.0f)));
}

float raised_fraction(float fraction, std::size_t shown, std::size_t pieces) noexcept {
    const float share =
        pieces == 0 ? 0.0f
                    : std::min(static_cast<float>(shown) / static_cast<float>(pieces), 1.0f);
    return std::isnan(fraction) ? share : std::max(fraction, share);
}

namespace detail {

void raise_curtain(Res<RealTime> time, Res<State<AppState>> state, ResMut<TipTurn> turn,
                   Commands cmds) {
    const std::size_t tip = turn.get().next % tip_count;
    turn->next = (tip + 1) % tip_count;
    const float now = static_cast<float>(time->elapsed_secs());
    const std::string_view status = entry_status(state->get());

    ui::Node root_node;
    root_node.position_type = ui::PositionType::Absolute;
    root_node.width = ui::percent(100);
    root_node.height = ui::percent(100);
    root_node.flex_direction = ui::FlexDirection::Column;
    root_node.align_items = ui::AlignItems::Center;
    Appear appear = Appear::fade(0.0f, lift_seconds);
    appear.progress = 0.0f;
    appear.shown = true;
    const Entity root =
        cmds.spawn(Name{"curtain"},
                   Curtain{.teams_at = std::nullopt, .started = now, .units_at = now,
                           .scenery_at = now, .compiling_at = now, .warm_up_at = now},
                   DespawnOnExit<InWorld>{InWorld{}}, root_node,
                   ui::BackgroundColor{curtain_look::background}, ui::GlobalZIndex{1000},
                   transform::Visibility{transform::Visibility::Mode::Inherited}, appear,
                   ui::Pickable::ignore())
            .id();
    cmds.entity(root).observe(leave_lost_curtain);

    const Entity upper = detail::spawn_curtain_child(cmds, root, screen_half_node(true));
    (void)spawn_text_child(cmds, upper, curtain_text("", 22.0f, curtain_look::gold),
                           CurtainZizor{});
    ui::Node row;
    row.align_items = ui::AlignItems::Center;
    row.column_gap = ui::px(28);
    (void)detail::spawn_curtain_child(cmds, upper, row, CurtainTeams{});

    (void)spawn_text_child(cmds, root, curtain_text(status, 17.0f, curtain_look::status),
                           ui::TextLayout{ui::Justify::Center, ui::LineBreak::WordBoundary},
                           CurtainLine{});

    const Entity lower = detail::spawn_curtain_child(cmds, root, screen_half_node(false));
    ui::Node bar_node;
    bar_node.display = ui::Display::None;
    bar_node.flex_direction = ui::FlexDirection::Column;
    bar_node.align_items = ui::AlignItems::Center;
    bar_node.row_gap = ui::px(6);
    const Entity bar = detail::spawn_curtain_child(cmds, lower, bar_node, CurtainBar{});
    ui::Node track_node;
    track_node.width = ui::px(280);
    track_node.height = ui::px(12);
    track_node.border = ui::UiRect::all(ui::px(1));
    const Entity track = detail::spawn_curtain_child(cmds, bar, track_node,
                                                     ui::BorderColor::all(curtain_look::bronze),
                                                     ui::BackgroundColor{curtain_look::track});
    ui::Node fill_node;
    fill_node.width = ui::percent(0);
    fill_node.height = ui::percent(100);
    const Entity fill = detail::spawn_curtain_child(
        cmds, track, fill_node, ui::BackgroundColor{curtain_look::fill}, CurtainFill{});
    (void)spawn_full_node(ChildSpawner{fill, cmds});
    (void)spawn_text_child(cmds, bar, curtain_text("", 11.0f, curtain_look::muted),
                           CurtainPercent{});

    ui::Node tip_node;
    tip_node.position_type = ui::PositionType::Absolute;
    tip_node.left = ui::px(16);
    tip_node.right = ui::px(16);
    tip_node.bottom = ui::px(56);
    tip_node.display = ui::Display::None;
    (void)spawn_text_child(cmds, root, curtain_text("", 13.0f, curtain_look::muted), tip_node,
                           ui::TextLayout{ui::Justify::Center, ui::LineBreak::WordBoundary},
                           CurtainTip{.first = tip, .since = now});
}

void show_curtain_zizor(OptRes<State<AppState>> state, Res<MatchMap> map, Res<Content> content,
                        Query<ui::Text&, With<CurtainZizor>> names) {
    if (!state) {
        return;
    }
    std::string_view name;
    const content::Pack* pack = content->pack.get();
    if (state->get() == AppState::Match && map->index != MatchMap::none && pack != nullptr &&
        map->index < pack->maps.size()) {
        name = pack->maps[map->index].name;
    }
    for (Mut<ui::Text> text : names) {
        if (text.get().value != name) {
            text->value = std::string(name);
        }
    }
}

void show_curtain_line(Res<online::NetState> net, OptRes<State<AppState>> state,
                       Query<ui::Text&, With<CurtainLine>> lines) {
    if (!state) {
        return;
    }
    // NOTE: the status line names the entry only while the connection holds. Once it is lost
    // the curtain may stand until the time-out, with nothing in view to say why; it then says
    // what the town's HUD and the between screen say of the loss, and over the town Escape
    // leaves the curtain for the between screen (`offer_curtain_leave`, `leave_lost_curtain`),
    // which goes on reconnecting. Escape does nothing else while a curtain stands
    // (`take_escape_under_curtain`).
    const std::optional<std::string_view> lost = online::lost_connection_text(net->status);
    const std::string_view line = lost ? *lost : entry_status(state->get());
    for (Mut<ui::Text> text : lines) {
        if (text.get().value != line) {
            text->value = std::string(line);
        }
    }
}

void offer_curtain_leave(Res<online::NetState> net, OptRes<State<AppState>> state,
                         Query<Entity, Has<Dismissable>, With<Curtain>> curtains, Commands cmds) {
    // NOTE: only the town's: leaving a match's curtain would leave the match.
    const bool is_leavable = state && state->get() == AppState::Town &&
                             online::lost_connection_text(net->status).has_value();
    for (auto [entity, is_dismissable] : curtains) {
        if (is_dismissable == is_leavable) {
            continue;
        }
        if (is_leavable) {
            cmds.entity(entity).insert(Dismissable{});
        } else {
            cmds.entity(entity).remove<Dismissable>();
        }
    }
}

void leave_lost_curtain(Trigger<Dismiss>, Res<online::NetState> net, Res<State<AppState>> state,
                        ResMut<NextState<AppState>> next) {
    if (state->get() != AppState::Town || !online::lost_connection_text(net->status)) {
        return;
    }
    next->set(AppState::Lobby);
}

void take_escape_under_curtain(ResMut<input::InputState> input,
                               Query<Entity, Has<Dismissable>, With<Curtain>> curtains,
                               Commands cmds) {
    // NOTE: read through `get()` first, so that a frame without Escape marks nothing changed.
    if (curtains.is_empty() || !input.get().keys.just_pressed(input::KeyCode::Escape)) {
        return;
    }
    // NOTE: the curtain covers the whole world and its interface; an Escape that went on
    // beneath it would open a game menu, close a window or a target nobody sees, shown
    // only when the curtain lifts. The input ends a frame at each first press of Escape, so a
    // frame holds one.
    consume_key_press(*input, input::KeyCode::Escape, input::NamedKey::Escape);
    for (auto [curtain, is_dismissable] : curtains) {
        if (is_dismissable) {
            cmds.trigger_target(Dismiss{}, curtain);
        }
    }
}

void fill_curtain_bar(OptRes<State<AppState>> state, Res<WarmUp> warm_up,
                      Query<const Piece&> pieces,
                      Query<CurtainBar&, ui::Node&, Without<CurtainFill>> bars,
                      Query<ui::Node&, With<CurtainFill>, Without<CurtainBar>> fills,
                      Query<ui::Text&, With<CurtainPercent>> percents) {
    if (!state) {
        return;
    }
    const bool show = state->get() == AppState::Town && !warm_up->warmed;
    std::size_t count = 0;
    std::size_t shown = 0;
    if (show) {
        for (const Piece& piece : pieces) {
            ++count;
            shown += piece.shown ? 1 : 0;
        }
    }
    for (auto [bar, node] : bars) {
        const ui::Display display = show ? ui::Display::Flex : ui::Display::None;
        if (node.get().display != display) {
            node->display = display;
        }
        if (!show) {
            continue;
        }
        const float f = raised_fraction(bar.get().fraction, shown, count);
        if (!(std::abs(f - bar.get().fraction) <= std::numeric_limits<float>::epsilon())) {
            bar->fraction = f;
        }
        const ui::Val width = ui::percent(f * 100.0f);
        for (Mut<ui::Node> fill : fills) {
            if (fill.get().width != width) {
                fill->width = width;
            }
        }
        const std::string percent = bar_percent_text(f);
        for (Mut<ui::Text> text : percents) {
            if (text.get().value != percent) {
                text->value = percent;
            }
        }
    }
}

void lift_curtain(
    Query<Entity, const Appear&, Ref<Lifting>, const transform::Visibility&> lifting,
    Hierarchy hierarchy,
    Query<transform::Visibility*, Or<With<ui::BackgroundGradient>, With<CurtainTip>>> gone_at_once,
    Commands cmds) {
    constexpr transform::Visibility hidden{transform::Visibility::Mode::Hidden};
    for (auto [entity, appear, marker, visibility] : lifting) {
        if (marker.is_added()) {
            // NOTE: gradients take no part in the fade, so they go at once; so does the tip,
            // which stands where the action bar shows through the fading curtain.
            for (const Entity part : hierarchy.descendants(entity)) {
                auto gone = gone_at_once.get(part);
                if (!gone) {
                    continue;
                }
                if (Mut<transform::Visibility>& shown = *gone) {
                    *shown = hidden;
                } else {
                    cmds.entity(part).insert(hidden);
                }
            }
            continue;
        }
        // NOTE: a curtain lifted before the fade saw it shown is hidden at once; the fade
        // keeps a fading curtain visible until it has faded out.
        const bool has_faded = !appear.shown && appear.progress <= 0.0f;
        if (has_faded || visibility.mode == transform::Visibility::Mode::Hidden) {
            cmds.entity(entity).despawn();
        }
    }
}

void rest_world_behind_curtain(Query<Entity, const Curtain&, Without<Lifting>> covering,
                               Query<render::Camera&, With<WorldCamera>> cameras,
                               Res<RealTime> time, Local<CoveredFrames> covered) {
    // NOTE: the curtain is opaque from its first frame until its lift begins, so a world frame
    // drawn behind it shows nothing; on a software renderer it is most of the frame's cost, and
    // the warm-up and the loading behind the curtain are paced by frames. Frames are counted
    // per curtain, so a curtain left up when the world ended does not carry its count over.
    CoveredFrames& count = *covered;
    std::optional<Entity> curtain;
    bool is_ready = false;
    const float now = static_cast<float>(time->elapsed_secs());
    for (auto [found, readings] : covering) {
        curtain = found;
        // NOTE: `lift_when_ready` writes now into a reading while it is pending.
        is_ready = readings.units_at < now && readings.scenery_at < now;
    }
    const bool is_same = curtain && curtain == count.curtain;
    count.frames = is_same ? count.frames + 1 : (curtain ? 1 : 0);
    const bool turned_ready = is_ready && !(is_same && count.was_ready);
    count.curtain = curtain;
    count.was_ready = is_ready;
    // NOTE: once drawn ready, the world asks for nothing new until the lift; drawn again, it
    // would only slow the frames of the town's warm-up.
    const bool is_drawn = count.frames <= world_frames_first || turned_ready ||
                          (!is_ready && count.frames % world_frame_interval == 0);
    for (auto camera : cameras) {
        if (camera->is_active != is_drawn) {
            camera->is_active = is_drawn;
        }
    }
}

}  // namespace detail

}  // namespace vornhall::play::warm_up
