/*
 * Runs the interface decoration in small apps and checks what it adds to UI nodes: backing parts
 * for a Backdrop panel, a fading child for a HoverGlow button, and easing for a Smooth bar and its
 * trail. Tests change components by hand, call app.update() to run one frame and read the
 * components back. The glow and bar fixtures fix the frame step at 10 ms, so a frame count stands
 * for an exact time. The panel tests share a table of icons with the world, and its request count
 * shows whether images are looked up again.
 */
#include "client/toolkit/ui.hpp"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/transform/transform.hpp"

#include "client/toolkit/tests/toolkit_fixtures.hpp"

namespace vornhall::toolkit {
namespace {
namespace ui_test {

using namespace ecs;

class Panels : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugins(MinimalPlugins{});
        add_interface_decoration(app);
        world().init_resource<asset::Assets<wc3::ManifestAsset>>();
        world().insert_resource(ui::UiSurface{});
        icons->ready(panel_art::border, 1);
        icons->ready(panel_art::background, 2);
        world().insert_resource(IconSource{icons});
    }
    World& world() { return app.world(); }
    Entity spawn_panel(float thickness) { return world().spawn(ui::Node{}, Backdrop{thickness}); }
    std::vector<Entity> children(Entity e) {
        const Children* list = world().get<Children>(e);
        return list != nullptr ? list->list : std::vector<Entity>{};
    }

    App app;
    std::shared_ptr<test::TableIcons> icons = std::make_shared<test::TableIcons>();
};

TEST_F(Panels, WaitForTheManifestThenDressOnce) {
    Entity panel = spawn_panel(12.0f);
    app.update();
    app.update();
    EXPECT_FALSE(world().has<Dressed>(panel));
    EXPECT_TRUE(children(panel).empty());

    test::load_manifest(world(), test::manifest_with({{panel_art::border, {96, 96}},
                                                      {panel_art::background, {256, 256}}}));
    app.update();
    ASSERT_TRUE(world().has<Dressed>(panel));
    // The parts come in a fixed order that the tests index by: flat fill, tiled background,
    // border. Their z values -2, -1 and 1 put the first two behind the panel's own content at 0
    // and the border above it.
    std::vector<Entity> parts = children(panel);
    ASSERT_EQ(parts.size(), 3u);
    const ui::BackgroundColor* fill = world().get<ui::BackgroundColor>(parts[0]);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->color, panel_art::fill);
    EXPECT_EQ(world().get<ui::ZIndex>(parts[0])->value, -2);
    const ui::ImageNode* tiles = world().get<ui::ImageNode>(parts[1]);
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->mode, ui::ImageMode::Tiled);
    EXPECT_FLOAT_EQ(tiles->stretch_value, 0.5f);
    EXPECT_EQ(tiles->color, panel_art::background_tint);
    EXPECT_EQ(world().get<ui::ZIndex>(parts[1])->value, -1);

    const ui::ImageNode* border = world().get<ui::ImageNode>(parts[2]);
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->mode, ui::ImageMode::Sliced);
    // A third of the 96 px image is 32, so the corner slices are 32 px. Thickness 12 over slice 32
    // gives the scale 0.375, which draws a corner 12 units wide.
    EXPECT_EQ(border->slice, (ui::SliceBorder{32, 32, 32, 32}));
    EXPECT_FLOAT_EQ(border->stretch_value, 0.375f);
    EXPECT_FLOAT_EQ(border->max_corner_scale, 0.375f);
    EXPECT_EQ(*world().get<BackdropBorder>(parts[2]), (BackdropBorder{12.0f, 32.0f}));
    const ui::Node& frame = *world().get<ui::Node>(parts[2]);
    // The inset is -0.36 times the thickness, 12 * 0.36 = 4.32, and negative so that the frame
    // reaches outside the panel on all four sides.
    EXPECT_FLOAT_EQ(frame.left.value, -4.32f);
    EXPECT_EQ(frame.left, frame.right);
    EXPECT_EQ(frame.top, frame.bottom);
    EXPECT_EQ(frame.left, frame.top);
    EXPECT_EQ(world().get<ui::ZIndex>(parts[2])->value, 1);
    for (Entity part : parts) {
        EXPECT_EQ(*world().get<ui::Pickable>(part), ui::Pickable::ignore());
        EXPECT_EQ(world().get<ui::Node>(part)->position_type, ui::PositionType::Absolute);
    }

    world().get_mut<Backdrop>(panel)->thickness = 20.0f;
    for (int i = 0; i < 5; ++i) {
        app.update();
    }
    EXPECT_EQ(children(panel).size(), 3u);
    // After the first frame the images come from the cache.
    EXPECT_EQ(icons->requests, 2);
}

