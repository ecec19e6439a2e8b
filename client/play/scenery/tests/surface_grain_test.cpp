// The surface grain image: tileable in every octave, scaled to its spread and clamped, with its
// full mip chain, and made only when the grain shader patch is in place.

#include "client/play/scenery/surface_grain.hpp"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/scenery/scenery_plugin.hpp"

namespace vornhall::play::scenery {
namespace {
namespace surface_grain_test {

using namespace vornhall::ecs;

TEST(SurfaceGrain, EveryOctaveTilesAcrossBothEdges) {
    struct Octave {
        std::uint32_t cell;
        std::uint32_t period;
        std::uint32_t seed;
    };
    for (const Octave o : {Octave{8, 32, 0u}, Octave{4, 64, 0xC2B2AE3Du},
                           Octave{2, 128, 0x85655C7Au}, Octave{1, 256, 0x48180AB7u}}) {
        for (std::uint32_t along = 0; along < grain_size; along += 17) {
            // Texel 256 is texel 0 again: the lattice wraps at the period.
            EXPECT_EQ(grain_octave(grain_size, along, o.cell, o.period, o.seed),
                      grain_octave(0, along, o.cell, o.period, o.seed));
            EXPECT_EQ(grain_octave(along, grain_size, o.cell, o.period, o.seed),
                      grain_octave(along, 0, o.cell, o.period, o.seed));
        }
        // The last texel blends toward the first lattice value, as column 0 starts from it.
        const float last = grain_octave(grain_size - 1, 5, o.cell, o.period, o.seed);
        EXPECT_GE(last, 0.0f);
        EXPECT_LT(last, 1.0f);
    }
    // With one-texel cells the octave is the lattice value at the texel itself.
    EXPECT_NE(grain_octave(3, 4, 1, 256, 7), grain_octave(4, 4, 1, 256, 7));
}

TEST(SurfaceGrain, GreysAreTheNoiseScaledToItsSpreadAndClampedBeyondTwoAndAHalf) {
    const std::vector<float> noise = grain_noise();
    ASSERT_EQ(noise.size(), std::size_t{grain_size} * grain_size);
    double sum = 0.0;
    for (const float v : noise) {
        sum += v;
    }
    const double mean = sum / static_cast<double>(noise.size());
    double squares = 0.0;
    for (const float v : noise) {
        squares += (v - mean) * (v - mean);
    }
    const double deviation = std::sqrt(squares / static_cast<double>(noise.size()));
    ASSERT_GT(deviation, 0.0);

    const render::Image image = make_grain_image();
    const std::span<const std::uint8_t> texels = image.level_bytes(0);
    ASSERT_EQ(texels.size(), noise.size() * 4);
    int clamped = 0;
    for (std::size_t t = 0; t < noise.size(); ++t) {
        const double z = (noise[t] - mean) / deviation;
        const std::uint8_t grey = texels[t * 4];
        EXPECT_EQ(texels[t * 4 + 1], grey);
        EXPECT_EQ(texels[t * 4 + 2], grey);
        EXPECT_EQ(texels[t * 4 + 3], 255);
        if (z <= -2.5001) {
            EXPECT_EQ(grey, 0) << t;
            ++clamped;
        } else if (z >= 2.5001) {
            EXPECT_EQ(grey, 255) << t;
            ++clamped;
        } else {
            EXPECT_NEAR(grey, (z * 0.2 + 0.5) * 255.0, 0.51) << t;
        }
    }
    // The grain is spread wide enough that some texels reach either end.
    EXPECT_GT(clamped, 0);
}

TEST(SurfaceGrain, TheImageIsALinearTileWithItsFullMipChainForTheRendererOnly) {
    const render::Image image = make_grain_image();
    EXPECT_EQ(image.width, 256u);
    EXPECT_EQ(image.height, 256u);
    EXPECT_EQ(image.format, render::PixelFormat::Rgba8Unorm);
    EXPECT_EQ(image.mip_level_count, 9u);
    EXPECT_EQ(image.level_bytes(8).size(), 4u);
    EXPECT_EQ(image.usage, render::AssetUsage::RenderWorld);
    EXPECT_FALSE(image.sampler.has_value()) << "the default sampler repeats";
    EXPECT_TRUE(render::is_well_formed(image));
}

TEST(SurfaceGrain, IsMadeOnlyWhenTheGrainPatchIsInPlace) {
    for (const bool patched : {false, true}) {
        App app;
        app.world().init_resource<render::RenderWorld>();
        if (patched) {
            app.insert_resource(base::GrainPatched{});
        }
        app.add_systems(Startup, make_surface_grain);
        app.update();
        const SurfaceGrain* grain = app.world().get_resource<SurfaceGrain>();
        ASSERT_EQ(grain != nullptr, patched);
        if (grain != nullptr) {
            const render::Image* image =
                app.world().resource<render::RenderWorld>().images.get(grain->image);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->width, grain_size);
        }
    }
}

}  // namespace surface_grain_test
}  // namespace
}  // namespace vornhall::play::scenery
