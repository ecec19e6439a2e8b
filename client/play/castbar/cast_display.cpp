/*
 * Draws the `CastState` of every bar into its nodes. `cast_view` first reduces the state to plain
 * colours, fill, alpha and texts; `show_casts` then looks up the spell and its icon, hides the
 * root when there is nothing to draw, and otherwise lets a `Drawer` walk the tree below it. Values
 * are compared before they are written, so a bar that stays the same causes no component writes.
 */
#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "client/play/castbar/cast_tracking.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
using transform::Visibility;

namespace {

// Scales the colour's own alpha instead of replacing it, so a transparent border stays transparent
// while the bar fades.
ui::Color with_alpha(ui::Color color, float alpha) {
    color.a *= alpha;
    return color;
}

/// The bar's nodes below `entity`, whatever their depth, drawn from `view`.
struct Drawer {
    // The view, the label and the queries are held by reference, so a `Drawer` must not outlive
    // the loop pass of `show_casts` that made it.
    const CastView& view;
    const std::string& label;
    std::optional<render::Handle<render::Image>> icon;
    const SharpImages* sharp;
    Query<const Children&>& tree;
    Query<ui::ImageNode&, With<CastIcon>>& icon_nodes;
    Query<ui::Text&, ui::TextColor&, With<CastName>>& names;
    Query<ui::Text&, ui::TextColor&, With<CastTime>>& times;
    Query<ui::BackgroundColor&, ui::BorderColor&, With<CastTrack>>& tracks;
    Query<ui::Node&, ui::BackgroundColor&, With<CastFill>>& fills;
    Query<ui::Node&, Visibility&, With<CastSpark>>& sparks;

    void draw(Entity entity) {
        const ui::Color text_color = ui::srgba(1.0f, 1.0f, 1.0f, view.alpha);
        // One value serves as the fill's width and the spark's `left`, which keeps the two
        // together: a fill of 0.25 puts both at 25%. The clamp keeps them inside the track.
        const ui::Val edge = ui::percent(std::clamp(view.fill, 0.0f, 1.0f) * 100.0f);
        if (auto image = icon_nodes.get(entity)) {
            Mut<ui::ImageNode>& node = *image;
            if (icon && !shows_image(sharp, node.get().image, *icon)) {
                node->image = *icon;
            }
            if (node.get().color != text_color) {
                node->color = text_color;
            }
        }
        if (auto name = names.get(entity)) {
            auto& [text, color] = *name;
            text.set_if_neq(ui::Text{label});
            color.set_if_neq(ui::TextColor{text_color});
        }
        if (auto time = times.get(entity)) {
            auto& [text, color] = *time;
            text.set_if_neq(ui::Text{view.time});
            color.set_if_neq(ui::TextColor{text_color});
        }
        if (auto track = tracks.get(entity)) {
            auto& [background, border] = *track;
            background.set_if_neq(
                ui::BackgroundColor{ui::srgba(0.05f, 0.05f, 0.05f, 0.85f * view.alpha)});
            border.set_if_neq(ui::BorderColor::all(with_alpha(view.border, view.alpha)));
        }
        if (auto fill = fills.get(entity)) {
            auto& [node, background] = *fill;
            if (node.get().width != edge) {
                node->width = edge;
            }
            background.set_if_neq(ui::BackgroundColor{with_alpha(view.bar, view.alpha)});
        }
        if (auto spark = sparks.get(entity)) {
            auto& [node, visibility] = *spark;
            if (node.get().left != edge) {
                node->left = edge;
            }
            // `Inherited` and not a forced visible mode, so the spark still follows a hidden root.
            // A lingering bar has no moving edge, hence no spark.
            visibility.set_if_neq(Visibility{view.casting ? Visibility::Mode::Inherited
                                                          : Visibility::Mode::Hidden});
        }
        // The column and the text row carry no marker and are only passed through; the recursion
        // is what reaches the fill and the spark, three levels below the root.
        if (auto children = tree.get(entity)) {
            for (Entity child : *children) {
                draw(child);
            }
        }
    }
};

std::string one_decimal(float seconds) { return fmt::format("{:.1f}", seconds); }

}  // namespace

