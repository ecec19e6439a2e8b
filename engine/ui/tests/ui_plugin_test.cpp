#include "engine/ui/ui_plugin.hpp"

#include <string>
#include <vector>

#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

namespace vornhall::ui {
namespace {
namespace ui_plugin_test {

/// A node style set up by `edit`.
template <class F>
Node style(F edit) {
    Node n;
    edit(n);
    return n;
}

using namespace vornhall::ecs;

class UiApp : public ::testing::Test {
protected:
    UiApp() {
        app.add_plugins(input::InputPlugin{}, UiPlugin{});
        app.world().insert_resource(UiSurface{glm::vec2(800.0f, 600.0f), 1.0f});
    }

    World& world() { return app.world(); }
    void frame() {
        world().increment_change_tick();
        app.update();
        // NOTE: writes made between frames then count as newer than every system's last run.
        world().increment_change_tick();
    }
    Entity spawn_child(Entity parent, Node node) {
        Entity child = world().spawn(std::move(node));
        EXPECT_TRUE(world().set_parent(child, parent));
        return child;
    }
    Rect rect(Entity e) { return world().get<ComputedNode>(e)->rect(); }
    std::uint64_t layout_runs() { return world().resource<UiLayoutStats>().runs; }

    App app;
};

TEST_F(UiApp, LaysOutAtTheSurfaceSizeOnlyWhenSomethingChanged) {
    Node root_style;
    root_style.width = percent(100);
    root_style.height = percent(100);
    root_style.flex_direction = FlexDirection::Column;
    root_style.padding = UiRect::all(px(10));
    Entity root = world().spawn(root_style);
    Entity bar = spawn_child(root, style([](Node& n) { n.height = px(40); }));
    Entity body = spawn_child(root, style([](Node& n) { n.flex_grow = 1; }));
    frame();
    EXPECT_EQ(rect(root), (Rect{{0, 0}, {800, 600}}));
    EXPECT_EQ(rect(bar), (Rect{{10, 10}, {790, 50}}));
    EXPECT_EQ(rect(body), (Rect{{10, 50}, {790, 590}}));
    EXPECT_EQ(world().resource<UiStack>().nodes, (std::vector<Entity>{root, bar, body}));

    const std::uint64_t runs = layout_runs();
    FrameWrites steady = count_frame_writes(app, 3);
    // NOTE: the input plugin starts a new input frame every frame.
    steady.by_type.erase("InputState");
    EXPECT_TRUE(steady.by_type.empty()) << steady.describe();
    EXPECT_EQ(layout_runs(), runs);
    // Hierarchies outside the interface don't disturb it.
    Entity scenery = world().spawn(Name{"scenery"});
    Entity prop = world().spawn(Name{"prop"});
    ASSERT_TRUE(world().set_parent(prop, scenery));
    frame();
    EXPECT_EQ(layout_runs(), runs);

    world().get_mut<Node>(bar)->height = px(100);
    frame();
    EXPECT_EQ(layout_runs(), runs + 1);
    EXPECT_EQ(rect(body), (Rect{{10, 110}, {790, 590}}));

    world().resource_mut<UiSurface>()->size = glm::vec2(400.0f, 300.0f);
    frame();
    EXPECT_EQ(rect(body), (Rect{{10, 110}, {390, 290}}));

    world().resource_mut<UiScale>()->value = 2.0f;
    frame();
    EXPECT_EQ(rect(bar), (Rect{{20, 20}, {380, 220}}));
    EXPECT_FLOAT_EQ(world().get<ComputedNode>(bar)->inverse_scale_factor, 0.5f);

    world().despawn(bar);
    frame();
    EXPECT_EQ(rect(body), (Rect{{20, 20}, {380, 280}}));
}

TEST_F(UiApp, StacksByZIndexThenSpawnOrder) {
    Entity root = world().spawn(Node{});
    Entity a = spawn_child(root, Node{});
    Entity b = spawn_child(root, Node{});
    Entity c = spawn_child(root, Node{});
    world().insert(a, ZIndex{1});
    world().insert(c, ZIndex{-1});
    Entity overlay = world().spawn(Node{}, GlobalZIndex{5});
    Entity lifted = spawn_child(b, Node{});
    world().insert(lifted, GlobalZIndex{10});
    Entity under = world().spawn(Node{}, GlobalZIndex{-1});
    frame();
    EXPECT_EQ(world().resource<UiStack>().nodes,
              (std::vector<Entity>{under, root, c, b, a, overlay, lifted}));
    EXPECT_EQ(world().get<ComputedNode>(a)->stack_index, 4u);
}

TEST_F(UiApp, ClipsToScrollAreasAndHidesWhatIsNotDisplayed) {
    Node area = style([](Node& n) {
        n.width = px(100);
        n.height = px(50);
    });
    area.overflow = Overflow::clip();
    area.padding = UiRect::all(px(5));
    Entity root = world().spawn(area);
    Entity inside = spawn_child(root, style([](Node& n) {
                                    n.width = px(200);
                                    n.height = px(200);
                                }));
    Entity hidden = spawn_child(root, style([](Node& n) { n.display = Display::None; }));
    Entity below_hidden = spawn_child(hidden, Node{});
    frame();
    ASSERT_TRUE(world().get<ComputedNode>(inside)->clip.has_value());
    EXPECT_EQ(*world().get<ComputedNode>(inside)->clip, (Rect{{0, 0}, {100, 50}}));
    EXPECT_FALSE(world().get<ComputedNode>(root)->clip.has_value());
    EXPECT_FALSE(world().get<ComputedNode>(hidden)->is_visible);
    EXPECT_FALSE(world().get<ComputedNode>(below_hidden)->is_visible);
    world().insert(root, transform::Visibility{transform::Visibility::Mode::Hidden});
    frame();
    EXPECT_FALSE(world().get<ComputedNode>(inside)->is_visible);
}

TEST_F(UiApp, TransformsMoveDrawingWithoutMovingLayout) {
    Entity root = world().spawn(style([](Node& n) {
        n.width = px(100);
        n.height = px(100);
    }));
    Entity child = spawn_child(root, style([](Node& n) {
                                   n.width = px(40);
                                   n.height = px(20);
                               }));
    UiTransform turn;
    turn.translation = Val2{px(10), percent(50)};
    turn.rotation = glm::radians(90.0f);
    turn.scale = glm::vec2(2.0f);
    world().insert(root, turn);
    frame();
    EXPECT_EQ(rect(child), (Rect{{0, 0}, {40, 20}}));
    const UiGlobalTransform& global = *world().get<UiGlobalTransform>(child);
    // The root's centre moves to (60, 100); the child's centre (-30, -40) from it turns and
    // doubles.
    const glm::vec2 centre = global.apply(glm::vec2(0.0f));
    EXPECT_NEAR(centre.x, 60.0f + 80.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 100.0f - 60.0f, 1e-3f);
}

TEST_F(UiApp, PixelTranslationsScaleLikeOtherPixelLengths) {
    world().insert_resource(UiSurface{glm::vec2(800.0f, 600.0f), 1.5f});
    world().insert_resource(UiScale{2.0f});
    Entity box = world().spawn(style([](Node& n) {
        n.width = px(40);
        n.height = px(20);
    }));
    UiTransform shift;
    shift.translation = Val2{px(10), px(-4)};
    world().insert(box, shift);
    frame();
    // Three physical pixels per logical pixel: the box is 120 × 60, its centre (60, 30).
    EXPECT_EQ(rect(box), (Rect{{0, 0}, {120, 60}}));
    const glm::vec2 centre = world().get<UiGlobalTransform>(box)->apply(glm::vec2(0.0f));
    EXPECT_NEAR(centre.x, 60.0f + 30.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 30.0f - 12.0f, 1e-3f);
}

TEST_F(UiApp, RebuildsTheDrawListOnlyWhenSomethingDrawnChanged) {
    world().init_resource<render::RenderWorld>();
    Node square;
    square.width = px(10);
    square.height = px(10);
    Entity root = world().spawn(Node{});
    Entity box = spawn_child(root, square);
    world().insert(box, BackgroundColor{hex(0xff0000)});
    frame();
    const render::UiDrawList& list = world().resource<render::RenderWorld>().ui;
    ASSERT_EQ(list.quads.size(), 1u);
    EXPECT_EQ(list.quads[0].color, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(list.quads[0].rect, glm::vec4(-5.0f, -5.0f, 10.0f, 10.0f));
    EXPECT_EQ(list.quads[0].translation, glm::vec2(5.0f, 5.0f));

    FrameWrites steady = count_frame_writes(app, 2);
    steady.by_type.erase("InputState");
    EXPECT_TRUE(steady.by_type.empty()) << steady.describe();

    world().increment_change_tick();
    world().insert(box, BackgroundColor{hex(0x0000ff)});
    frame();
    ASSERT_EQ(list.quads.size(), 1u);
    EXPECT_EQ(list.quads[0].color, glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
    world().remove<BackgroundColor>(box);
    frame();
    EXPECT_TRUE(list.quads.empty());
}

}  // namespace ui_plugin_test
}  // namespace
}  // namespace vornhall::ui
