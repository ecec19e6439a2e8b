/*
 * Checks how skins turn into drawn interface nodes, first through plain function calls and then in
 * a running app. The first two tests call the slicing arithmetic and the path store directly, with
 * no world. The rest share a fixture whose icon table and manifest stand in for streamed art: a
 * test fills them, spawns an entity, runs updates and reads back the components the skin plugin
 * left. A skin's look depends on both the image answer and the texture size in the manifest, so
 * tests control each separately. The last test runs no update, since the builders' entities exist
 * once their command queue is applied.
 */
#include "client/toolkit/skin.hpp"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/transform/transform.hpp"

#include "client/toolkit/tests/toolkit_fixtures.hpp"

namespace vornhall::toolkit {
namespace {
namespace skin_test {

using namespace ecs;
using Mode = transform::Visibility::Mode;

TEST(SkinImage, ModesGiveTheirSlicing) {
    const render::Handle<render::Image> image{7, 0};
    struct Case {
        const char* name;
        Skin skin;
        glm::uvec2 texture;
        float scale;
        ui::ImageNode wanted;
    };
    // Builds the expected node. Fields not set here keep their defaults, so a case states just the
    // values that depend on the mode.
    auto with = [&](ui::ImageMode mode, float stretch, ui::SliceBorder slice, float corner,
                    std::optional<ui::Rect> rect = std::nullopt) {
        ui::ImageNode node;
        node.image = image;
        node.mode = mode;
        node.stretch_value = stretch;
        node.slice = slice;
        node.max_corner_scale = corner;
        node.rect = rect;
        return node;
    };
    // The two pairs are opposite corners, so the region is 276 by 78 texels.
    const ui::Rect bar_rect{{118.0f, 2.0f}, {394.0f, 80.0f}};
    // Tiles are sized in interface units: 96 units of a 256 texel image give 96 / 256 = 0.375, and
    // a scale of 2 doubles that to 0.75. A frame's slices are a third of its texture, 96 / 3 = 32
    // texels, and its 10 unit corner then gives 10 / 32 = 0.3125.
    const Case cases[] = {
        {"stretch",
         Skin{"a", std::nullopt, SkinMode::Stretch},
         {64, 64},
         1.0f,
         with(ui::ImageMode::Stretch, 1.0f, {}, 1.0f)},
        {"tile at 1",
         Skin{"a", std::nullopt, SkinMode::Tile, 96.0f},
         {256, 256},
         1.0f,
         with(ui::ImageMode::Tiled, 0.375f, {}, 1.0f)},
        {"tile at 2",
         Skin{"a", std::nullopt, SkinMode::Tile, 96.0f},
         {256, 256},
         2.0f,
         with(ui::ImageMode::Tiled, 0.75f, {}, 1.0f)},
        {"frame",
         Skin{"a", std::nullopt, SkinMode::Frame, 10.0f},
         {96, 96},
         1.0f,
         with(ui::ImageMode::Sliced, 0.3125f, {32, 32, 32, 32}, 0.3125f)},
        // The bar's height comes from the rectangle (78 texels), not the texture (512).
        {"bar with a rect",
         Skin{"a", bar_rect, SkinMode::Bar, 54.0f, 36.0f},
         {512, 512},
         1.0f,
         with(ui::ImageMode::HorizontalBar, 1.0f, {54, 54, 0, 0}, 36.0f / 78.0f, bar_rect)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(skin_image(c.skin, image, c.texture, c.scale), c.wanted);
    }
}

TEST(SkinArts, AKeptPathOutlivesItsCallersTextAndIsKeptOnce) {
    SkinArts arts;
    std::string_view kept;
    {
        std::string path = "war3.w3mod/replaceabletextures/commandbuttons/btnrifleman.dds";
        kept = keep_art(arts, path);
        // Overwrites the characters at the same length, then lets the string go out of scope. A
        // view that still pointed at the caller's buffer could not pass the check below.
        path.assign(path.size(), 'x');
    }
    EXPECT_EQ(kept, "war3.w3mod/replaceabletextures/commandbuttons/btnrifleman.dds");
    const std::string_view again = keep_art(
        arts, std::string("war3.w3mod/replaceabletextures/commandbuttons/btnrifleman.dds"));
    EXPECT_EQ(again.data(), kept.data()) << "the same path gives the same text";
    EXPECT_EQ(keep_art(arts, "a.blp"), "a.blp");
    // Three calls with two distinct paths leave two entries, so the repeated path added nothing.
    EXPECT_EQ(arts.paths.size(), 2u);
}

class Skins : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugins(MinimalPlugins{}, SkinPlugin{});
        add_interface_decoration(app);
        // Only the empty store is created here, because load_manifest looks it up and needs it to
        // exist. With no manifest handle inserted, each test starts as if the manifest had not
        // arrived.
        world().init_resource<asset::Assets<wc3::ManifestAsset>>();
        world().insert_resource(ui::UiSurface{});
        // The table is shared with the app, so answers a test adds later are seen by the skins.
        world().insert_resource(IconSource{icons});
    }
    World& world() { return app.world(); }
    // Returns a copy, empty for an entity without children, so the list stays usable while later
    // updates change the world.
    std::vector<Entity> children(Entity e) {
        const Children* list = world().get<Children>(e);
        return list != nullptr ? list->list : std::vector<Entity>{};
    }

