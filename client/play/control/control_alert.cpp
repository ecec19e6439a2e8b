// The loss-of-control alert band: its tree, spawned hidden on entering the world, and the
// system that fills it from the local unit's control effect or school lockouts each frame.

#include <cmath>
#include <numbers>
#include <string>

#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/control/control_internal.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/shared.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "session/receive.hpp"

namespace vornhall::play::detail {

using namespace vornhall::ecs;
using Mode = transform::Visibility::Mode;

namespace {

/// Where the alert's icons come from: the visuals and the icon store.
struct AlertArt : ParamGroup {
    Res<content::visuals::Visuals> visuals;
    ResMut<Icons> icons;
    // Both this and `sharp` may be absent; they are handed on as pointers that can be null.
    OptRes<IconSource> source;
    OptRes<SharpImages> sharp;
    ResMut<UnknownAuras> unknown;
};

/// The alert's parts: band, icon, title, detail and fill.
struct AlertWidgets : ParamGroup {
    Query<transform::Visibility&, const Appear*, With<Alert>> bands;
    Query<ui::Node&, ui::ImageNode&, With<AlertIcon>> icon_nodes;
    // `titles` and `details` both write `ui::Text`, as `icon_nodes` and `fills` both write
    // `ui::Node`. The markers sit on separate entities, which keeps the queries from overlapping.
    Query<ui::Text&, ui::TextColor&, With<AlertTitle>> titles;
    Query<ui::Text&, With<AlertDetail>> details;
    Query<ui::Node&, ui::BackgroundColor&, With<AlertFill>> fills;
};

void spawn_control_alert(Commands cmds);
void show_control_alert(NonSend<online::NetState> net, Res<Content> content, AlertArt art,
                        Res<Lockouts> lockouts, AlertWidgets widgets);

constexpr ui::Color shadow_black = ui::srgba(0.0f, 0.0f, 0.0f, 0.9f);
constexpr glm::vec2 shadow_offset{1.0f, 1.0f};

/// The band grows from this scale as it fades in.
constexpr float band_grows_from = 1.15f;
constexpr float band_fade_in = 0.12f;
constexpr float band_fade_out = 0.2f;

ui::Gradient across(ui::Color color, std::initializer_list<std::pair<float, float>> stops);
// Exact comparison is enough, since the colours shown are copies of the `control_look` constants
// and not computed values.
bool same_rgb(ui::Color a, ui::Color b);
std::optional<render::Handle<render::Image>> icon_of(const AlertChoice& alert, Icons& icons,
                                                     const IconSource* source,
                                                     const content::visuals::Visuals& visuals);

}  // namespace

// The tree is built once per world, and the update only fills it. It runs after the lockouts are
// recorded, so an interrupt reported this frame already has its icon and full length.
void add_alert_systems(App& app) {
    app.add_systems(OnEnter{InWorld{}}, spawn_control_alert)
        .add_systems(
            Update,
            system(show_control_alert).in_set(PlaySet::Present).after(ControlSystems::Lockouts));
}

namespace {

// Every node below the layer is made here and ignores the pointer, so the band never takes a click
// meant for what lies under it.
Entity child_of(Commands& cmds, Entity parent, ui::Node node) {
    return cmds.spawn(std::move(node), ui::Pickable::ignore()).set_parent(parent).id();
}

void spawn_control_alert(Commands cmds) {
    // NOTE: the UI layer stretches a root over the whole surface, so the holder hangs in a
    // clear full-screen layer of its own.
    ui::Node layer_node;
    layer_node.position_type = ui::PositionType::Absolute;
    layer_node.left = ui::px(0);
    layer_node.top = ui::px(0);
    // Only the layer carries `DespawnOnExit`; everything else hangs below it and goes with it when
    // the world is left.
    const Entity layer =
        cmds.spawn(layer_node, ui::Pickable::ignore(), DespawnOnExit<InWorld>{InWorld{}}).id();

    // Spans the full width only to centre the band, which has a fixed width, at 27 percent of the
    // height.
    ui::Node holder_node;
    holder_node.position_type = ui::PositionType::Absolute;
    holder_node.left = ui::px(0);
    holder_node.top = ui::percent(27);
    holder_node.width = ui::percent(100);
    holder_node.justify_content = ui::JustifyContent::Center;
    const Entity holder = child_of(cmds, layer, holder_node);

    ui::Node band_node;
    band_node.width = ui::px(420);
    band_node.padding = ui::UiRect{ui::px(24), ui::px(24), ui::px(8), ui::px(8)};
    band_node.column_gap = ui::px(12);
    band_node.align_items = ui::AlignItems::Center;
    const Entity band = child_of(cmds, holder, band_node);
    const ui::Color dark = ui::srgba(0.05f, 0.0f, 0.0f, 1.0f);
    // The dark backing fades out at both ends. Over the band's 420 px it reaches its full 0.82
    // alpha at about 92 px and starts to fall again at about 328 px. The band begins hidden and
    // waits for the first alert.
    cmds.entity(band).insert(
        Alert{},
        ui::BackgroundGradient{
            {across(dark, {{0.0f, 0.0f}, {0.22f, 0.82f}, {0.78f, 0.82f}, {1.0f, 0.0f}})}},
        animated_from_hidden(Appear::scale(band_grows_from, band_fade_in, band_fade_out)),
        transform::Visibility{Mode::Hidden});

    const ui::Color edge = ui::srgba(0.85f, 0.2f, 0.12f, 1.0f);
    // Two hairlines, one along the top and one along the bottom. They are positioned absolutely,
    // so they take no place in the row of icon and text.
    for (const bool is_top : {true, false}) {
        ui::Node line;
        line.position_type = ui::PositionType::Absolute;
        line.left = ui::px(0);
        line.width = ui::percent(100);
        line.height = ui::px(1);
        (is_top ? line.top : line.bottom) = ui::px(0);
        cmds.entity(child_of(cmds, band, line))
            .insert(ui::BackgroundGradient{
                {across(edge, {{0.0f, 0.0f}, {0.3f, 0.9f}, {0.7f, 0.9f}, {1.0f, 0.0f}})}});
    }

    ui::Node icon_node;
    icon_node.width = ui::px(48);
    icon_node.height = ui::px(48);
    // Keeps the icon at its full 48 px when a long title needs more room than the band has.
    icon_node.flex_shrink = 0.0f;
    icon_node.border = ui::UiRect::all(ui::px(1));
    cmds.entity(child_of(cmds, band, icon_node))
        .insert(AlertIcon{}, ui::ImageNode{},
                ui::BorderColor::all(ui::srgba(0.0f, 0.0f, 0.0f, 1.0f)));

    ui::Node column_node;
    column_node.flex_direction = ui::FlexDirection::Column;
    column_node.row_gap = ui::px(2);
    const Entity column = child_of(cmds, band, column_node);
    // The texts start empty because the band is hidden; the first alert fills them before it is
    // seen.
    cmds.entity(child_of(cmds, column, ui::Node{}))
        .insert(AlertTitle{}, ui::Text{""}, ui::TextFont{{}, 24.0f, ui::FontWeight::Normal},
                ui::TextColor{control_look::alert}, ui::TextShadow{shadow_black, shadow_offset});
    cmds.entity(child_of(cmds, column, ui::Node{}))
        .insert(AlertDetail{}, ui::Text{""}, ui::TextFont{{}, 14.0f, ui::FontWeight::Normal},
                ui::TextColor{ui::srgba(1.0f, 1.0f, 1.0f, 1.0f)},
                ui::TextShadow{shadow_black, shadow_offset});

    ui::Node bar_node;
    bar_node.width = ui::px(190);
    bar_node.height = ui::px(4);
    bar_node.margin.top = ui::px(3);
    const Entity bar = child_of(cmds, column, bar_node);
    cmds.entity(bar).insert(ui::BackgroundColor{ui::srgba(0.0f, 0.0f, 0.0f, 0.7f)});
    ui::Node fill_node;
    // The width is a share of the 190 px bar, so the update needs no pixel sizes: 25 percent is
    // 47.5 px.
    fill_node.width = ui::percent(100);
    fill_node.height = ui::percent(100);
    cmds.entity(child_of(cmds, bar, fill_node))
        .insert(AlertFill{}, ui::BackgroundColor{control_look::alert});
}

// Chooses this frame's alert, shows or hides the band accordingly, and then updates the parts.
// Each part is compared before it is written, so an unchanged alert causes no new layout or text
// work.
void show_control_alert(NonSend<online::NetState> net, Res<Content> content, AlertArt art,
                        Res<Lockouts> lockouts, AlertWidgets widgets) {
    std::optional<AlertChoice> alert;
    const std::optional<session::GameSession>& live = net->session;
    // Without a session there is neither a local unit nor a snapshot, so `alert` stays empty and
    // the band is hidden.
    const std::optional<std::uint16_t> local = live ? session::local_unit_id(*live) : std::nullopt;
    const protocol::Snapshot* latest = live ? session::newest_snapshot(*live) : nullptr;
    if (local && content->pack && latest != nullptr) {
        const auto [is_synced, ticks] = session::server_tick_now(*live, clock_now(*net));
        // Done for the whole aura list before choosing, because `choose_alert` passes over an aura
        // the pack does not hold without a word.
        if (const protocol::UnitState* unit = protocol::find_snapshot_unit(*latest, *local)) {
            warn_unknown_auras(*content->pack, unit->auras, art.unknown);
        }
        alert =
            choose_alert(*content->pack, *latest, *local, is_synced ? ticks : 0.0, lockouts.get());
    }
    // Has to come before the early return below, or the band would stay on screen once the control
    // ends.
    for (auto [visibility, appear] : widgets.bands) {
        show_appearing(visibility, appear, alert.has_value());
    }
    // The parts keep their last title, icon and width, so the band fades out with its content and
    // does not go blank first.
    if (!alert) {
        return;
    }
    // NOTE: the image cache is a memo nobody watches; filling it is no change to report.
    const std::optional<render::Handle<render::Image>> icon = icon_of(
        *alert, art.icons.bypass_change_detection(), as_pointer(art.source), art.visuals.get());
    for (auto [node, image] : widgets.icon_nodes) {
        // `None` takes the icon out of the layout, so the text closes up while there is no image
        // or it is still loading. The node returns by itself in the frame the image is ready.
        const ui::Display display = icon ? ui::Display::Flex : ui::Display::None;
        if (node.get().display != display) {
            node->display = display;
        }
        if (icon && !shows_image(as_pointer(art.sharp), image.get().image, *icon)) {
            image->image = *icon;
        }
    }
    for (auto [text, color] : widgets.titles) {
        // The title changes rarely and the detail line only when the formatted time does, so most
        // frames write no text.
        text.set_if_neq(ui::Text{alert->title});
        // NOTE: only the hue is compared: the band's fade owns the alpha while it runs.
        if (!same_rgb(color.get().color, alert->color)) {
            color->color = alert->color;
        }
    }
    for (auto text : widgets.details) {
        text.set_if_neq(ui::Text{alert->detail});
    }
    for (auto [node, background] : widgets.fills) {
        const ui::Val width = ui::percent(alert->fill_percent());
        if (node.get().width != width) {
            node->width = width;
        }
        // Follows the title's rule: the alpha is left out of the comparison because the fade may
        // be changing it.
        if (!same_rgb(background.get().color, alert->color)) {
            background->color = alert->color;
        }
    }
}

/// A left-to-right gradient of `color` with (position, alpha) stops.
ui::Gradient across(ui::Color color, std::initializer_list<std::pair<float, float>> stops) {
    ui::Gradient gradient;
    // A quarter turn, which makes the gradient run from left to right.
    gradient.angle = std::numbers::pi_v<float> / 2.0f;
    for (const auto& [position, alpha] : stops) {
        // The stop's alpha replaces the one in `color`, so only the hue of the argument matters.
        // Stops are appended as given and so must be listed from left to right.
        ui::Color stop = color;
        stop.a = alpha;
        gradient.stops.push_back(ui::ColorStop{stop, position});
    }
    return gradient;
}

/// Shows or hides the band. A band fading out still counts as hidden; shown again while it
/// fades out, it takes the other visible value, which its fade reads as a new showing rather
/// than as the fade's own hold.
bool same_rgb(ui::Color a, ui::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

std::optional<render::Handle<render::Image>> icon_of(const AlertChoice& alert, Icons& icons,
                                                     const IconSource* source,
                                                     const content::visuals::Visuals& visuals) {
    // `choose_alert` sets at most one of the two: the aura for a control effect, the spell for a
    // locked school. A lockout without a matching report has neither, and the alert then shows
    // text only.
    if (alert.aura_icon) {
        return aura_icon(icons, source, visuals, *alert.aura_icon);
    }
    if (alert.spell_icon) {
        return spell_icon(icons, source, visuals, *alert.spell_icon);
    }
    return std::nullopt;
}

}  // namespace
}  // namespace vornhall::play::detail
