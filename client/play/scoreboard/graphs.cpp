/*
 * Draws the graphs of a finished match: a plot image, its scale and time labels, and a legend that
 * follows the mouse. fit_graphs turns the replay's analysis and the final score into a trimmed,
 * rescaled copy in Fitted, and the later systems read that copy instead of the raw analysis.
 * Panels and legends are filled once and marked Filled, while draw_graph repaints the shared image
 * when the data or the choice in Graph changes. A click on a pick button just writes that choice,
 * and the chained systems act on it when they next run.
 */
#include "client/play/scoreboard/graphs.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/asset/assets.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/play_set.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/skin.hpp"
#include "session/delay.hpp"

namespace vornhall::play::scoreboard {

using namespace ecs;

namespace {

// Declared ahead of their bodies because GraphsPlugin::build names them before the second
// anonymous namespace defines them.
void fill_graphs_panel(Query<Entity, With<GraphsPanel>, Without<Filled>> panels,
                       OptRes<PlotImage> plot, OptResMut<asset::Assets<asset::Image>> images,
                       Commands cmds);
void draw_graph(Res<Fitted> fitted, Res<Graph> graph, OptResMut<PlotImage> plot,
                OptResMut<asset::Assets<asset::Image>> images,
                Query<transform::Visibility&, With<ReadingNote>> notes,
                Query<ui::Text&, With<AxisEnd>, Without<Scale>> ends,
                Query<const Scale&, ui::Text&, Without<AxisEnd>> scales);
void fill_legend(Res<Fitted> fitted, Query<Entity, With<Legend>, Without<Filled>> legends,
                 Commands cmds);
void mark_graph_pick(Res<Graph> graph, Query<const GraphPick&, Carved&> picks);
void follow_plot_cursor(Res<Fitted> fitted, Res<Graph> graph,
                        Query<const ui::RelativeCursorPosition&, With<Plot>> plots,
                        Query<ui::Node&, transform::Visibility&, With<TimeCursor>> cursors,
                        Query<const LegendValue&, ui::Text&> values);
void pick_graph(Trigger<Clicked> click, Query<const GraphPick&> picks, ResMut<Graph> graph);

}  // namespace

void GraphsPlugin::build(App& app) const {
    // The chain puts fit_graphs first so that the systems behind it work with this frame's series
    // and not the last frame's. Running after the Table systems lets them settle before the graphs
    // read the score.
    app.init_resource<Graph>().init_resource<Fitted>().add_systems(
        Update, chain(fit_graphs, fill_graphs_panel, draw_graph, fill_legend, mark_graph_pick,
                      follow_plot_cursor)
                    .after(ScoreboardSystems::Table)
                    .in_set(PlaySet::Present));
}

void fit_graphs(OptRes<replay::Analysis> analysis, Res<FinalScore> score, ResMut<Fitted> fitted) {
    const bool analysis_changed = analysis && analysis.is_changed();
    // An analysis that has been removed can't report a change, so its presence is compared with
    // that of the fitted copy. The copy is read through get() because a mutable access would mark
    // Fitted as changed and make draw_graph repaint every frame.
    const bool disagrees = static_cast<bool>(analysis) != fitted.get().analysis.has_value();
    if (!analysis_changed && !score.is_changed() && !disagrees) {
        return;
    }
    if (!analysis) {
        fitted->analysis.reset();
        return;
    }
    // Fitting starts from a new copy each time. Were the resource itself trimmed and scaled, a
    // later change of the score would cut and scale the same series a second time.
    replay::Analysis copy = *analysis;
    fit_to_fight(copy, score->outcome ? &*score->outcome : nullptr);
    if (score->outcome) {
        // Scales a running total so that its last sample equals the score's figure. With a last
        // sample of 8,000 and a total of 10,000 the factor is 1.25, and an earlier 4,000 becomes
        // 5,000. Written as a negated comparison, the guard also turns away NaN, along with empty
        // series and a last value of zero, which would divide by zero.
        const auto fit = [](std::vector<float>& values, std::uint64_t total) {
            if (values.empty() || !(values.back() > 0.0f)) {
                return;
            }
            const float factor = static_cast<float>(total) / values.back();
            for (float& v : values) {
                v *= factor;
            }
        };
        // This must follow fit_to_fight, since the factor comes from the last sample that survives
        // the cut. Heroes are matched by unit and not by position, and one without an entry in the
        // score keeps its recorded values.
        for (replay::HeroSeries& hero : copy.heroes) {
            const std::vector<HeroTotals>& totals = score->outcome->heroes;
            const auto entry = std::ranges::find(totals, hero.unit, &HeroTotals::unit);
            if (entry == totals.end()) {
                continue;
            }
            fit(hero.damage, entry->damage);
            fit(hero.healing, entry->healing);
        }
    }
    fitted->analysis = std::move(copy);
}

// Cuts every hero's series down to the fight and makes the opening of the gates time zero. A null
// outcome is allowed and leaves the end at the recording's length.
void fit_to_fight(replay::Analysis& analysis, const MatchOutcome* outcome) {
    const auto gates =
        std::ranges::find(analysis.marks, replay::MarkKind::GatesOpen, &replay::Mark::kind);
    // Without a gates mark, or with one before zero, the fight starts at the beginning of the
    // recording. The end is then held at or after the start, so the new length can't turn
    // negative.
    const double start = gates != analysis.marks.end() ? std::max(gates->time, 0.0) : 0.0;
    double end = std::max(analysis.length, start);
    // NOTE: a Solo Shuffle's length counts its rounds' fighting only, so its graphs keep the
    // breaks between rounds and run to the recording's end.
    if (outcome != nullptr && !outcome->shuffle && outcome->length > 0) {
        // The outcome's length counts ticks and is converted to time here. Taking the smaller
        // value means that it can shorten the graphs but never stretch them past the recording.
        end = std::min(
            end, start + static_cast<double>(outcome->length) * session::default_tick_interval);
    }
    // Rounds outwards so that the samples on both sides of the fight's edges stay. With samples
    // 0.5 s apart, a fight from 10.2 s to 20.3 s gives first = 20 and last = 42, which keeps
    // samples 20 to 41. The 1e-9 stops a quotient that misses a whole number by rounding error
    // from adding a sample.
    const auto first = static_cast<std::size_t>(std::floor(start / replay::sample_every + 1e-9));
    const auto last = static_cast<std::size_t>(std::ceil(end / replay::sample_every - 1e-9)) + 1;
    const auto cut = [first, last](auto& samples) {
        // Both bounds are clamped, so a series that is empty or ends before the fight becomes
        // empty instead of being erased out of range. The tail goes first because erasing the
        // front would shift the positions that the tail's bound refers to.
        const std::size_t to = std::min(last, samples.size());
        const std::size_t from = std::min(first, to);
        samples.erase(samples.begin() + static_cast<std::ptrdiff_t>(to), samples.end());
        samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(from));
    };
    for (replay::HeroSeries& hero : analysis.heroes) {
        cut(hero.health);
        cut(hero.damage);
        cut(hero.healing);
    }
    analysis.length = end - start;
}

