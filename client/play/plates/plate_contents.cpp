/*
 * Fills the nameplates from the session: names, titles, borders, portraits, bars, the overlays on
 * the health bar and the cast bars' units. Each system fetches the session, leaves the plates
 * alone if there is none, builds a `FrameView` and looks each widget's unit up in it. `plate_side`
 * sorts units into friendly, hostile and unknown, and the name colours, health colours and cast
 * links follow from it. Values written here are compared with the old ones first, so that an
 * unchanged plate does not count as changed.
 */
#include <algorithm>
#include <array>
#include <string>

#include <fmt/format.h>

#include "client/online/net_state.hpp"
#include "client/play/frames/frame_bars.hpp"
#include "client/play/plates/plates_internal.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
using transform::Visibility;

namespace {

void write_width(Mut<ui::Node>& node, float percent);
void write_color(Mut<ui::BackgroundColor>& background, ui::Color color);
ui::Color name_color(const FrameView& view, std::uint16_t unit, PlateSide side);
ui::Color health_color(const FrameView& view, PlateSide side);

}  // namespace

// Out of the world, or for a unit without a roster entry, the side is unknown. With no unit of
// one's own, team 0 is friendly and every other team hostile; otherwise the teams are compared, so
// with an own unit in team 1 a unit of team 0 is hostile. One's own unit comes out as friendly.
PlateSide plate_side(const FrameView& view, std::uint16_t unit) noexcept {
    if (!view.in_world) {
        return PlateSide::Unknown;
    }
    const protocol::RosterEntry* entry = view.entry(unit);
    if (entry == nullptr) {
        return PlateSide::Unknown;
    }
    if (!view.own) {
        return entry->team == 0 ? PlateSide::Friendly : PlateSide::Hostile;
    }
    const protocol::RosterEntry* mine = view.entry(*view.own);
    if (mine == nullptr) {
        return PlateSide::Unknown;
    }
    return mine->team == entry->team ? PlateSide::Friendly : PlateSide::Hostile;
}

void update_plate_contents(NonSend<online::NetState> net, PlateArt art, Res<Target> target,
                           PlateWidgets widgets) {
    const session::GameSession* session = session_of(*net);
    if (session == nullptr || session->match.snapshots.empty()) {
        return;
    }
    const FrameView view = frame_view(session, target->unit, std::nullopt);
    // Without a pack the portraits get no new picture and the resource bars stand at 0; the rest
    // does not need it.
    const content::Pack* pack =
        art.content && art.content->pack ? art.content->pack.get() : nullptr;
    // NOTE: the warned ids and the image cache are memos nobody watches.
    UnknownContent* warned = &art.unknown.bypass_change_detection();
    Icons& cache = art.icons.bypass_change_detection();

    for (auto [name, text, color] : widgets.names) {
        const protocol::RosterEntry* entry = view.entry(name.unit);
        // A unit missing from the roster still gets a name, such as "Unit 7".
        std::string wanted = entry != nullptr ? entry->name : fmt::format("Unit {}", name.unit);
        if (text.get().value != wanted) {
            text->value = std::move(wanted);
        }
        color.set_if_neq(ui::TextColor{name_color(view, name.unit, plate_side(view, name.unit))});
    }
    for (auto [title, span, color] : widgets.titles) {
        const protocol::RosterEntry* entry = view.entry(title.unit);
        if (entry == nullptr || !entry->title) {
            if (!span.get().value.empty()) {
                span->value.clear();
            }
            continue;
        }
        std::string wanted = fmt::format(" {}", fmt::format("<{}>", entry->title->text));
        if (span.get().value != wanted) {
            span->value = std::move(wanted);
        }
        const std::array<std::uint8_t, 3>& rgb = entry->title->color;
        color.set_if_neq(ui::TextColor{ui::srgba(rgb[0] / 255.0f, rgb[1] / 255.0f,
                                                 rgb[2] / 255.0f)});
    }
    for (auto [body, border, pickable] : widgets.bodies) {
        const bool is_target = view.target && *view.target == body.unit;
        border.set_if_neq(
            ui::BorderColor::all(is_target ? plate_colors::target_border : plate_colors::border));
        const bool is_own = view.own && *view.own == body.unit;
        // The default is written back too, so a plate takes the pointer again once its unit is no
        // longer one's own.
        pickable.set_if_neq(is_own ? ui::Pickable::ignore() : ui::Pickable{});
    }
    for (auto [portrait, image] : widgets.portraits) {
        const protocol::RosterEntry* entry = view.entry(portrait.unit);
        if (entry != nullptr && entry->class_id && pack != nullptr && art.visuals &&
            checked_class(*pack, *entry->class_id, warned) != nullptr) {
            const ImageAnswer answer = class_portrait_image(
                cache, as_pointer(art.source), *art.visuals, *entry->class_id, sharp_of(art.sharp));
            // Until the new picture is ready the portrait keeps the one it has.
            if (answer.state == ArtState::Ready &&
                !shows_image(art.sharp ? &art.sharp.get() : nullptr, image.get().image,
                             answer.image)) {
                image->image = answer.image;
            }
        }
        // The tint does not depend on the picture: a unit with no health left and one absent from
        // the view both get the dead tint.
        const protocol::UnitState* unit = view.unit(portrait.unit);
        const ui::Color tint =
            unit != nullptr && unit->health > 0 ? ui::white : plate_colors::dead_tint;
        if (image.get().color != tint) {
            image->color = tint;
        }
    }
    for (auto [health, node, background] : widgets.healths) {
        // An absent unit leaves the width as it was, but the colour is still written. A maximum of
        // 0 counts as 1, so there is no division by zero: 450 of 600 gives 75 %, 0 of 0 gives 0 %.
        if (const protocol::UnitState* unit = view.unit(health.unit)) {
            write_width(node, static_cast<float>(unit->health) /
                                  static_cast<float>(std::max<std::uint16_t>(unit->max_health, 1)) *
                                  100.0f);
        }
        write_color(background, health_color(view, plate_side(view, health.unit)));
    }
    for (auto [resource, node, background] : widgets.resources) {
        const protocol::UnitState* unit = view.unit(resource.unit);
        if (unit == nullptr) {
            continue;
        }
        std::optional<ShownPool> pool;
        if (pack != nullptr) {
            pool = unit_resource_pool(*pack, roster_class_word(view.entry(resource.unit)), *unit,
                                      warned);
        }
        // Having no pool, for want of a pack or of an answer for this unit, empties the bar. The
        // clamp keeps the width within 0 to 100 %: 30 of 120 gives 25 %, 130 of 120 gives 100 %.
        float width = 0.0f;
        if (pool) {
            width = std::clamp(pool->current / std::max(pool->max, 1.0f), 0.0f, 1.0f) * 100.0f;
        }
        write_width(node, width);
        write_color(background, resource_color(pool ? std::optional(pool->kind) : std::nullopt));
    }
}

