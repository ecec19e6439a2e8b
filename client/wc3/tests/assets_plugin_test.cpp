/*
 * Runs Wc3Plugin in an app without a window, with its files served from memory, and checks what it
 * requests at start-up and how its files load. The fixture builds the app, and each test puts
 * files into the shared source and then runs updates. Loading ends some updates after the request,
 * so the tests poll the asset server until a handle is loaded or has failed. The manifest is
 * requested during the first update, so its file must be in the source before that.
 */
#include "client/wc3/format/assets_plugin.hpp"

#include <gtest/gtest.h>

#include "engine/app/time.hpp"
#include "engine/asset/tests/memory_source.hpp"
#include "engine/render/render_world.hpp"

#include "client/wc3/format/manifest_file.hpp"
#include "client/wc3/format/model_file.hpp"
#include "client/wc3/wc3_plugin.hpp"

namespace vornhall::wc3 {
namespace {
namespace assets_plugin_test {

using namespace vornhall::ecs;
using asset::Assets;
using asset::AssetServer;
using asset::Handle;
using asset::testing::MemorySource;
using asset::testing::update_until;

// Every byte is 90, alpha included, so a decoded pixel is 90, 90, 90, 90, which the 1×1 texture is
// checked against. The size is computed as std::size_t from the first factor on.
std::vector<std::uint8_t> png_of(std::uint32_t width, std::uint32_t height) {
    Image image;
    image.width = width;
    image.height = height;
    image.data = std::vector<std::uint8_t>(std::size_t{width} * height * 4, 90);
    return encode_png(image);
}

/// Whether the first frame's `First` systems found both start-up resources.
struct SeenAtFirstFrame {
    bool manifest = false;
    bool team_colors = false;
};
// The resources are taken as optional, so the system also runs when one is absent and records
// false for it.
void look_for_startup_resources(OptRes<ManifestHandle> manifest,
                                OptRes<TeamColorTextures> team_colors,
                                ResMut<SeenAtFirstFrame> seen) {
    // Overwritten in each frame, so the result stands for the first frame just as long as the test
    // reads it after a single update.
    seen->manifest = static_cast<bool>(manifest);
    seen->team_colors = static_cast<bool>(team_colors);
}

// The source is shared between the app and the test, so a test can add files after SetUp and ask
// afterwards what was read and on which threads.
class Wc3Assets : public ::testing::Test {
protected:
    void SetUp() override {
        source = std::make_shared<MemorySource>();
        app.add_plugins(MinimalPlugins{});
        asset::testing::add_assets_on(app, source);
        // Put in by hand before Wc3Plugin is added, since none of the plugins named here is a
        // render plugin.
        app.world().init_resource<render::RenderWorld>();
        app.add_plugins(Wc3Plugin{})
            .init_resource<SeenAtFirstFrame>()
            .add_systems(First, look_for_startup_resources);
    }
    AssetServer& server() { return app.world().resource<AssetServer>(); }

