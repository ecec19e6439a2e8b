// Loaded images reach the render world: one render image per loaded image asked for, white
// until the load, its pixels after, refreshed in place and gone with the asset.

#include "engine/render/loaded_images.hpp"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/png.hpp"
#include "engine/asset/tests/memory_source.hpp"

namespace vornhall::render {
namespace {
namespace loaded_images_test {

using namespace vornhall::ecs;
using asset::testing::MemorySource;

/// A `width`×`height` image of one grey.
Image grey(std::uint32_t width, std::uint32_t height, std::uint8_t level) {
    return make_solid_image(width, height, glm::u8vec4(level, level, level, 255));
}

// Runs a small app whose images come from a memory source, so a test decides when a load may
// finish. The accessors fetch their resource on each call, so no reference is kept across an
// update.
class LoadedImagesApp : public ::testing::Test {
protected:
    void SetUp() override {
        source = std::make_shared<MemorySource>();
        app.add_plugins(MinimalPlugins{});
        asset::testing::add_assets_on(app, source);
        app.world().init_resource<RenderWorld>();
        init_loaded_images(app);
        // With the setup done twice, the tests still expect one entry per image and a single log
        // line.
        init_loaded_images(app);
        app.update();
    }
    asset::Assets<Image>& images() { return app.world().resource<asset::Assets<Image>>(); }
    RenderWorld& world() { return app.world().resource<RenderWorld>(); }
    LoadedImages& loaded() { return app.world().resource<LoadedImages>(); }
    Handle<Image> render_image(const asset::Handle<Image>& image) {
        return loaded().render_image(image, images(), world());
    }
    const Image* pixels(Handle<Image> image) { return world().images.get(image); }

    App app;
    std::shared_ptr<MemorySource> source;
};

TEST_F(LoadedImagesApp, AskedForBeforeTheLoadItIsWhiteThenTheLoadedPixels) {
    source->put("icon.png", asset::encode_png(grey(4, 2, 90)));
    // The hold keeps the load pending until open_gate, so the three updates below run while it is
    // surely unfinished.
    source->hold("icon.png");
    asset::AssetServer& server = app.world().resource<asset::AssetServer>();
    const asset::Handle<Image> icon = server.load<Image>("icon.png");
    const Handle<Image> image = render_image(icon);
    ASSERT_NE(pixels(image), nullptr);
    EXPECT_EQ(*pixels(image), make_white_image());
    // Asking again gives the same handle, not a second render image.
    EXPECT_EQ(render_image(icon), image);
    for (int i = 0; i < 3; ++i) {
        app.update();
    }
    EXPECT_EQ(*pixels(image), make_white_image());

    source->open_gate();
    ASSERT_TRUE(asset::testing::update_until(app, [&] { return server.is_loaded(icon); }));
    // No further update runs here: the pixels must be in place by the time the server reports the
    // load.
    EXPECT_EQ(pixels(image)->width, 4u);
    EXPECT_EQ(pixels(image)->data, images().get(icon)->data);
    EXPECT_EQ(loaded().find(icon.id()), image);
    EXPECT_EQ(loaded().size(), 1u);
}

TEST_F(LoadedImagesApp, AnImageInTheStoreIsCopiedAtOnceAndOnlyOnce) {
    const asset::Handle<Image> icon = images().add(grey(2, 2, 30));
    const Handle<Image> image = render_image(icon);
    EXPECT_EQ(pixels(image)->data, grey(2, 2, 30).data);
    // The revision tells a rewrite even when the pixels are equal, which comparing data could not.
    const std::uint64_t revision = world().images.revision(image);
    app.update();
    EXPECT_EQ(world().images.revision(image), revision);
}

TEST_F(LoadedImagesApp, AModifiedImageIsCopiedIntoTheSameRenderImage) {
    const asset::Handle<Image> icon = images().add(grey(2, 2, 30));
    const Handle<Image> image = render_image(icon);
    // This update deals with the newly added image first, so the next one shows the effect of the
    // modification alone.
    app.update();
    *images().get_mut(icon) = grey(8, 4, 200);
    app.update();
    EXPECT_EQ(loaded().find(icon.id()), image);
    // The size changes from 2×2 to 8×4 under one handle, so materials that hold it need no change.
    EXPECT_EQ(pixels(image)->width, 8u);
    EXPECT_EQ(pixels(image)->data, grey(8, 4, 200).data);
}

TEST_F(LoadedImagesApp, AFreedImageLeavesTheRenderWorld) {
    // The optional lets the test drop its handle midway; the id is copied out beforehand, as it is
    // still needed for the lookup afterwards.
    std::optional<asset::Handle<Image>> icon = images().add(grey(2, 2, 30));
    const asset::AssetId<Image> id = icon->id();
    const Handle<Image> image = render_image(*icon);
    // A load that failed and is dropped goes too.
    asset::AssetServer& server = app.world().resource<asset::AssetServer>();
    // Nothing was put under this name in the source, so the load ends as failed.
    std::optional<asset::Handle<Image>> missing = server.load<Image>("missing.png");
    const Handle<Image> never = render_image(*missing);
    ASSERT_TRUE(
        asset::testing::update_until(app, [&] { return server.load_state(*missing).is_failed(); }));

    icon.reset();
    missing.reset();
    app.update();
    EXPECT_EQ(pixels(image), nullptr);
    EXPECT_EQ(pixels(never), nullptr);
    EXPECT_FALSE(loaded().find(id).has_value());
    EXPECT_EQ(loaded().size(), 0u);
}

TEST_F(LoadedImagesApp, AnImageTheRendererCannotTakeStaysWhite) {
    Image deep = grey(2, 2, 30);
    deep.format = PixelFormat::Rgba16Unorm;
    const asset::Handle<Image> icon = images().add(deep);
    // The capture has to exist before the request, because the message is logged during it.
    LogCapture log;
    const Handle<Image> image = render_image(icon);
    EXPECT_EQ(*pixels(image), make_white_image());
    EXPECT_EQ(log.count("not an 8-bit RGBA 2D image"), 1);
}

TEST(RenderImage, KeepsOnlyCompleteLevels) {
    Image image = grey(4, 4, 10);
    image.mip_level_count = 3;
    // Level 1 (2×2) is there, level 2 (1×1) is cut short.
    image.data->resize(4 * 4 * 4 + 2 * 2 * 4 + 2);
    // The data holds 64 + 16 + 2 = 82 bytes. Level 2 would need 4 bytes and has 2, so two levels
    // and 80 bytes remain.
    const std::optional<Image> out = to_render_image(image);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->mip_level_count, 2u);
    EXPECT_EQ(out->data->size(), std::size_t{4 * 4 * 4 + 2 * 2 * 4});

    Image empty = grey(4, 4, 10);
    empty.data.reset();
    EXPECT_FALSE(to_render_image(empty).has_value());
    // The first level needs 64 bytes; with 10 there is no complete level left, and so no image.
    Image short_first = grey(4, 4, 10);
    short_first.data->resize(10);
    EXPECT_FALSE(to_render_image(short_first).has_value());
}

}  // namespace loaded_images_test
}  // namespace
}  // namespace vornhall::render