// BackdropBorder holds a border's thickness and slice, from which a new surface scale gives 12 /
// 32 * 2 = 0.75. The tiled background of an existing panel is not rewritten and stays at 0.5,
// while a panel dressed after the change starts at 1.0.
TEST_F(Panels, AScaleChangeReslicesBordersAndLaterPanels) {
    // The background is left out of this manifest and still gets its image, so the tiles depend on
    // the icon table, while the border needs a listed size.
    test::load_manifest(world(), test::manifest_with({{panel_art::border, {96, 96}}}));
    Entity first = spawn_panel(12.0f);
    app.update();
    const Entity first_border = children(first)[2];

    world().resource<ui::UiSurface>().scale_factor = 2.0f;
    Entity second = spawn_panel(12.0f);
    app.update();
    const ui::ImageNode& rewritten = *world().get<ui::ImageNode>(first_border);
    EXPECT_FLOAT_EQ(rewritten.stretch_value, 0.75f);
    EXPECT_FLOAT_EQ(rewritten.max_corner_scale, 0.75f);
    EXPECT_EQ(rewritten.slice, (ui::SliceBorder{32, 32, 32, 32}));
    EXPECT_FLOAT_EQ(world().get<ui::ImageNode>(children(first)[1])->stretch_value, 0.5f);

    std::vector<Entity> later = children(second);
    ASSERT_EQ(later.size(), 3u);
    EXPECT_FLOAT_EQ(world().get<ui::ImageNode>(later[1])->stretch_value, 1.0f);
    EXPECT_FLOAT_EQ(world().get<ui::ImageNode>(later[2])->stretch_value, 0.75f);
}

TEST_F(Panels, AlreadyDressedNodesAndGonePanelsGetNothing) {
    test::load_manifest(world(), test::manifest_with({{panel_art::border, {96, 96}}}));
    Entity dressed = world().spawn(ui::Node{}, Dressed{});
    // Dressed is already present when Backdrop arrives, so no frame sees this node as undressed.
    world().insert(dressed, Backdrop{8.0f});
    Entity gone = spawn_panel(8.0f);
    // NOTE: a system queued after the dressing despawns the panel before its dressing applies.
    app.add_systems(Update,
                    system([gone](Commands cmds) { cmds.despawn(gone); }).after(dress_backdrops));
    app.update();
    EXPECT_TRUE(children(dressed).empty());
    EXPECT_FALSE(world().is_alive(gone));
}

