/*
 * Queues the node tree of one cast bar: a hidden root row holds the optional icon and a column,
 * the column holds a text row above the track, and the track holds the fill and the spark. Marker
 * components go on the parts that change later, because the drawing code finds them by marker and
 * not by position. The root starts hidden and `show_casts` reveals it once there is a cast to
 * show.
 */
#include "client/play/castbar/cast_bar.hpp"

#include <string>

#include "engine/transform/transform.hpp"

#include "client/play/shared/bar_gloss.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

Entity spawn_cast_text(ChildSpawner parent, float font_size);

}  // namespace

Entity spawn_cast_bar(ChildSpawner parent, const CastBarLayout& layout) {
    Commands& cmds = parent.cmds;
    ui::Node root_style;
    root_style.flex_direction = ui::FlexDirection::Row;
    root_style.align_items = ui::AlignItems::End;
    root_style.column_gap = ui::px(4);
    const Entity root =
        cmds.spawn(root_style, transform::Visibility{transform::Visibility::Mode::Hidden},
                   ui::Pickable::ignore(), CastOf{}, CastState{})
            .set_parent(parent.entity)
            .id();

    if (layout.icon) {
        // The normal layout gives 13 + 12 + 4 = 29 px.
        const float side = layout.bar_height + layout.font_size + 4.0f;
        ui::Node icon_style;
        icon_style.width = ui::px(side);
        icon_style.height = ui::px(side);
        cmds.spawn(icon_style, ui::ImageNode{}, ui::Pickable::ignore(), CastIcon{})
            .set_parent(root);
    }

    ui::Node column_style;
    column_style.width = ui::px(layout.width);
    column_style.flex_direction = ui::FlexDirection::Column;
    const Entity column = cmds.spawn(column_style).set_parent(root).id();

    ui::Node text_row_style;
    text_row_style.flex_direction = ui::FlexDirection::Row;
    text_row_style.justify_content = ui::JustifyContent::SpaceBetween;
    const Entity text_row = cmds.spawn(text_row_style).set_parent(column).id();
    // The name goes first: `SpaceBetween` pushes the time to the right edge, and a name without a
    // time stays at the left.
    cmds.entity(spawn_cast_text({text_row, cmds}, layout.font_size)).insert(CastName{});
    if (layout.time) {
        cmds.entity(spawn_cast_text({text_row, cmds}, layout.font_size)).insert(CastTime{});
    }

    ui::Node track_style;
    track_style.width = ui::percent(100);
    track_style.height = ui::px(layout.bar_height);
    // The border takes its pixel even while transparent, so colouring it for an uninterruptible
    // cast does not shift the fill.
    track_style.border = ui::UiRect::all(ui::px(1));
    const Entity track =
        cmds.spawn(track_style, ui::BackgroundColor{cast_colors::track},
                   ui::BorderColor::all(ui::transparent), CastTrack{})
            .set_parent(column)
            .id();

    ui::Node fill_style;
    fill_style.width = ui::percent(0);
    fill_style.height = ui::percent(100);
    const Entity fill =
        cmds.spawn(fill_style, ui::BackgroundColor{cast_colors::fill}, CastFill{})
            .set_parent(track)
            .id();
    spawn_full_node({fill, cmds});

    ui::Node spark_style;
    // Absolute placement keeps the spark out of the row beside the fill. It sticks out of the
    // track by 20% above and below (-20 + 140 = 120), and the -1 px margin centres its 2 px on the
    // edge that `Drawer` writes into `left`.
    spark_style.position_type = ui::PositionType::Absolute;
    spark_style.top = ui::percent(-20);
    spark_style.width = ui::px(2);
    spark_style.height = ui::percent(140);
    spark_style.margin.left = ui::px(-1);
    cmds.spawn(spark_style, ui::BackgroundColor{cast_colors::spark}, ui::Pickable::ignore(),
               transform::Visibility{}, CastSpark{})
        .set_parent(track);
    return root;
}

namespace {

Entity spawn_cast_text(ChildSpawner parent, float font_size) {
    return parent.cmds
        .spawn(ui::Text{std::string()}, ui::TextFont{{}, font_size, ui::FontWeight::Normal},
               ui::TextColor{ui::white}, interface_shadow())
        .set_parent(parent.entity)
        .id();
}

}  // namespace
}  // namespace vornhall::play
