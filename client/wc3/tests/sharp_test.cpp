/*
 * Checks how interface image nodes come to show smaller copies of registered source images,
 * resampled to the size at which they are drawn. One test calls the size arithmetic directly; the
 * others build a fresh SharpApp, add nodes, step frames and compare the handle a node shows with
 * the source's handle. The state they watch is the cache `copies`, the retry set `pending` and the
 * render world's image store. Order matters: a source is registered before its node changes, and
 * results are read after `frames()`.
 */
#include "client/wc3/image/sharp.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/wc3/image/mips.hpp"
#include "client/wc3/tests/sharp_app.hpp"

namespace vornhall::wc3 {
namespace {

using ecs::Entity;
using ui::ImageMode;
using ui::px;

TEST(SharpSize, StretchTakesTheBoxAndAutomaticFitsTheImageRoundedToWholePixels) {
    struct Case {
        glm::uvec2 source;
        glm::vec2 box;
        ImageMode mode;
        glm::uvec2 size;
    };
    const Case cases[] = {
        {{256, 256}, {40.0f, 40.0f}, ImageMode::Stretch, {40, 40}},
        {{256, 256}, {300.0f, 40.0f}, ImageMode::Auto, {40, 40}},
        {{64, 32}, {48.0f, 48.0f}, ImageMode::Auto, {48, 24}},
        {{64, 32}, {64.0f, 48.0f}, ImageMode::Auto, {64, 32}},
        {{256, 256}, {39.5f, 39.5f}, ImageMode::Stretch, {40, 40}},
        {{256, 256}, {39.49f, 40.0f}, ImageMode::Stretch, {39, 40}},
        {{256, 256}, {0.3f, 40.0f}, ImageMode::Stretch, {1, 40}},
        {{256, 64}, {40.0f, 0.3f}, ImageMode::Auto, {1, 1}},
        {{256, 256}, {1e12f, 1e12f}, ImageMode::Stretch, {4294967295u, 4294967295u}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sharp_size(c.source, c.box, c.mode), c.size)
            << c.source.x << "x" << c.source.y << " in " << c.box.x << "x" << c.box.y;
    }
}

// A copy is expected when the drawn size is below the source's. 64 × 32 fitted into 64 × 48 keeps
// its own size, and 64 × 64 in 100 × 100 would be enlarged, so both nodes keep the source.
TEST(SharpImages, NodesShowCopiesOfTheirDrawnSizeInPhysicalPixels) {
    struct Case {
        std::string_view what;
        glm::uvec2 source;
        ui::Node node;
        ImageMode mode;
        float scale;
        /// The copy's size; none: the node shows the source.
        std::optional<glm::uvec2> copy;
    };
    // The border is set on all four sides, so it takes twice its width from each axis: 44 with a
    // border of 2 leaves 40 to draw in.
    const auto sized = [](float w, float h, float border = 0.0f) {
        ui::Node node;
        node.width = px(w);
        node.height = px(h);
        node.border = ui::UiRect::all(px(border));
        return node;
    };
    const Case cases[] = {
        {"an icon in a small stretched node", {256, 256}, sized(40, 40), ImageMode::Stretch, 1.0f,
         glm::uvec2(40, 40)},
        {"an icon in a wide automatic node", {256, 256}, sized(300, 40), ImageMode::Auto, 1.0f,
         glm::uvec2(40, 40)},
        {"a wide image fitted", {64, 32}, sized(48, 48), ImageMode::Auto, 1.0f,
         glm::uvec2(48, 24)},
        {"a width not smaller", {64, 32}, sized(64, 48), ImageMode::Auto, 1.0f, std::nullopt},
        {"a larger node", {64, 64}, sized(100, 100), ImageMode::Stretch, 1.0f, std::nullopt},
        {"drawn inside the border", {256, 256}, sized(44, 44, 2), ImageMode::Stretch, 1.0f,
         glm::uvec2(40, 40)},
        {"physical pixels at twice the scale", {256, 256}, sized(40, 30), ImageMode::Stretch,
         2.0f, glm::uvec2(80, 60)},
    };
    for (const Case& c : cases) {
        // A new app for each case starts with an empty cache, which is what lets the checks below
        // expect exactly no copy or one.
        testing::SharpApp app({800.0f, 600.0f}, c.scale);
        const render::Handle<render::Image> source = app.add_source(c.source.x, c.source.y);
        ui::ImageNode image;
        image.image = source;
        image.mode = c.mode;
        const Entity e = app.add(c.node, image);
        app.frames();
        if (!c.copy) {
            // Both checks are needed: the first alone would pass if a copy were made and cached
            // but not shown.
            EXPECT_EQ(app.shown(e), source) << c.what;
            EXPECT_TRUE(app.sharp().copies.empty()) << c.what;
            continue;
        }
        EXPECT_NE(app.shown(e), source) << c.what;
        EXPECT_EQ(app.shown_size(e), *c.copy) << c.what;
        // A copy has a handle of its own, so this lookup is the way back from what the node shows
        // to the image it was made from.
        EXPECT_EQ(sharp_source_of(app.sharp(), app.shown(e)), source) << c.what;
        EXPECT_EQ(app.sharp().copies.size(), 1u) << c.what;
    }
}

TEST(SharpImages, OneCopyServesEveryNodeOfItsSizeAndAResizeResamplesTheSource) {
    testing::SharpApp app;
    const render::Handle<render::Image> source = app.add_source(256, 256);
    const Entity a = app.add_node(source, px(40), px(40));
    const Entity b = app.add_node(source, px(40), px(40));
    app.frames();
    // Without this the next line would also hold if neither node had been given a copy.
    ASSERT_NE(app.shown(a), source);
    EXPECT_EQ(app.shown(a), app.shown(b));
    EXPECT_EQ(app.sharp().copies.size(), 1u);

    // The node showing the copy grows to 100 × 50: its new copy is made from the source.
    app.world().get_mut<ui::Node>(a)->width = px(100);
    app.world().get_mut<ui::Node>(a)->height = px(50);
    app.frames();
    EXPECT_EQ(app.shown_size(a), glm::uvec2(100, 50));
    EXPECT_EQ(sharp_source_of(app.sharp(), app.shown(a)), source);
    // Resampled here straight from the 256 × 256 source, to compare pixel by pixel. Size and
    // recorded source alone would not reveal a copy enlarged from the 40 × 40 one.
    const std::optional<render::Image> direct =
        resample_image(*app.pixels().images.get(source), 100, 50);
    ASSERT_TRUE(direct.has_value());
    EXPECT_EQ(app.pixels().images.get(app.shown(a))->data, direct->data);
    // The 40 × 40 copy stays cached beside the 100 × 50 one.
    EXPECT_EQ(app.sharp().copies.size(), 2u);

    // Back to the old size: the cached copy again, without a resample.
    const std::size_t images = app.pixels().images.capacity();
    app.world().get_mut<ui::Node>(a)->width = px(40);
    app.world().get_mut<ui::Node>(a)->height = px(40);
    app.frames();
    EXPECT_EQ(app.shown(a), app.shown(b));
    // The capacity counts the store's slots, so an unchanged value means that no slot was added
    // for another image.
    EXPECT_EQ(app.pixels().images.capacity(), images);
}

// The rows up to the automatic width each break one condition: no atlas cell, no sub-rectangle, a
// mode that draws the image whole and once, and a given width. The percentage row breaks none, and
// shows that a width need not be in pixels.
TEST(SharpImages, OnlyPlainWholeImagesInNodesOfGivenSizeAreSharpened) {
    struct Case {
        std::string_view what;
        ui::Val width;
        ImageMode mode;
        std::optional<ui::AtlasCell> atlas;
        std::optional<ui::Rect> rect;
        bool loads_its_texture = false;
    };
    const Case cases[] = {
        {"an atlas cell", px(40), ImageMode::Stretch, ui::AtlasCell{2, 2, 1}, std::nullopt},
        {"a sub-rectangle", px(40), ImageMode::Stretch, std::nullopt,
         ui::Rect{{0.0f, 0.0f}, {128.0f, 128.0f}}},
        {"sliced", px(40), ImageMode::Sliced, std::nullopt, std::nullopt},
        {"tiled", px(40), ImageMode::Tiled, std::nullopt, std::nullopt},
        {"a bar", px(40), ImageMode::HorizontalBar, std::nullopt, std::nullopt},
        {"an automatic width", ui::Val::automatic(), ImageMode::Stretch, std::nullopt,
         std::nullopt},
        {"a percentage is a given width", ui::Val::percent(5.0f), ImageMode::Stretch, std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        testing::SharpApp app;
        const render::Handle<render::Image> source = app.add_source(256, 256);
        ui::Node node;
        node.width = c.width;
        // The height is given in every case, so a result can be blamed on the row's own fields.
        node.height = px(40);
        ui::ImageNode image;
        image.image = source;
        image.mode = c.mode;
        image.atlas_cell = c.atlas;
        image.rect = c.rect;
        const Entity e = app.add(node, image);
        app.frames();
        // The expectation is read from the case itself: the percentage row is the one that should
        // get a copy. A new row with another sharpened node needs this line changed too.
        const bool is_sharpened = c.width.kind == ui::ValKind::Percent;
        EXPECT_EQ(app.shown(e) != source, is_sharpened) << c.what;
    }
}

TEST(SharpImages, UnregisteredImagesAndChangesBeforeAnyRegistrationAreLeftAlone) {
    testing::SharpApp app;
    // The last argument keeps `add_source` from registering the image.
    const render::Handle<render::Image> plain = app.add_source(256, 256, false);
    const render::Handle<render::Image> icon = app.add_source(256, 256, false);
    const Entity unregistered = app.add_node(plain, px(40), px(40));
    const Entity early = app.add_node(icon, px(40), px(40));
    app.frames();
    EXPECT_EQ(app.shown(early), icon);
    // A node changed while nothing is registered is not queued either, so it cannot be picked up
    // by a later retry.
    EXPECT_TRUE(app.sharp().pending.empty());

    // Registering later does not reach back to the changes made before it.
    register_sharp_image(app.sharp(), icon);
    app.frames();
    EXPECT_EQ(app.shown(early), icon);
    EXPECT_TRUE(app.sharp().copies.empty());

    // The next change of the node does.
    app.world().get_mut<ui::Node>(early)->width = px(41);
    app.frames();
    EXPECT_EQ(app.shown_size(early), glm::uvec2(41, 40));
    EXPECT_EQ(app.shown(unregistered), plain);
}

// The node is not touched after the image arrives, so its copy can come only from the entry in
// `pending`, not from a change of the node.
TEST(SharpImages, ASourceWithoutAnImageYetIsRetriedUntilItHasOne) {
    testing::SharpApp app;
    // Stepped first so that images added in the opening frames are already counted when the next
    // handle is worked out from the capacity.
    app.frames();
    // The handle the render world's next image will get.
    const render::Handle<render::Image> coming{
        static_cast<std::uint32_t>(app.pixels().images.capacity()), 0};
    // Registration goes by handle and does not need the image to exist yet.
    register_sharp_image(app.sharp(), coming);
    const Entity e = app.add_node(coming, px(40), px(40));
    app.frames();
    EXPECT_EQ(app.sharp().pending, std::set<Entity>{e});
    EXPECT_EQ(app.shown(e), coming);

    // Confirms the predicted handle. Had the image landed in another slot, the node would still be
    // waiting and the checks below would test nothing.
    ASSERT_EQ(app.pixels().images.add(testing::striped_image(128, 128)), coming);
    app.frames();
    EXPECT_TRUE(app.sharp().pending.empty());
    EXPECT_EQ(app.shown_size(e), glm::uvec2(40, 40));
}

// Covers two sources that exist but cannot be resampled: one without pixel data and one in another
// pixel format. Unlike a source with no image yet, they must not stay in `pending`, or they would
// be tried again without end.
TEST(SharpImages, AnImageThatCannotBeResampledStaysShownWithoutARetry) {
    testing::SharpApp app;
    render::Image no_pixels = testing::striped_image(64, 64);
    no_pixels.data.reset();
    render::Image other_format = testing::striped_image(64, 64);
    other_format.format = render::PixelFormat::Rgba16Unorm;
    // The elements of a braced list are const, so the images go in as references; that way the
    // loop can move from them.
    for (render::Image& image : {std::ref(no_pixels), std::ref(other_format)}) {
        const render::Handle<render::Image> source = app.pixels().images.add(std::move(image));
        register_sharp_image(app.sharp(), source);
        const Entity e = app.add_node(source, px(20), px(20));
        app.frames();
        EXPECT_EQ(app.shown(e), source);
    }
    EXPECT_TRUE(app.sharp().pending.empty());
    EXPECT_TRUE(app.sharp().copies.empty());
}

TEST(SharpImages, TheCopyPastTheLimitEmptiesTheCacheAndUnshownCopiesAreFreed) {
    testing::SharpApp app({2000.0f, 2000.0f});
    // Wider and higher than any node below, so that all the widths from 1 to 257 at height 2 are
    // reductions.
    const render::Handle<render::Image> source = app.add_source(300, 8);
    std::vector<Entity> nodes;
    for (int i = 0; i < 256; ++i) {
        // 256 different widths give 256 different sizes, so no two nodes share a copy and the
        // cache is filled exactly to its limit.
        nodes.push_back(app.add_node(source, px(static_cast<float>(i + 1)), px(2)));
    }
    app.frames();
    ASSERT_EQ(app.sharp().copies.size(), 256u);
    const render::Handle<render::Image> old_copy = app.shown(nodes[0]);
    ASSERT_NE(old_copy, source);

    // The 257th size: the cache is emptied before the new copy is stored.
    const Entity last = app.add_node(source, px(257), px(2));
    app.frames();
    // The one left is 257 × 2. The other nodes keep showing their copies although the cache no
    // longer holds them.
    EXPECT_EQ(app.sharp().copies.size(), 1u);
    EXPECT_EQ(app.shown_size(last), glm::uvec2(257, 2));
    // A copy dropped from the cache stays while its node shows it, still known as a copy.
    EXPECT_NE(app.pixels().images.get(old_copy), nullptr);
    EXPECT_EQ(sharp_source_of(app.sharp(), old_copy), source);

    // Once no node shows it, it leaves the render world.
    app.world().despawn(nodes[0]);
    // The old 100 × 2 copy went out of the cache with the rest, so this change makes a new one
    // instead of finding it.
    app.world().get_mut<ui::Node>(last)->width = px(100);
    app.frames();
    EXPECT_EQ(app.pixels().images.get(old_copy), nullptr);
    // A handle that is not known as a copy comes back unchanged, so this shows that the record of
    // its source went with the image.
    EXPECT_EQ(sharp_source_of(app.sharp(), old_copy), old_copy);
    // Freeing is by use: another copy of the same age survives because its node is still there.
    EXPECT_NE(app.pixels().images.get(app.shown(nodes[1])), nullptr);
}

TEST(SharpImages, RunsBeforeTheLayoutAndASteadyInterfaceCostsNothing) {
    testing::SharpApp app;
    const std::vector<std::string> order = app.app.app.schedule_order(ecs::PostUpdate);
    const auto sharpen = std::ranges::find(order, "make_sharp_images");
    const auto layout = std::ranges::find(order, "compute_layout");
    // Both names must be found first. A missing layout system would give `end()`, which compares
    // as later than any found position and would let the order check pass.
    ASSERT_NE(sharpen, order.end());
    ASSERT_NE(layout, order.end());
    EXPECT_LT(sharpen, layout);

    const render::Handle<render::Image> source = app.add_source(256, 256);
    const Entity e = app.add_node(source, px(40), px(40));
    app.frames();
    const render::Handle<render::Image> copy = app.shown(e);
    const std::size_t images = app.pixels().images.capacity();
    // Nothing changes in these five frames, so neither the shown handle nor the number of image
    // slots may move.
    app.frames(5);
    EXPECT_EQ(app.shown(e), copy);
    EXPECT_EQ(app.pixels().images.capacity(), images);
}

}  // namespace
}  // namespace vornhall::wc3