// Loading a manifest, even an empty one, is enough to get a panel dressed. Without a usable border
// image the third part falls back to a 2 px coloured outline and carries no ImageNode; the fill is
// the same as with art.
TEST_F(Panels, MissingArtGivesAPlainFrame) {
    // Table: what is missing → a plain panel all the same.
    struct Case {
        const char* name;
        bool has_source;
        bool lists_border;
    };
    for (const Case& c :
         {Case{"no image source", false, true}, Case{"not in the manifest", true, false}}) {
        SCOPED_TRACE(c.name);
        App plain;
        plain.add_plugins(MinimalPlugins{});
        add_interface_decoration(plain);
        plain.world().init_resource<asset::Assets<wc3::ManifestAsset>>();
        if (c.has_source) {
            plain.world().insert_resource(IconSource{icons});
        }
        test::load_manifest(plain.world(),
                            c.lists_border ? test::manifest_with({{panel_art::border, {96, 96}}})
                                           : test::manifest_with({}));
        Entity panel = plain.world().spawn(ui::Node{}, Backdrop{12.0f});
        plain.update();
        ASSERT_TRUE(plain.world().has<Dressed>(panel));
        const std::vector<Entity> parts = plain.world().get<Children>(panel)->list;
        ASSERT_EQ(parts.size(), 3u);
        EXPECT_EQ(plain.world().get<ui::BackgroundColor>(parts[0])->color, panel_art::fill);
        EXPECT_EQ(plain.world().get<ui::ImageNode>(parts[2]), nullptr);
        EXPECT_EQ(*plain.world().get<ui::BorderColor>(parts[2]),
                  ui::BorderColor::all(panel_art::fallback_border));
        EXPECT_EQ(plain.world().get<ui::Node>(parts[2])->border, ui::UiRect::all(ui::px(2)));
    }
}

// The child that carries the glow is made in the first frame, which is why SetUp runs an update
// before it looks the child up. That frame has no elapsed time, so the level still starts at 0.
class Glows : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugins(MinimalPlugins{});
        add_interface_decoration(app);
        test::use_fixed_step(app, std::chrono::milliseconds(10));
        button = app.world().spawn(ui::Node{}, HoverGlow{});
        app.update();
        glow = app.world().get<Children>(button)->list.at(0);
    }
    float level() { return app.world().get<Glow>(glow)->level; }
    transform::Visibility::Mode shown() {
        return app.world().get<transform::Visibility>(glow)->mode;
    }

    App app;
    Entity button;
    Entity glow;
};

// Rising for 4 frames of 10 ms reaches 0.5, or 0.125 a frame, while the fall from 0.5 needs 8
// frames, so the glow goes out more slowly than it comes in. At level 0 it must be Hidden again
// and not merely transparent.
TEST_F(Glows, RiseWhileHoveredAndFadeOutAfter) {
    EXPECT_EQ(level(), 0.0f);
    EXPECT_EQ(shown(), transform::Visibility::Mode::Hidden);
    EXPECT_EQ(*app.world().get<ui::Pickable>(glow), ui::Pickable::ignore());
    EXPECT_EQ(app.world().get<ui::ZIndex>(glow)->value, -1);

    *app.world().get_mut<ui::Interaction>(button) = ui::Interaction::Hovered;
    for (int i = 0; i < 4; ++i) {
        app.update();
    }
    EXPECT_NEAR(level(), 0.5f, 1e-5f);
    EXPECT_NEAR(app.world().get<ui::BackgroundColor>(glow)->color.a, 0.09f, 1e-5f);
    EXPECT_EQ(shown(), transform::Visibility::Mode::Inherited);

    *app.world().get_mut<ui::Interaction>(button) = ui::Interaction::None;
    for (int i = 0; i < 7; ++i) {
        app.update();
    }
    EXPECT_GT(level(), 0.0f);
    app.update();
    EXPECT_EQ(level(), 0.0f);
    EXPECT_EQ(shown(), transform::Visibility::Mode::Hidden);

    // A glow at rest must not be written, because a write marks the component changed and wakes
    // whatever reacts to changes.
    FrameWrites idle = count_frame_writes(app, 5);
    idle.by_type.erase("Time");
    idle.by_type.erase("RealTime");
    EXPECT_EQ(idle.by_type.count("Glow"), 0u) << idle.describe();
    EXPECT_EQ(idle.by_type.count("BackgroundColor"), 0u) << idle.describe();
}

// Pressed raises the level as Hovered does. The alpha goes to the image, 0.35 after 8 frames, and
// the background's alpha is 0 so that the glow is not drawn twice.
TEST_F(Glows, AGlowWithAnImageFadesItsImage) {
    app.world().insert(glow, ui::ImageNode{});
    *app.world().get_mut<ui::Interaction>(button) = ui::Interaction::Pressed;
    for (int i = 0; i < 8; ++i) {
        app.update();
    }
    EXPECT_NEAR(app.world().get<ui::ImageNode>(glow)->color.a, 0.35f, 1e-5f);
    EXPECT_EQ(app.world().get<ui::BackgroundColor>(glow)->color.a, 0.0f);
}

