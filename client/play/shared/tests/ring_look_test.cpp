// The ground's look operations: the ring image's pixels at its centre, in its band, on a tick
// and past its edge; the tick's span in each segment; and the manifest texture lookup, whose
// keys are exact.

#include "client/play/shared/ring_look.hpp"

#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/asset_plugin.hpp"

#include "client/play/ground/looks.hpp"
#include "client/play/shared/ring_texel.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/format/manifest.hpp"

namespace vornhall::play {
namespace {

/// The pixel at column c, row r of the ring image.
glm::u8vec4 ring_pixel(const render::Image& image, int c, int r) {
    const std::vector<std::uint8_t>& bytes = *image.data;
    // Rows follow one another without padding, four bytes to a pixel: column 128 of row 128 at
    // width 256 starts at (128 * 256 + 128) * 4 = 131584. The column and row must lie inside the
    // image.
    const std::size_t at = (static_cast<std::size_t>(r) * image.width + c) * 4;
    return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}

/// The pixel whose centre lies nearest to normalised radius `d` at angle `degrees`.
glm::u8vec4 ring_pixel_at(const render::Image& image, float d, float degrees) {
    const float a = degrees * std::numbers::pi_v<float> / 180.0f;
    // Radius 1 is the circle inscribed in the 256-pixel square. For d = 0.78 at 15° this gives 128
    // + 96.4, so column 224, and 128 + 25.8, so row 153. Radius 1 at 0° would give column 256, one
    // past the last, which is why the edge is sampled at 45°.
    const int c = static_cast<int>(std::floor(128.0f + d * 128.0f * std::cos(a)));
    const int r = static_cast<int>(std::floor(128.0f + d * 128.0f * std::sin(a)));
    return ring_pixel(image, c, r);
}

TEST(RingImage, CentreBandTickAndEdge) {
    const render::Image image = make_ring_image();
    ASSERT_EQ(image.width, 256u);
    ASSERT_EQ(image.height, 256u);
    EXPECT_EQ(image.format, render::PixelFormat::Rgba8UnormSrgb);
    struct Case {
        std::string name;
        glm::u8vec4 pixel;
        int brightness;
        int alpha;
    };
    // The band's bytes are the shades of the next test scaled to 255: 0.72 gives 183.6, stored as
    // 184, and 0.35 gives 89.25, stored as 89. Past the edge the colour stays white and only the
    // alpha drops to 0.
    const Case cases[] = {
        {"the centre (d = 0.0055) is the faint fill", ring_pixel(image, 128, 128), 255, 36},
        {"mid-band away from a tick", ring_pixel_at(image, 0.78f, 15.0f), 184, 255},
        {"mid-band on the tick at 0°", ring_pixel_at(image, 0.78f, 0.9f), 89, 255},
        {"mid-band at −10° (0.667 of its segment)", ring_pixel_at(image, 0.78f, -10.0f), 184, 255},
        {"the inscribed circle's edge", ring_pixel_at(image, 1.0f, 45.0f), 255, 0},
        {"a corner", ring_pixel(image, 0, 0), 255, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.pixel.r, c.brightness) << c.name;
        EXPECT_EQ(c.pixel.g, c.pixel.r) << c.name;
        EXPECT_EQ(c.pixel.a, c.alpha) << c.name;
    }
}

TEST(RingShade, ATickCoversTheFirstSixHundredthsOfEachSegment) {
    const float degree = std::numbers::pi_v<float> / 180.0f;
    struct Case {
        float degrees;
        bool is_tick;
    };
    // Segments are 30° wide, so a tick spans 0.06 * 30 = 1.8°: 1.7° is on it and 1.9° is off.
    // Negative angles count from the start of their own segment: −29.5° lies 0.5° into the one
    // starting at −30° and is on a tick, while −10° lies 20° in and is not.
    const Case cases[] = {{0.0f, true},   {1.7f, true},    {1.9f, false},  {30.5f, true},
                          {31.9f, false}, {-10.0f, false}, {-29.5f, true}, {29.0f, false}};
    for (const Case& c : cases) {
        const float brightness = ring_shade(0.78f, c.degrees * degree).first;
        EXPECT_NEAR(brightness, c.is_tick ? 0.35f : 0.72f, 1e-4f) << c.degrees << "°";
    }
}

// Looks textures up through a manifest that a test may leave out: until load_manifest runs,
// `handle` is empty and the lookup gets a null manifest handle.
class DecalTexture : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugins(ecs::MinimalPlugins{}, asset::AssetPlugin{});
        wc3::add_wc3_asset_types(app);
    }
    /// Loads a manifest that lists one texture and one model.
    void load_manifest() {
        wc3::ManifestAsset manifest;
        manifest.files["war3.w3mod/textures/rune.blp"] =
            wc3::ManifestFile{"t/rune.mip", wc3::file_kind::Texture{64, 64}, 100};
        manifest.files["war3.w3mod/units/rune.mdx"] =
            wc3::ManifestFile{"m/rune.mdl", wc3::file_kind::Model{}, 100};
        // The manifest goes straight into the asset store, so it can be looked up at once, with no
        // file to load and no frame to run.
        handle = wc3::ManifestHandle{
            app.world().resource<asset::Assets<wc3::ManifestAsset>>().add(std::move(manifest))};
    }
    std::optional<asset::Handle<render::Image>> find(std::string_view path) {
        // Built anew for each lookup, so it picks up a manifest loaded since the last one.
        const ManifestsAndAssetServer assets{
            handle ? &*handle : nullptr, app.world().resource<asset::Assets<wc3::ManifestAsset>>(),
            app.world().resource<asset::AssetServer>()};
        return decal_texture(assets, path);
    }

    ecs::App app;
    // Declared after the app, so it is released first, while the asset store it refers to still
    // exists.
    std::optional<wc3::ManifestHandle> handle;
};

TEST_F(DecalTexture, FindsExactTexturePathsOnlyAndWarnsOfTheOthers) {
    ecs::LogCapture log;
    EXPECT_FALSE(find("war3.w3mod/textures/rune.blp").has_value());
    EXPECT_EQ(log.count("is not in the manifest"), 0) << "no manifest yet: silent";

    load_manifest();
    EXPECT_TRUE(find("war3.w3mod/textures/rune.blp").has_value());
    // Differs from the key in letter case alone, and must miss.
    EXPECT_FALSE(find("War3.w3mod/Textures/Rune.blp").has_value());
    EXPECT_EQ(log.count("decal texture War3.w3mod/Textures/Rune.blp is not in the manifest"), 1);
    EXPECT_FALSE(find("war3.w3mod/units/rune.mdx").has_value()) << "a model is no texture";
    // The count covers both misses: an entry of the wrong kind is reported with the same words as
    // an absent one.
    EXPECT_EQ(log.count("is not in the manifest"), 2);
}

}  // namespace
}  // namespace vornhall::play