// A running cast wins over a lingering one, and a state with neither gives no view.
std::optional<CastView> cast_view(const CastState& state) {
    CastView view;
    if (state.current) {
        const Casting& casting = *state.current;
        // Being uninterruptible outranks being a channel: such a channel takes the steady colour,
        // though its time still counts down.
        if (casting.uninterruptible) {
            view.bar = cast_colors::steady;
            view.border = cast_colors::steady_border;
        } else {
            view.bar = casting.channel ? cast_colors::channel : cast_colors::fill;
            view.border = ui::transparent;
        }
        // NOTE: a cast the newest snapshot still holds past its end (until the snapshot that
        // ends it comes) reads its cast time, never more.
        const float shown_time = casting.channel ? std::max(casting.total - casting.elapsed, 0.0f)
                                                 : std::min(casting.elapsed, casting.total);
        view.time = fmt::format("{} / {}", one_decimal(shown_time), one_decimal(casting.total));
        view.fill = casting.fill;
        view.spell = casting.spell;
        view.casting = true;
        return view;
    }
    if (!state.ended) {
        return std::nullopt;
    }
    // An ended cast leaves `time` empty and `casting` false, which blanks the time text and hides
    // the spark. Outcomes that set no label fall back to the spell's name.
    const CastEnd& end = *state.ended;
    view.border = ui::transparent;
    switch (end.outcome.kind) {
        case CastOutcome::Kind::Finished:
            view.bar = cast_colors::finished;
            break;
        case CastOutcome::Kind::Stopped:
            view.bar = cast_colors::stopped;
            break;
        case CastOutcome::Kind::Interrupted:
            view.bar = cast_colors::interrupted;
            view.label = "Interrupted";
            break;
        case CastOutcome::Kind::InterruptedBy:
            view.bar = cast_colors::interrupted;
            view.label = fmt::format("Interrupted by {}", end.outcome.by);
            break;
    }
    // Opaque until `left` drops to `fade`, then linear down to 0. An interrupted cast lingers 0.8
    // s with a 0.2 s fade, so at 0.1 s left the alpha is 0.5. The 0.01 floor avoids dividing by a
    // zero fade.
    view.alpha = end.left > end.fade ? 1.0f
                                     : std::clamp(end.left / std::max(end.fade, 0.01f), 0.0f, 1.0f);
    view.fill = end.fill;
    view.spell = end.spell;
    return view;
}

// `Without<CastSpark>` keeps the roots apart from the sparks in `CastWidgets`; both queries write
// `Visibility` and must not overlap.
void show_casts(IconArt art,
                Query<const CastState&, Visibility&, const Children&, Without<CastSpark>> roots,
                CastWidgets widgets) {
    for (auto [state, visibility, children] : roots) {
        std::optional<CastView> view = cast_view(state);
        // NOTE: a spell the content does not hold has no name to show: no bar.
        const content::SpellEntry* spell =
            view && art.content && art.content->pack
                ? checked_spell(*art.content->pack, view->spell,
                                &art.unknown.bypass_change_detection())
                : nullptr;
        // Null also covers a state with no view and content that is not loaded yet. Only the root
        // is hidden; the children keep their last values until the next draw.
        if (spell == nullptr) {
            visibility.set_if_neq(Visibility{Visibility::Mode::Hidden});
            continue;
        }
        visibility.set_if_neq(Visibility{Visibility::Mode::Inherited});
        std::optional<render::Handle<render::Image>> icon;
        if (art.visuals) {
            // NOTE: the image cache is a memo nobody watches.
            const ImageAnswer answer =
                spell_icon_image(art.icons.bypass_change_detection(), as_pointer(art.source),
                                 *art.visuals, view->spell);
            if (answer.state == ArtState::Ready) {
                icon = answer.image;
            }
        }
        // Held in a local because the `Drawer` refers to it during the whole walk. An interruption
        // text takes the place of the spell's name.
        const std::string label = view->label.value_or(spell->name);
        Drawer drawer{*view,          label,
                      icon,           as_pointer(art.sharp),
                      widgets.tree,   widgets.icon_nodes,
                      widgets.names,  widgets.times,
                      widgets.tracks, widgets.fills,
                      widgets.sparks};
        for (Entity child : children) {
            drawer.draw(child);
        }
    }
}

}  // namespace vornhall::play