// The bar's Node width is both input and output: a test writes the wanted width there, and the
// system eases the same field towards it from the level kept in Smooth. The trail is a separate
// node that Smooth refers to by entity.
class Bars : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugins(MinimalPlugins{});
        add_interface_decoration(app);
        test::use_fixed_step(app, std::chrono::milliseconds(10));
        ui::Node trail_node;
        trail_node.width = ui::percent(100);
        trail = app.world().spawn(trail_node);
        ui::Node bar_node;
        bar_node.width = ui::percent(100);
        Smooth smooth;
        smooth.trail = trail;
        smooth.trail_level = 100;
        smooth.target = 100;
        smooth.current = 100;
        smooth.written = 100;
        bar = app.world().spawn(bar_node, smooth);
        // NOTE: the first frame of an app has no elapsed time.
        app.update();
    }
    float width(Entity e) { return app.world().get<ui::Node>(e)->width.value; }
    void set_width(float percent, bool snap = false) {
        app.world().get_mut<ui::Node>(bar)->width = ui::percent(percent);
        app.world().get_mut<Smooth>(bar)->snap = snap;
    }

    App app;
    Entity trail;
    Entity bar;
};

TEST_F(Bars, EaseDownWithATrailThatHoldsThenDrains) {
    // NOTE: the play phases are not configured here, so the bar system runs every frame.
    set_width(40.0f);
    app.update();
    // The share of the 60-point gap closed in one 10 ms frame is 1 - exp(-0.25), about 0.221, so
    // the bar stands near 86.7 after it.
    const float closed = (100.0f - width(bar)) / 60.0f;
    EXPECT_NEAR(closed, 1.0f - std::exp(-0.25f), 1e-4f);
    EXPECT_EQ(width(trail), 100.0f);

    int frames = 1;
    while (width(bar) != 40.0f && frames < 200) {
        app.update();
        ++frames;
        EXPECT_EQ(width(trail), 100.0f);
    }
    ASSERT_EQ(width(bar), 40.0f);
    // The last drop restarted the hold: 0.25 s of trail at 100.
    for (int i = 0; i < 23; ++i) {
        app.update();
    }
    EXPECT_EQ(width(trail), 100.0f);
    // The frame on which the trail starts is left open by a few, since summed 10 ms steps may land
    // just to either side of 0.25 s. It must move 24 to 26 frames after the bar arrives.
    int held = 23;
    while (width(trail) == 100.0f && held < 30) {
        app.update();
        ++held;
    }
    EXPECT_LE(held, 26);
    EXPECT_NEAR(width(trail), 100.0f - 1.4f, 1e-3f);
    for (int i = 0; i < 100; ++i) {
        app.update();
        EXPECT_GE(width(trail), width(bar));
    }
    EXPECT_EQ(width(trail), 40.0f);
}

// A snap moves bar and trail together with no hold. On the way up the trail must not lag behind
// the bar.
TEST_F(Bars, RisingBarsPullTheTrailAlongAndSnapsJump) {
    set_width(40.0f, true);
    app.update();
    EXPECT_EQ(width(bar), 40.0f);
    EXPECT_EQ(width(trail), 40.0f);

    set_width(80.0f);
    for (int i = 0; i < 60; ++i) {
        app.update();
        EXPECT_GE(width(trail), width(bar));
    }
    EXPECT_EQ(width(bar), 80.0f);
    EXPECT_EQ(width(trail), 80.0f);

    // A change below the threshold is no new target.
    app.world().get_mut<ui::Node>(bar)->width = ui::percent(80.0005f);
    app.update();
    EXPECT_EQ(app.world().get<Smooth>(bar)->target, 80.0f);
}

}  // namespace ui_test
}  // namespace
}  // namespace vornhall::toolkit