    App app;
    std::shared_ptr<MemorySource> source;
};

TEST_F(Wc3Assets, StartUpRequestsTheManifestOnceAndMakesTheWhiteImage) {
    ManifestAsset manifest;
    manifest.name = "test";
    manifest.files["war3.w3mod/fonts/frizqt__.ttf"] = {"0123456789abcdef-frizqt.ttf", FileKind{},
                                                       12};
    source->put("manifest.bin", write_manifest_file(manifest));

    app.update();
    const SeenAtFirstFrame& seen = app.world().resource<SeenAtFirstFrame>();
    EXPECT_TRUE(seen.manifest);
    EXPECT_TRUE(seen.team_colors);

    const TeamColorTextures& team = app.world().resource<TeamColorTextures>();
    // No colour has its own texture after the first update; the white image is already there.
    EXPECT_TRUE(team.by_color.empty());
    const Image* white = app.world().resource<Assets<Image>>().get(team.white);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(*white, make_white_image());
    EXPECT_EQ(white->usage, asset::AssetUsage::RenderWorld);

    const Handle<ManifestAsset> handle = app.world().resource<ManifestHandle>().handle;
    // Polls over updates, because the manifest is requested in the first update but not
    // necessarily loaded by its end.
    ASSERT_TRUE(update_until(app, [&] { return server().is_loaded(handle); }));
    EXPECT_EQ(*app.world().resource<Assets<ManifestAsset>>().get(handle), manifest);
    // Gives a repeated request five more frames to reach the source. The count of reads must still
    // be 1 after them.
    for (int frame = 0; frame < 5; ++frame) {
        app.update();
    }
    EXPECT_EQ(source->reads("manifest.bin"), 1);
}

// The same path is loaded as two types. The type asked for picks the reader, so one handle loads
// while the other fails, each with its own state.
TEST_F(Wc3Assets, BinFilesLoadAsTheRequestedTypeAndFailWithTheFileText) {
    source->put("units/wolf.bin", write_model_file({}));
    // An empty manifest, put in before the first update so that the start-up request reads zero
    // bytes.
    source->put("manifest.bin", {});
    app.update();
    Handle<ModelAsset> model = server().load<ModelAsset>("units/wolf.bin");
    Handle<ManifestAsset> model_as_manifest = server().load<ManifestAsset>("units/wolf.bin");
    const Handle<ManifestAsset> empty = app.world().resource<ManifestHandle>().handle;
    ASSERT_TRUE(update_until(app, [&] {
        return server().is_loaded(model) && server().load_state(model_as_manifest).is_failed() &&
               server().load_state(empty).is_failed();
    }));
    // The message lists the leading bytes of the file as decimal numbers. For the empty file the
    // list is empty, so reading the magic must cope with fewer than four bytes.
    EXPECT_EQ(*server().load_state(model_as_manifest).error(),
              "not a manifest file (magic [75, 89, 82, 77])");
    EXPECT_EQ(*server().load_state(empty).error(), "not a manifest file (magic [])");
    EXPECT_NE(app.world().resource<Assets<ModelAsset>>().get(model), nullptr);
}

TEST_F(Wc3Assets, MipTexturesGetTheirChainOnTheIoPoolPlainPngsDoNot) {
    source->put("textures/wall.mip.png", png_of(256, 128));
    source->put("ui/icon.png", png_of(256, 128));
    source->put("textures/dot.mip.png", png_of(1, 1));
    // The longer ending ".mip.png" decides the loader, though the path also ends in ".png".
    EXPECT_EQ(server().loader_name_for<Image>("textures/wall.mip.png"), "MipTextureLoader");
    Handle<Image> wall = server().load<Image>("textures/wall.mip.png");
    Handle<Image> icon = server().load<Image>("ui/icon.png");
    Handle<Image> dot = server().load<Image>("textures/dot.mip.png");
    ASSERT_TRUE(update_until(app, [&] {
        return server().is_loaded(wall) && server().is_loaded(icon) && server().is_loaded(dot);
    }));
    const Assets<Image>& images = app.world().resource<Assets<Image>>();
    // The longer side is halved down to 1: 256, 128, 64, 32, 16, 8, 4, 2, 1 makes 9 levels. The
    // shorter side reaches 1 a step earlier and stays there.
    EXPECT_EQ(images.get(wall)->mip_level_count, 9u);
    EXPECT_EQ(images.get(icon)->mip_level_count, 1u);
    // A 1×1 image cannot be halved, so its chain is the image itself and its data stays at four
    // bytes.
    EXPECT_EQ(images.get(dot)->mip_level_count, 1u);
    EXPECT_EQ(*images.get(dot)->data, (std::vector<std::uint8_t>{90, 90, 90, 90}));
    // The test thread runs the updates, so a read on its id would mean that a file was read inside
    // a frame.
    for (std::thread::id reader : source->reading_threads()) {
        EXPECT_NE(reader, std::this_thread::get_id());
    }
}

TEST_F(Wc3Assets, AMissingTextureFailsWithItsPath) {
    Handle<Image> missing = server().load<Image>("textures/none.mip.png");
    // A missing file shows as a failed state after some updates, not as an error from load().
    ASSERT_TRUE(update_until(app, [&] { return server().load_state(missing).is_failed(); }));
    EXPECT_EQ(*server().load_state(missing).error(), "path not found: textures/none.mip.png");
}

}  // namespace assets_plugin_test
}  // namespace
}  // namespace vornhall::wc3
