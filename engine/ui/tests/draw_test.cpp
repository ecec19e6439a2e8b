/*
 * Checks the colours of gradient ramps, then the quads the interface puts into the RenderWorld for
 * images, sliced frames, borders, outlines and shadows. The ramp test samples a generated image
 * directly, while the fixture tests build a small node tree, run one update per arrangement and
 * read the resulting quads by index. Those indices rest on the order in which nodes are added to
 * the root and on the order of the parts within a node, so adding a node or a visible part shifts
 * the later ones. The last test stands apart with its own App, because it also needs the asset
 * plugin to follow an image from its asset to its uploaded pixels.
 */
#include "engine/ui/draw.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/asset/asset_plugin.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/ui/ui_plugin.hpp"

namespace vornhall::ui {
namespace {
namespace draw_test {

using namespace vornhall::ecs;

// Reads the RGBA texel of the top row that holds position t, taking the ramp to be 256 texels
// wide. For example 0.5 reads texel 128 and 0.4 reads texel 102, while 1.0 would give 256 and is
// held at 255. A negative t has no such guard.
glm::u8vec4 ramp_at(const render::Image& ramp, float t) {
    const int x = std::min(255, static_cast<int>(t * 256.0f));
    const std::uint8_t* p = &ramp.level_bytes(0)[static_cast<std::size_t>(x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(GradientRamp, MixesInItsColourSpaceAndHonoursHints) {
    Gradient gradient;
    gradient.stops = {ColorStop{hex(0xff0000), std::nullopt, 0.5f},
                      ColorStop{hex(0x0000ff), std::nullopt, 0.5f}};
    gradient.color_space = InterpolationColorSpace::Srgb;
    // Texel 128 lies just past the middle, so red has dropped to about 127 while blue has risen to
    // about 128.
    const glm::u8vec4 srgb_middle = ramp_at(make_gradient_ramp(gradient), 0.5f);
    EXPECT_NEAR(srgb_middle.r, 127, 2);
    EXPECT_NEAR(srgb_middle.b, 128, 2);
    gradient.color_space = InterpolationColorSpace::LinearRgb;
    const glm::u8vec4 linear_middle = ramp_at(make_gradient_ramp(gradient), 0.5f);
    // Half of each colour in linear light encodes to about 0.735 in sRGB, and 0.735 × 255 is about
    // 188. That makes this middle clearly brighter than the 127 of the sRGB mix.
    EXPECT_NEAR(linear_middle.r, 188, 2);
    EXPECT_NEAR(linear_middle.b, 188, 2);
    gradient.color_space = InterpolationColorSpace::Oklab;
    const glm::u8vec4 oklab_middle = ramp_at(make_gradient_ramp(gradient), 0.5f);
    // The Oklab middle is pinned only loosely: both channels stay well lit, and the result must
    // differ from the linear mix, which would catch the two spaces sharing one path.
    EXPECT_GT(oklab_middle.r, 100);
    EXPECT_GT(oklab_middle.b, 100);
    EXPECT_NE(oklab_middle, linear_middle);

    // A hint at a quarter puts the half-way colour there; stops before 0 and after 1 clamp.
    gradient.color_space = InterpolationColorSpace::Srgb;
    // The hint belongs to the stop that begins the segment, so the first stop's hint moves the
    // midpoint between red and blue. The 0.5 used so far is the even mix.
    gradient.stops[0].hint = 0.25f;
    EXPECT_NEAR(ramp_at(make_gradient_ramp(gradient), 0.25f).r, 127, 3);
    Gradient banded;
    banded.color_space = InterpolationColorSpace::Srgb;
    // Two stops at the same position 0.5 make a hard edge: texel 102 is still pure red and texel
    // 153 already pure green, with no blend on either side. The last stop has no position of its
    // own and repeats the green, so the second half stays flat.
    banded.stops = {ColorStop{hex(0xff0000), 0.0f, 0.5f}, ColorStop{hex(0xff0000), 0.5f, 0.5f},
                    ColorStop{hex(0x00ff00), 0.5f, 0.5f},
                    ColorStop{hex(0x00ff00), std::nullopt, 0.5f}};
    const render::Image bands = make_gradient_ramp(banded);
    EXPECT_EQ(ramp_at(bands, 0.4f), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(ramp_at(bands, 0.6f), glm::u8vec4(0, 255, 0, 255));
}

// Sets up a 400 × 300 surface with one column as the root. Tests add children to it, call
// app.update() once the tree is ready, and then look at quads().
class UiDraw : public ::testing::Test {
protected:
    UiDraw() {
        app.add_plugins(input::InputPlugin{}, UiPlugin{});
        world().init_resource<render::RenderWorld>();
        world().insert_resource(UiSurface{glm::vec2(400.0f, 300.0f), 1.0f});
        Node column;
        column.flex_direction = FlexDirection::Column;
        // Start alignment keeps a child at its own width; the default would stretch it across the
        // column and hide the natural size of an image.
        column.align_items = AlignItems::Start;
        root = world().spawn(column);
    }
    World& world() { return app.world(); }
    Entity add(Node node) {
        Entity e = world().spawn(std::move(node));
        // A non-fatal check, since the fatal ASSERT macros can't be used in a function that
        // returns a value.
        EXPECT_TRUE(world().set_parent(e, root));
        return e;
    }
    // The list as the latest update left it. It is looked up on each call, so a test should call
    // it again after an update instead of keeping an element from before.
    const std::vector<render::UiQuad>& quads() {
        return world().resource<render::RenderWorld>().ui.quads;
    }

    App app;
    Entity root;
};

TEST_F(UiDraw, ImagesSizeTheirNodeAndSliceIntoNinePieces) {
    render::RenderWorld& pixels = world().resource<render::RenderWorld>();
    const render::Handle<render::Image> image =
        pixels.images.add(render::make_solid_image(30, 20, glm::u8vec4(255)));
    ImageNode natural;
    natural.image = image;
    Entity picture = add(Node{});
    world().insert(picture, natural);
    Node framed;
    framed.width = px(100);
    framed.height = px(60);
    Entity frame = add(framed);
    ImageNode sliced;
    sliced.image = image;
    sliced.mode = ImageMode::Sliced;
    sliced.slice = SliceBorder{5, 5, 4, 4};
    world().insert(frame, sliced);
    app.update();
    EXPECT_EQ(world().get<ComputedNode>(picture)->size, glm::vec2(30.0f, 20.0f));
    // One quad for the plain picture, which was added first, and nine for the sliced frame, so the
    // frame's pieces are 1 to 9.
    ASSERT_EQ(quads().size(), 10u);
    // The corners keep their texels; the centre stretches over the rest.
    const render::UiQuad& top_left = quads()[1];
    // Rects are x, y, width and height measured from the node's centre: a 100 × 60 node starts at
    // -50, -30. The centre piece then starts 5 and 4 further in and keeps 100 - 10 = 90 by 60 - 8
    // = 52.
    EXPECT_EQ(top_left.rect, glm::vec4(-50.0f, -30.0f, 5.0f, 4.0f));
    const render::UiQuad& centre = quads()[5];
    EXPECT_EQ(centre.rect, glm::vec4(-45.0f, -26.0f, 90.0f, 52.0f));
    // The left cut is at texel 5, and the sampled area starts half a texel further in, at 5.5 of
    // 30, so that filtering at the edge doesn't blend in the border's texels.
    EXPECT_NEAR(centre.uv.x, 5.5f / 30.0f, 1e-5f);
}

TEST_F(UiDraw, ASlicedFramesClearCentreIsLeftOutButNotOneThatFilteringCanSee) {
    // A 24 x 24 frame cut at 8 texels: an opaque ring, a clear gap of one texel inside it and
    // the centre, tiled at half size over a 100 x 80 node.
    struct Case {
        const char* name;
        glm::ivec2 opaque_texel;
        bool draws_centre;
    };
    const Case cases[] = {
        {"all clear inside the ring", {0, 0}, false},
        {"one texel of the centre shows", {12, 11}, true},
        {"a texel next to the centre, read when filtering", {7, 12}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        render::Image art = render::make_solid_image(24, 24, glm::u8vec4(0));
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                // Texels 0 to 6 and 17 to 23 are opaque, which leaves 7 to 16 clear, while the
                // centre slice is 8 to 15. The case with texel 0, 0 therefore adds nothing new, as
                // that texel is already part of the ring.
                const bool ring = x < 7 || y < 7 || x > 16 || y > 16;
                if (ring || glm::ivec2(x, y) == c.opaque_texel) {
                    (*art.data)[(static_cast<std::size_t>(y) * 24 + x) * 4 + 3] = 255;
                }
            }
        }
        render::RenderWorld& pixels = world().resource<render::RenderWorld>();
        ImageNode sliced;
        sliced.image = pixels.images.add(std::move(art));
        sliced.mode = ImageMode::Sliced;
        sliced.slice = SliceBorder{8, 8, 8, 8};
        sliced.stretch_value = 0.5f;
        Node framed;
        framed.width = px(100);
        framed.height = px(80);
        const Entity frame = add(framed);
        world().insert(frame, sliced);
        app.update();
        // Eight pieces around the centre; the centre is tiled in pieces of 4 x 4 pixels.
        EXPECT_EQ(quads().size(), c.draws_centre ? 8u + 21u * 16u : 8u);
        // Removed before the next case, or its quads would be counted there too. The count above
        // is a non-fatal check, so this line runs even when a case fails.
        world().despawn(frame);
    }
}

TEST_F(UiDraw, AStretchedImageRoundsWithItsBorderlessNode) {
    render::RenderWorld& pixels = world().resource<render::RenderWorld>();
    const render::Handle<render::Image> image =
        pixels.images.add(render::make_solid_image(16, 16, glm::u8vec4(255)));
    Node round;
    round.width = px(40);
    round.height = px(40);
    ImageNode stretched;
    stretched.image = image;
    const Entity plain = add(round);
    world().insert(plain, stretched, BorderRadius::all(percent(50)));
    Node framed = round;
    framed.border = UiRect::all(px(4));
    const Entity bordered = add(framed);
    world().insert(bordered, stretched, BorderRadius::all(percent(50)));
    ImageNode sliced = stretched;
    sliced.mode = ImageMode::Sliced;
    sliced.slice = SliceBorder{4, 4, 4, 4};
    const Entity nine = add(round);
    world().insert(nine, sliced, BorderRadius::all(percent(50)));
    app.update();
    // One quad for the plain picture, one for the bordered one and nine for the slices. The 4
    // pixel border has no colour set and adds no quad.
    ASSERT_EQ(quads().size(), 11u);
    // Half of 40 pixels gives a radius of 20 on each corner, which turns the square picture into a
    // disc.
    EXPECT_EQ(quads()[0].radii, glm::vec4(20.0f)) << "the picture in a disc";
    EXPECT_EQ(quads()[1].radii, glm::vec4(0.0f)) << "inside a border the image keeps its corners";
    for (std::size_t piece = 2; piece < quads().size(); ++piece) {
        EXPECT_EQ(quads()[piece].radii, glm::vec4(0.0f)) << "slice " << piece;
    }
}

TEST_F(UiDraw, BordersOfOneColourAreOneQuadAndMixedColoursFour) {
    Node bordered;
    bordered.width = px(50);
    bordered.height = px(50);
    bordered.border = UiRect::all(px(2));
    Entity same = add(bordered);
    world().insert(same, BorderColor::all(hex(0xffffff)), BorderRadius::all(percent(50)));
    Entity mixed = add(bordered);
    world().insert(mixed, BorderColor{hex(0xff0000), hex(0x00ff00), hex(0x0000ff), hex(0xffffff)},
                   Outline{px(1), px(2), hex(0xffffff)}, BoxShadow{{ShadowStyle{}}});
    app.update();
    // The first node gives one quad. The second gives six: its shadow, four border sides and its
    // outline, in that order.
    ASSERT_EQ(quads().size(), 7u);
    EXPECT_EQ(quads()[0].radii, glm::vec4(25.0f));
    EXPECT_EQ(quads()[0].border, glm::vec4(2.0f));
    EXPECT_EQ(quads()[1].params.x, static_cast<float>(render::UiQuadKind::Shadow));
    // With mixed colours each side has its own quad, and params.w numbers them from 1 to 4.
    EXPECT_EQ(quads()[2].params.w, 1.0f);
    EXPECT_EQ(quads()[5].params.w, 4.0f);
    // The outline sits outside the box, past its offset.
    EXPECT_EQ(quads()[6].rect, glm::vec4(-28.0f, -28.0f, 56.0f, 56.0f));
}

asset::Image loaded_image(std::uint32_t width, std::uint32_t height) {
    asset::Image image;
    image.width = width;
    image.height = height;
    // Four bytes per pixel, all of the same value. The width is widened before multiplying so that
    // the product isn't computed in 32 bits.
    image.data = std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 200);
    return image;
}

TEST(UiImages, LoadedImagesReachTheRenderWorldAndFollowTheirChanges) {
    App app;
    app.add_plugins(asset::AssetPlugin{}, input::InputPlugin{}, UiPlugin{});
    World& world = app.world();
    world.init_resource<render::RenderWorld>();
    Node column;
    column.flex_direction = FlexDirection::Column;
    column.align_items = AlignItems::Start;
    Entity root = world.spawn(column);
    const asset::Handle<asset::Image> icon =
        world.resource<asset::Assets<asset::Image>>().add(loaded_image(8, 4));
    ImageNode image;
    // Only the asset handle is set here. The render handle in `image` is left for the plugin to
    // fill in, which the checks below wait for.
    image.texture = icon;
    Entity picture = world.spawn(Node{}, image);
    ASSERT_TRUE(world.set_parent(picture, root));
    // Uploading the pixels and sizing the node by them may fall in different frames, so both are
    // checked after two updates.
    app.update();
    app.update();
    const render::Handle<render::Image> uploaded = world.get<ImageNode>(picture)->image;
    ASSERT_TRUE(uploaded.is_valid());
    const render::Image* pixels = world.resource<render::RenderWorld>().images.get(uploaded);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->width, 8);
    EXPECT_EQ(world.get<ComputedNode>(picture)->size, glm::vec2(8.0f, 4.0f));

    *world.resource<asset::Assets<asset::Image>>().get_mut(icon) = loaded_image(16, 4);
    // Moves the change tick on, so that the write through get_mut counts as newer than the
    // systems' last run.
    world.increment_change_tick();
    app.update();
    app.update();
    // The replaced asset must keep its render handle and change the pixels behind it, so holders
    // of the handle need no update. The image is fetched again here instead of through the earlier
    // pointer.
    EXPECT_EQ(world.get<ImageNode>(picture)->image, uploaded);
    EXPECT_EQ(world.resource<render::RenderWorld>().images.get(uploaded)->width, 16);
    EXPECT_EQ(world.get<ComputedNode>(picture)->size, glm::vec2(16.0f, 4.0f));
}

}  // namespace draw_test
}  // namespace
}  // namespace vornhall::ui
