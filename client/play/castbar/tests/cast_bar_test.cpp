/*
 * Builds one cast bar per layout, lays it out, and checks both the components it starts with and
 * the rectangles its parts end up with. The fixture's build step spawns a bare parent and the bar
 * under it, finds the parts by marker, then runs layout, so a test may read sizes as soon as it
 * returns. Which optional parts exist is compared with the layout's own flags. A separate test
 * pins the numbers of the two layouts, from which the other expectations are derived.
 */
#include "client/play/castbar/cast_bar.hpp"

#include <optional>

#include <gtest/gtest.h>

#include "engine/transform/transform.hpp"

#include "client/play/frames/tests/layout_fixture.hpp"

namespace vornhall::play {
namespace {
namespace cast_bar_test {

using namespace ecs;

/// The nodes of one built bar, found by their markers.
struct BarNodes {
    // Taken from what `spawn_cast_bar` returns; an empty optional below means that no node carries
    // that marker.
    Entity root;
    std::optional<Entity> icon;
    std::optional<Entity> name;
    std::optional<Entity> time;
    std::optional<Entity> track;
    std::optional<Entity> fill;
    std::optional<Entity> spark;
};

class CastBarBuilder : public ::testing::TestWithParam<CastBarLayout> {
protected:
    // The marker search covers the whole world, not just this bar's children, so call this once
    // per app: a second bar would trip the duplicate check.
    BarNodes build(const CastBarLayout& layout) {
        BarNodes nodes;
        const Entity parent =
            ui_app.build([](Commands& cmds) { return cmds.spawn(ui::Node{}).id(); });
        nodes.root = ui_app.build(
            [&](Commands& cmds) { return spawn_cast_bar(ChildSpawner{parent, cmds}, layout); });
        World& world = ui_app.world();
        // The argument only supplies its type, which selects the marker to filter by.
        auto find = [&](auto marker) -> std::optional<Entity> {
            std::optional<Entity> found;
            for (Entity e : world.query<Entity, With<decltype(marker)>>()) {
                // An EXPECT, because ASSERT macros return without a value and cannot be used in a
                // lambda that returns one.
                EXPECT_FALSE(found.has_value()) << "two nodes with one marker";
                found = e;
            }
            return found;
        };
        nodes.icon = find(CastIcon{});
        nodes.name = find(CastName{});
        nodes.time = find(CastTime{});
        nodes.track = find(CastTrack{});
        nodes.fill = find(CastFill{});
        nodes.spark = find(CastSpark{});
        ui_app.lay_out();
        return nodes;
    }

    test::LayoutApp ui_app;
};

TEST_P(CastBarBuilder, BuildsAHiddenBarOfTheLayoutsSizes) {
    const CastBarLayout layout = GetParam();
    const BarNodes bar = build(layout);
    World& world = ui_app.world();

    EXPECT_EQ(world.get<transform::Visibility>(bar.root)->mode,
              transform::Visibility::Mode::Hidden);
    EXPECT_EQ(*world.get<ui::Pickable>(bar.root), ui::Pickable::ignore());
    EXPECT_EQ(*world.get<CastOf>(bar.root), CastOf{});
    EXPECT_EQ(*world.get<CastState>(bar.root), CastState{});
    // Stops here if a part is missing, since the lines below dereference these four. Icon and time
    // are left out because a layout may lack them.
    ASSERT_TRUE(bar.name && bar.track && bar.fill && bar.spark);
    EXPECT_EQ(bar.icon.has_value(), layout.icon);
    EXPECT_EQ(bar.time.has_value(), layout.time);
    EXPECT_EQ(world.get<ui::TextFont>(*bar.name)->font_size, layout.font_size);
    EXPECT_EQ(world.get<ui::Text>(*bar.name)->value, "");

    // The track is the column's width and the layout's height; the fill starts empty.
    EXPECT_EQ(ui_app.size(*bar.track), glm::vec2(layout.width, layout.bar_height));
    // Checks the style value; the next line checks that layout turns it into zero pixels.
    EXPECT_EQ(world.get<ui::Node>(*bar.fill)->width, ui::percent(0));
    EXPECT_EQ(ui_app.size(*bar.fill).x, 0.0f);
    EXPECT_EQ(world.get<ui::BackgroundColor>(*bar.fill)->color, cast_colors::fill);
    // The text row stands above the track.
    EXPECT_LE(ui_app.rect(*bar.name).max.y, ui_app.rect(*bar.track).min.y);
    // The spark reaches past the track's top and bottom, 2 px wide.
    const ui::Rect spark = ui_app.rect(*bar.spark);
    EXPECT_FLOAT_EQ(spark.size().x, 2.0f);
    EXPECT_LT(spark.min.y, ui_app.rect(*bar.track).min.y);
    EXPECT_GT(spark.max.y, ui_app.rect(*bar.track).max.y);
    // The gloss covers the fill, and so only the filled part.
    ASSERT_EQ(ui_app.children(*bar.fill).size(), 1u);

    if (bar.icon) {
        // Bar height, font size and a gap of 4: 13 + 12 + 4 = 29 for the normal layout. The
        // compact one has no icon and skips this block.
        const float side = layout.bar_height + layout.font_size + 4.0f;
        EXPECT_EQ(ui_app.size(*bar.icon), glm::vec2(side, side));
        EXPECT_LT(ui_app.rect(*bar.icon).max.x, ui_app.rect(*bar.track).min.x);
        EXPECT_EQ(ui_app.rect(*bar.icon).max.y, ui_app.rect(*bar.track).max.y)
            << "the icon sits on the bar's bottom edge";
    }
    if (bar.time) {
        EXPECT_GT(ui_app.rect(*bar.time).min.x, ui_app.rect(*bar.name).max.x);
    }
}

INSTANTIATE_TEST_SUITE_P(FrameLayouts, CastBarBuilder,
                         ::testing::Values(cast_layouts::normal, cast_layouts::compact));

TEST(CastBarLayouts, NormalAndCompactSizes) {
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(cast_layouts::normal, (CastBarLayout{140.0f, 13.0f, 12.0f, true, true}));
    EXPECT_EQ(cast_layouts::compact, (CastBarLayout{112.0f, 8.0f, 11.0f, false, false}));
    EXPECT_FLOAT_EQ(cast_layouts::normal.bar_height + cast_layouts::normal.font_size + 4.0f,
                    29.0f);
}

}  // namespace cast_bar_test
}  // namespace
}  // namespace vornhall::play