    App app;
    std::shared_ptr<test::TableIcons> icons = std::make_shared<test::TableIcons>();
};

// The image is ready from the start, so the missing texture size alone holds the skin back. Two
// updates show that the wait lasts beyond the first frame.
TEST_F(Skins, WaitForTheirTextureThenWearIt) {
    icons->ready("art/tile.dds", 3);
    Entity node = world().spawn(ui::Node{}, Skin{"art/tile.dds", std::nullopt, SkinMode::Tile,
                                                 96.0f, 0.0f, ui::white, true});
    app.update();
    app.update();
    EXPECT_FALSE(world().has<Worn>(node));
    EXPECT_FALSE(world().has<ui::ImageNode>(node));

    test::load_manifest(world(), test::manifest_with({{"art/tile.dds", {256, 256}}}));
    app.update();
    ASSERT_TRUE(world().has<Worn>(node));
    EXPECT_FLOAT_EQ(world().get<ui::ImageNode>(node)->stretch_value, 0.375f);
    EXPECT_TRUE(
        world().resource<SharpImages>().sources.contains(render::Handle<render::Image>{3, 0}));

    // A skin already worn must be worked out again when the surface scale changes: 96 * 2 / 256 =
    // 0.75.
    world().resource<ui::UiSurface>().scale_factor = 2.0f;
    app.update();
    EXPECT_FLOAT_EQ(world().get<ui::ImageNode>(node)->stretch_value, 0.75f);
}

// Two ways to lack art once a manifest is loaded: the frame's image is answered as missing, while
// the tile's image is ready but has no manifest entry. Both still count as worn, so neither waits
// forever.
TEST_F(Skins, MissingArtGetsAPlainLook) {
    test::load_manifest(world(), test::manifest_with({}));
    icons->answers["art/frame.dds"] = ImageAnswer{ArtState::Missing, {}};
    icons->ready("art/tile.dds", 4);
    Entity frame =
        world().spawn(ui::Node{}, Skin{"art/frame.dds", std::nullopt, SkinMode::Frame, 12.0f});
    Entity tile = world().spawn(ui::Node{}, Skin{"art/tile.dds", std::nullopt, SkinMode::Tile,
                                                 64.0f, 0.0f, ui::srgba(0.6f, 0.6f, 0.6f)});
    app.update();
    ASSERT_TRUE(world().has<Worn>(frame));
    EXPECT_EQ(world().get<ui::ImageNode>(frame), nullptr);
    EXPECT_EQ(world().get<ui::Node>(frame)->border, ui::UiRect::all(ui::px(1)));
    EXPECT_EQ(*world().get<ui::BorderColor>(frame),
              ui::BorderColor::all(panel_art::fallback_border));
    ASSERT_TRUE(world().has<Worn>(tile));
    const ui::Color plain = world().get<ui::BackgroundColor>(tile)->color;
    // The plain red is 0.35 of the tint's 0.6, which is 0.21; the tolerance absorbs float
    // rounding.
    EXPECT_NEAR(plain.r, 0.21f, 1e-5f);
    EXPECT_EQ(plain.a, 1.0f);
}

TEST_F(Skins, CarvedButtonsGetTheirArtAndLightUp) {
    Entity button = world().spawn(ui::Node{}, ui::BackgroundColor{ui::hex(0x334455)},
                                  ui::BorderColor::all(ui::hex(0xffffff)), HoverGlow{});
    world().insert(button, Carved{true});
    app.update();
    EXPECT_EQ(world().get<ui::BackgroundColor>(button)->color, ui::transparent);
    EXPECT_EQ(world().get<ui::BorderColor>(button)->top, ui::transparent);

    std::vector<Entity> parts = children(button);
    // Told apart by component, as the glow's place among the children is not fixed here. The art
    // pieces keep their child order, which the indexes below rely on.
    Entity glow;
    std::vector<Entity> art;
    for (Entity part : parts) {
        if (world().has<Glow>(part)) {
            glow = part;
        } else {
            art.push_back(part);
        }
    }
    ASSERT_EQ(art.size(), 3u);
    EXPECT_EQ(world().get<Skin>(art[0])->art, carved_art::background);
    EXPECT_EQ(world().get<ui::ZIndex>(art[0])->value, -3);
    EXPECT_EQ(world().get<Skin>(art[1])->art, carved_art::highlight);
    EXPECT_TRUE(world().has<LitGlow>(art[1]));
    EXPECT_EQ(world().get<ui::Node>(art[1])->left, ui::px(3));
    EXPECT_EQ(world().get<Skin>(art[2])->mode, SkinMode::Frame);
    EXPECT_EQ(world().get<ui::ZIndex>(art[2])->value, 1);
    // Started lit: the highlight shows at once.
    EXPECT_EQ(world().get<transform::Visibility>(art[1])->mode, Mode::Inherited);
    // The hover glow draws with the highlight art.
    ASSERT_FALSE(glow.is_null());
    ASSERT_NE(world().get<Skin>(glow), nullptr);
    EXPECT_EQ(world().get<Skin>(glow)->tint, ui::srgba(1.0f, 0.66f, 0.16f, 0.35f));

    // Advances the change tick before a write made outside the schedule, so the edit is stamped
    // later than the update before it. The same highlight entity is then hidden and shown again,
    // not respawned.
    world().increment_change_tick();
    world().get_mut<Carved>(button)->lit = false;
    app.update();
    EXPECT_EQ(world().get<transform::Visibility>(art[1])->mode, Mode::Hidden);
    world().increment_change_tick();
    world().get_mut<Carved>(button)->lit = true;
    app.update();
    EXPECT_EQ(world().get<transform::Visibility>(art[1])->mode, Mode::Inherited);
}

TEST_F(Skins, BuildersSpawnTheirDecoration) {
    Entity dialog = world().spawn(ui::Node{});
    {
        CommandQueue queue;
        Commands cmds(world(), queue);
        spawn_dialog_frame({dialog, cmds}, "");
        ChildSpawner panel = spawn_tooltip_panel({dialog, cmds}, "Title", "");
        cmds.spawn(ui::Text{"Content"}).set_parent(panel.entity);
        // The spawns are queued until this call, yet the panel's entity can already be named as a
        // parent above. Commands apply in order, which makes the dialog's strip its first child
        // and the tooltip panel its second.
        queue.apply(world());
    }
    const std::vector<Entity> top = children(dialog);
    ASSERT_EQ(top.size(), 2u);
    const Entity strip = top[0];
    EXPECT_EQ(world().get<ui::Node>(strip)->top, ui::px(-26));
    EXPECT_EQ(world().get<ui::ZIndex>(strip)->value, 4);
    const Entity plate = children(strip).at(0);
    EXPECT_EQ(world().get<ui::Node>(plate)->min_width, ui::px(180));
    EXPECT_EQ(world().get<Skin>(plate)->mode, SkinMode::Bar);
    EXPECT_EQ(world().get<ui::Text>(children(plate).at(0))->value, "");

    // Border, header row, divider, then the caller's content below the divider.
    const std::vector<Entity> inside = children(top[1]);
    ASSERT_EQ(inside.size(), 4u);
    EXPECT_EQ(world().get<ui::Node>(inside[0])->left, ui::px(-2));
    EXPECT_EQ(world().get<ui::ZIndex>(inside[0])->value, 1);
    EXPECT_EQ(children(inside[2]).size(), 3u);
    EXPECT_EQ(world().get<ui::Text>(inside[3])->value, "Content");
    for (Entity part : children(inside[2])) {
        EXPECT_EQ(*world().get<ui::Pickable>(part), ui::Pickable::ignore());
    }
}

}  // namespace skin_test
}  // namespace
}  // namespace vornhall::toolkit