void update_plate_doomed(NonSend<online::NetState> net, OptRes<Content> content,
                         ResMut<UnknownContent> unknown,
                         Query<const PlateHealth&, const Children&> healths,
                         Query<ui::Node&, With<Doomed>> overlays) {
    const session::GameSession* session = session_of(*net);
    if (session == nullptr || session->match.snapshots.empty()) {
        return;
    }
    const FrameView view = frame_view(session, std::nullopt, std::nullopt);
    const content::Pack* pack = content && content->pack ? content->pack.get() : nullptr;
    for (auto [health, children] : healths) {
        const protocol::UnitState* unit = view.unit(health.unit);
        // Unlike the health width, this falls to 0 when the unit or the pack is missing, so no old
        // overlay stays. `view.newest` is read only once a unit was found in the view.
        const float share = unit != nullptr && pack != nullptr
                                ? doomed_fraction(*pack, *unit, view.newest->tick,
                                                  &unknown.bypass_change_detection())
                                : 0.0f;
        for (Entity child : children) {
            if (auto node = overlays.get(child)) {
                write_width(*node, share * 100.0f);
            }
        }
    }
}

void update_plate_shields(NonSend<online::NetState> net,
                          Query<const PlateHealth&, const Parent&> healths,
                          Query<const Children&> parents,
                          Query<ui::Node&, With<Shielded>> overlays) {
    const session::GameSession* session = session_of(*net);
    if (session == nullptr || session->match.snapshots.empty()) {
        return;
    }
    const FrameView view = frame_view(session, std::nullopt, std::nullopt);
    for (auto [health, parent] : healths) {
        // The search starts at the health bar's parent, whereas the doomed overlays are children
        // of the bar itself.
        write_shield_overlays(parent.entity, unit_shield_span(view.unit(health.unit)), parents,
                              overlays);
    }
}

void link_plate_casts(NonSend<online::NetState> net,
                      Query<Visibility&, With<PlateCast>> rows,
                      Query<const PlateCastFill&, CastOf&> bars) {
    const session::GameSession* session = session_of(*net);
    // Snapshots are not required here, unlike in the other systems: with a view outside the world
    // the last loop still runs and unlinks every bar.
    if (session == nullptr) {
        return;
    }
    for (Mut<Visibility> row : rows) {
        row.set_if_neq(Visibility{Visibility::Mode::Inherited});
    }
    const FrameView view = frame_view(session, std::nullopt, std::nullopt);
    for (auto [bar, cast] : bars) {
        // With a unit of one's own only hostile units are linked, so friendly and unknown ones
        // lose their link; without one, every unit in the world is linked.
        const bool is_linked =
            view.in_world &&
            (!view.own || plate_side(view, bar.unit) == PlateSide::Hostile);
        cast.set_if_neq(CastOf{is_linked ? std::optional(bar.unit) : std::nullopt, false});
    }
}

namespace {

void write_width(Mut<ui::Node>& node, float percent) {
    const ui::Val width = ui::percent(percent);
    if (node.get().width != width) {
        node->width = width;
    }
}

void write_color(Mut<ui::BackgroundColor>& background, ui::Color color) {
    background.set_if_neq(ui::BackgroundColor{color});
}

ui::Color name_color(const FrameView& view, std::uint16_t unit, PlateSide side) {
    const bool is_own = view.own && *view.own == unit;
    // One's own unit is tested apart from the side, because `plate_side` calls it friendly and it
    // would get the friendly colour.
    if (!view.in_world || is_own || side == PlateSide::Unknown) {
        return ui::white;
    }
    return side == PlateSide::Friendly ? plate_colors::friendly_name : plate_colors::hostile_name;
}

ui::Color health_color(const FrameView& view, PlateSide side) {
    if (side == PlateSide::Hostile) {
        return frame_colors::health_red;
    }
    // Blue against red tells the teams apart for a viewer with no unit; with one, friendly bars
    // are green, and so are unknown ones.
    if (side == PlateSide::Friendly && view.in_world && !view.own) {
        return frame_colors::health_blue;
    }
    return frame_colors::health_green;
}

}  // namespace
}  // namespace vornhall::play
