/*
 * Checks the gloss laid over a bar's fill, first as plain style values and then as laid-out
 * pixels. The first test compares the node from `new_full_node` field by field. The second builds
 * real bars, a track holding a trail and a fill with the gloss as the fill's child, and measures
 * them after layout. Since the gloss takes its size from the fill, its width has to follow the
 * filled share.
 */
#include "client/play/shared/bar_gloss.hpp"

#include <numbers>

#include <gtest/gtest.h>

#include "engine/app/time.hpp"

#include "client/play/frames/tests/layout_fixture.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play {
namespace {
namespace bar_gloss_test {

using namespace ecs;

TEST(BarGloss, ASheenOverADarkFootWithADarkTopEdge) {
    const FullNode gloss = new_full_node();
    EXPECT_EQ(gloss.node.position_type, ui::PositionType::Absolute);
    EXPECT_EQ(gloss.node.left, ui::px(0));
    EXPECT_EQ(gloss.node.top, ui::px(0));
    EXPECT_EQ(gloss.node.width, ui::percent(100));
    EXPECT_EQ(gloss.node.height, ui::percent(100));
    EXPECT_EQ(gloss.node.border, (ui::UiRect{ui::px(0), ui::px(0), ui::px(1), ui::px(0)}));
    EXPECT_EQ(gloss.border, ui::BorderColor::all(ui::srgba(0.0f, 0.0f, 0.0f, 0.45f)));
    EXPECT_EQ(gloss.pickable, ui::Pickable::ignore());

    ui::Gradient expected;
    expected.kind = ui::Gradient::Kind::Linear;
    expected.angle = std::numbers::pi_v<float>;
    expected.color_space = ui::InterpolationColorSpace::Oklab;
    // Between 0.38 and 0.7 both stops have alpha 0, so the middle of the bar keeps its own colour;
    // white fades out above that and black fades in below it.
    expected.stops = {{ui::srgba(1.0f, 1.0f, 1.0f, 0.28f), 0.0f, 0.5f},
                      {ui::srgba(1.0f, 1.0f, 1.0f, 0.0f), 0.38f, 0.5f},
                      {ui::srgba(0.0f, 0.0f, 0.0f, 0.0f), 0.7f, 0.5f},
                      {ui::srgba(0.0f, 0.0f, 0.0f, 0.22f), 1.0f, 0.5f}};
    EXPECT_EQ(gloss.gradient, ui::BackgroundGradient{{expected}});
}

TEST(BarGloss, CoversOnlyTheFilledPartAndAnUnnamedTrailStaysEmpty) {
    test::LayoutApp ui_app;
    ui_app.app.add_systems(Update, smooth_bars);
    struct Bar {
        Entity fill;
        Entity gloss;
        Entity trail;
    };
    // Builds a 150 by 18 px track whose fill is `percent` wide. The entities are handed out
    // through `bar`, which the inner lambda fills by reference while the tree is being built.
    auto spawn_bar = [&](float percent) {
        Bar bar;
        ui_app.build([&](Commands& cmds) {
            ui::Node track_style;
            track_style.width = ui::px(150);
            track_style.height = ui::px(18);
            const Entity track = cmds.spawn(track_style).id();
            bar.trail = spawn_bar_trail({track, cmds});
            ui::Node fill_style = full_size_node();
            fill_style.width = ui::percent(percent);
            bar.fill = cmds.spawn(fill_style).set_parent(track).id();
            bar.gloss = spawn_full_node({bar.fill, cmds});
            return track;
        });
        return bar;
    };
    const Bar empty = spawn_bar(0.0f);
    const Bar full = spawn_bar(100.0f);
    ui_app.lay_out();
    ui_app.lay_out();

    // The gloss is 100% of its fill: 0% of 150 px gives a width of 0, 100% gives 150. The height
    // stays 18 px in both cases.
    EXPECT_EQ(ui_app.size(empty.gloss), glm::vec2(0.0f, 18.0f));
    EXPECT_EQ(ui_app.size(full.gloss), glm::vec2(150.0f, 18.0f));
    EXPECT_EQ(ui_app.rect(full.gloss).min, ui_app.rect(full.fill).min);
    for (const Bar& bar : {empty, full}) {
        // `smooth_bars` is in the app's schedule, yet both trails must keep a width of 0, the full
        // bar's included.
        EXPECT_EQ(ui_app.world().get<ui::Node>(bar.trail)->width, ui::percent(0));
        EXPECT_EQ(ui_app.size(bar.trail).x, 0.0f);
        EXPECT_EQ(ui_app.world().get<ui::BackgroundColor>(bar.trail)->color, gloss::trail);
        EXPECT_EQ(*ui_app.world().get<ui::Pickable>(bar.trail), ui::Pickable::ignore());
    }
}

}  // namespace bar_gloss_test
}  // namespace
}  // namespace vornhall::play