namespace {

namespace look {
constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
constexpr ui::Color bronze = ui::srgba(0.62f, 0.5f, 0.25f, 1.0f);
constexpr ui::Color faint_bronze = ui::srgba(0.62f, 0.5f, 0.25f, 0.25f);
constexpr ui::Color button_face = ui::srgba(0.12f, 0.10f, 0.08f, 0.95f);
constexpr ui::Color plot_face = ui::srgba(0.0f, 0.0f, 0.0f, 0.45f);
constexpr ui::Color axis_text = ui::srgba(0.7f, 0.7f, 0.7f, 1.0f);
constexpr ui::Color note_text = ui::srgba(0.85f, 0.83f, 0.78f, 1.0f);
constexpr ui::Color cursor_line = ui::srgba(1.0f, 0.85f, 0.35f, 0.9f);
}  // namespace look

const transform::Visibility hidden{transform::Visibility::Mode::Hidden};
const transform::Visibility shown{transform::Visibility::Mode::Inherited};

/// The labels of the three graph choices.
constexpr std::array<std::string_view, 3> pick_labels = {"Damage Done", "Healing Done", "Health"};
/// The plot frame's inner width, logical pixels.
constexpr float plot_inner_width = 518.0f;

// Maps byte channels to the 0 to 1 range, so 255 becomes 1.0 and 51 becomes 0.2. The fourth
// channel isn't read: the result is always opaque.
ui::Color colour_of(Rgba rgba) {
    return ui::srgba(static_cast<float>(rgba[0]) / 255.0f, static_cast<float>(rgba[1]) / 255.0f,
                     static_cast<float>(rgba[2]) / 255.0f, 1.0f);
}

/// A text of `size` px in `colour` with the interface's shadow under `parent`.
EntityCommands spawn_text(Commands& cmds, Entity parent, std::string words, float size,
                          ui::Color colour, ui::Node node = {}) {
    // Hands back the new entity's commands so that callers can add the marker by which a system
    // later finds the text, such as Scale, AxisEnd or LegendValue.
    return cmds
        .spawn(std::move(node), ui::Text{std::move(words)},
               ui::TextFont{{}, size, ui::FontWeight::Normal}, ui::TextColor{colour},
               interface_shadow(), ui::Pickable::ignore())
        .set_parent(parent);
}

asset::Image fresh_plot() {
    asset::Image image;
    image.width = plot_width;
    image.height = plot_height;
    image.format = asset::PixelFormat::Rgba8UnormSrgb;
    image.usage = asset::AssetUsage::Both;
    // Four zero bytes per pixel make the plot fully transparent until the first drawing. The
    // braces widen the width to std::size_t before the multiplication.
    image.data = std::vector<std::uint8_t>(std::size_t{plot_width} * plot_height * 4, 0);
    return image;
}

void spawn_picks(Commands& cmds, Entity panel) {
    ui::Node row_node;
    row_node.margin.bottom = ui::px(4);
    row_node.column_gap = ui::px(4);
    const Entity row = cmds.spawn(row_node, Name{"graph picks"}).set_parent(panel).id();
    // The index is both the label's position and the value that a click stores in Graph, so the
    // order of pick_labels has to match the graph_choice values.
    for (std::uint8_t choice = 0; choice < pick_labels.size(); ++choice) {
        ui::Node node;
        node.padding = ui::UiRect{ui::px(9), ui::px(9), ui::px(6), ui::px(6)};
        node.border = ui::UiRect::all(ui::px(1));
        node.justify_content = ui::JustifyContent::Center;
        const Entity button =
            cmds.spawn(node, ui::BackgroundColor{look::button_face},
                       ui::BorderColor::all(look::bronze), ui::RelativeCursorPosition{}, UiButton{},
                       Carved{false}, Name{std::string(pick_labels[choice])})
                .set_parent(row)
                .observe(pick_graph)
                .id();
        cmds.entity(button).insert(GraphPick{choice});
        // The label ignores the pointer, which leaves the button as the target of the click.
        // pick_graph looks for GraphPick on that target.
        cmds.spawn(ui::Text{std::string(pick_labels[choice])},
                   ui::TextFont{{}, 11.0f, ui::FontWeight::Normal}, ui::TextColor{look::gold},
                   interface_shadow(), ui::TextLayout{ui::Justify::Left, ui::LineBreak::NoWrap},
                   ui::Pickable::ignore())
            .set_parent(button);
    }
}

void spawn_plot(Commands& cmds, Entity panel, const asset::Handle<asset::Image>& image) {
    ui::Node frame_node;
    // A width of 520 less a 1 px border on each side leaves the 518 of plot_inner_width, which
    // places the time cursor. Change the width or the border and that constant has to follow.
    frame_node.width = ui::px(520);
    frame_node.height = ui::px(200);
    frame_node.border = ui::UiRect::all(ui::px(1));
    const Entity frame = cmds.spawn(frame_node, Plot{}, ui::BackgroundColor{look::plot_face},
                                    ui::BorderColor::all(look::faint_bronze),
                                    ui::RelativeCursorPosition{}, Name{"graph plot"})
                             .set_parent(panel)
                             .id();
    // Absolute children lie on top of one another instead of sharing out the frame's space. They
    // are spawned from back to front: picture, scale labels, reading note, cursor line.
    ui::Node fill;
    fill.position_type = ui::PositionType::Absolute;
    fill.width = ui::percent(100);
    fill.height = ui::percent(100);
    ui::ImageNode picture;
    picture.texture = image;
    cmds.spawn(fill, picture, ui::Pickable::ignore()).set_parent(frame);
    for (const float fraction : {1.0f, 0.5f}) {
        ui::Node node;
        node.position_type = ui::PositionType::Absolute;
        node.left = ui::px(5);
        node.top = ui::px(fraction == 1.0f ? 2.0f : 102.0f);
        // The text starts empty on purpose: draw_graph takes an empty scale label as the sign of a
        // newly built panel whose labels need writing.
        spawn_text(cmds, frame, "", 11.0f, look::axis_text, node).insert(Scale{fraction});
    }
    ui::Node overlay_node = fill;
    overlay_node.justify_content = ui::JustifyContent::Center;
    overlay_node.align_items = ui::AlignItems::Center;
    const Entity overlay = cmds.spawn(overlay_node, ReadingNote{}, shown, ui::Pickable::ignore())
                               .set_parent(frame)
                               .id();
    spawn_text(cmds, overlay, "Reading the match…", 13.0f, look::note_text);
    ui::Node cursor_node;
    cursor_node.position_type = ui::PositionType::Absolute;
    cursor_node.left = ui::px(0);
    cursor_node.width = ui::px(1);
    cursor_node.height = ui::percent(100);
    cmds.spawn(cursor_node, TimeCursor{}, ui::BackgroundColor{look::cursor_line}, hidden,
               ui::Pickable::ignore())
        .set_parent(frame);
}

void spawn_axis_and_legend(Commands& cmds, Entity panel) {
    ui::Node axis_node;
    axis_node.width = ui::px(520);
    axis_node.justify_content = ui::JustifyContent::SpaceBetween;
    const Entity axis = cmds.spawn(axis_node, Name{"graph time axis"}).set_parent(panel).id();
    // The start label is fixed because fit_to_fight has already moved the start of the fight to
    // zero.
    spawn_text(cmds, axis, "0:00", 11.0f, look::axis_text);
    spawn_text(cmds, axis, "", 11.0f, look::axis_text).insert(AxisEnd{});
    ui::Node legend_node;
    legend_node.flex_wrap = ui::FlexWrap::Wrap;
    legend_node.max_width = ui::px(520);
    legend_node.margin.top = ui::px(6);
    legend_node.row_gap = ui::px(4);
    legend_node.column_gap = ui::px(14);
    cmds.spawn(legend_node, Legend{}, Name{"graph legend"}).set_parent(panel);
}

void fill_graphs_panel(Query<Entity, With<GraphsPanel>, Without<Filled>> panels,
                       OptRes<PlotImage> plot, OptResMut<asset::Assets<asset::Image>> images,
                       Commands cmds) {
    // Resources inserted through commands don't show up in this run, so plot stays empty for the
    // whole loop. This handle lets a second panel share the image made for the first.
    std::optional<asset::Handle<asset::Image>> made;
    for (const Entity panel : panels) {
        if (!plot && !made) {
            // Leaving before Filled is added keeps the panel in the query, so it is tried again on
            // a later run.
            if (!images) {
                return;
            }
            made = images->add(fresh_plot());
            // 255 stands for nothing drawn yet. It matches none of the three choices, so the first
            // draw_graph with data paints the canvas.
            cmds.insert_resource(PlotImage{*made, 255});
        }
        const asset::Handle<asset::Image>& image = plot ? plot->image : *made;
        cmds.entity(panel).insert(Filled{});
        spawn_picks(cmds, panel);
        spawn_plot(cmds, panel, image);
        spawn_axis_and_legend(cmds, panel);
    }
}

void draw_graph(Res<Fitted> fitted, Res<Graph> graph, OptResMut<PlotImage> plot,
                OptResMut<asset::Assets<asset::Image>> images,
                Query<transform::Visibility&, With<ReadingNote>> notes,
                Query<ui::Text&, With<AxisEnd>, Without<Scale>> ends,
                Query<const Scale&, ui::Text&, Without<AxisEnd>> scales) {
    const std::optional<replay::Analysis>& data = fitted->analysis;
    // The notes are set before the early return below, since it is the very lack of data that has
    // to bring them up.
    for (Mut<transform::Visibility> note : notes) {
        note.set_if_neq(data ? hidden : shown);
    }
    if (!plot || !data) {
        return;
    }
    // New data makes the picture stale even if the choice is the same, so the drawn mark is reset
    // to force a repaint.
    if (fitted.is_changed()) {
        plot->drawn = 255;
    }
    const std::uint8_t choice = graph->choice;
    // The image outlives a panel, so a reopened one can find its picture already drawn while its
    // labels are blank. In that case the texts are written again and the canvas isn't recomputed.
    bool fresh_labels = false;
    for (auto [scale, text] : scales) {
        fresh_labels = fresh_labels || text.get().value.empty();
    }
    if (!fresh_labels && plot.get().drawn == choice) {
        return;
    }
    if (plot.get().drawn != choice) {
        std::vector<std::uint8_t> canvas = plot_canvas(data->heroes, data->length, choice);
        if (images) {
            // Just the bytes are swapped and the image keeps its size and format, so plot_canvas
            // has to return plot_width by plot_height pixels of four bytes each.
            if (asset::Image* image = images->get_mut(plot.get().image)) {
                image->data = std::move(canvas);
            }
        }
        plot->drawn = choice;
    }
    const float top = axis_top(data->heroes, choice);
    for (auto [scale, text] : scales) {
        // Health is stored as a share of one, so its labels are always 100% and 50%. The other
        // graphs scale with their data: a top of 40,000 puts 20,000 on the middle label.
        const std::string wanted = choice == graph_choice::health
                                       ? fmt::format("{:.0f}%", scale.fraction * 100.0f)
                                       : scale_label_text(scale.fraction * top);
        if (text.get().value != wanted) {
            text->value = wanted;
        }
    }
    const std::string end = axis_end_text(data->length);
    for (Mut<ui::Text> text : ends) {
        text->value = end;
    }
}

void fill_legend(Res<Fitted> fitted, Query<Entity, With<Legend>, Without<Filled>> legends,
                 Commands cmds) {
    // Legends stay unfilled until there is an analysis, and the missing Filled mark brings them
    // back here on later runs.
    if (!fitted->analysis) {
        return;
    }
    const std::vector<replay::HeroSeries>& heroes = fitted->analysis->heroes;
    for (const Entity legend : legends) {
        cmds.entity(legend).insert(Filled{});
        for (std::size_t i = 0; i < heroes.size(); ++i) {
            const ui::Color colour = colour_of(hero_colour(heroes, i));
            ui::Node row_node;
            row_node.column_gap = ui::px(5);
            row_node.align_items = ui::AlignItems::Center;
            const Entity row = cmds.spawn(row_node).set_parent(legend).id();
            ui::Node swatch;
            swatch.width = ui::px(12);
            swatch.height = ui::px(heroes[i].own ? 4.0f : 3.0f);
            cmds.spawn(swatch, ui::BackgroundColor{colour}).set_parent(row);
            spawn_text(cmds, row, heroes[i].name, 12.0f, colour);
            // The legend stores the hero's index, not a name or a unit, so follow_plot_cursor can
            // go straight to the series. It also writes this text, which starts empty.
            spawn_text(cmds, row, "", 12.0f, look::note_text).insert(LegendValue{i});
        }
    }
}

void mark_graph_pick(Res<Graph> graph, Query<const GraphPick&, Carved&> picks) {
    for (auto [pick, carved] : picks) {
        // Writes only on a difference, so buttons whose state stays the same aren't marked as
        // changed every frame.
        carved.set_if_neq(Carved{pick.choice == graph->choice});
    }
}

void follow_plot_cursor(Res<Fitted> fitted, Res<Graph> graph,
                        Query<const ui::RelativeCursorPosition&, With<Plot>> plots,
                        Query<ui::Node&, transform::Visibility&, With<TimeCursor>> cursors,
                        Query<const LegendValue&, ui::Text&> values) {
    const std::optional<replay::Analysis>& data = fitted->analysis;
    if (!data) {
        return;
    }
    // Stays empty when no plot is hovered, or when the hovered one has no cursor position. Both
    // cases hide the line and show the closing values.
    std::optional<float> over;
    for (const ui::RelativeCursorPosition& cursor : plots) {
        if (cursor.is_over_subtree) {
            if (cursor.normalized) {
                over = std::clamp(cursor.normalized->x, 0.0f, 1.0f);
            }
            break;
        }
    }
    for (auto [node, visibility] : cursors) {
        if (!over) {
            visibility.set_if_neq(hidden);
            continue;
        }
        visibility.set_if_neq(shown);
        // A cursor halfway across gives 0.5 * 518 = 259 px from the frame's inner left edge.
        const ui::Val left = ui::px(*over * plot_inner_width);
        if (node.get().left != left) {
            node->left = left;
        }
    }
    const double t = over ? data->length * static_cast<double>(*over) : data->length;
    // Turns time into a sample index at two samples per second, a rate that has to agree with
    // replay::sample_every. In a 60 s fight a cursor at 0.25 means 15 s and so sample 30. The size
    // check below comes before the cast, as converting a double too large for std::size_t is
    // undefined.
    const double twice = std::max(t, 0.0) * 2.0;
    // NOTE: away from the plot the legend tells how the match ended: the last sample, which
    // the end of a fight between two samples puts just past the match's length.
    const std::size_t n =
        !over || twice >= static_cast<double>(std::numeric_limits<std::size_t>::max())
            ? std::numeric_limits<std::size_t>::max()
            : static_cast<std::size_t>(twice);
    for (auto [value, text] : values) {
        std::string wanted;
        // An index beyond the current heroes leaves the wanted text empty, which blanks the entry
        // instead of reading past the list.
        if (value.hero < data->heroes.size()) {
            const std::vector<std::optional<float>> samples =
                series_of(data->heroes[value.hero], graph->choice);
            if (!samples.empty()) {
                // The clamp turns the huge index used away from the plot into the last sample. It
                // also covers a cursor time that falls after the end of a shorter series.
                const std::optional<float>& sample = samples[std::min(n, samples.size() - 1)];
                if (graph->choice == graph_choice::health) {
                    // A gap in the health samples shows as a question mark because 0% would read
                    // as a death. For damage and healing a missing sample counts as zero.
                    wanted = sample ? fmt::format("{:.0f}%", *sample * 100.0f) : "?";
                } else {
                    wanted = graph_amount_text(sample.value_or(0.0f));
                }
            }
        }
        if (text.get().value != wanted) {
            text->value = std::move(wanted);
        }
    }
}

void pick_graph(Trigger<Clicked> click, Query<const GraphPick&> picks, ResMut<Graph> graph) {
    if (auto pick = picks.get(click.target())) {
        // Clicking the current choice again writes nothing, so Graph isn't marked as changed
        // without cause.
        if (graph.get().choice != pick->choice) {
            graph->choice = pick->choice;
        }
    }
}

}  // namespace

}  // namespace vornhall::play::scoreboard
