/*
 * Checks the conversions that turn material properties into comparable values: a float texture
 * scale into an integer key, a whole material key into equality and a hash, and blend codes to and
 * from the renderer's alpha modes. The tests share no state.
 */
#include "client/wc3/model/records.hpp"

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace vornhall::wc3 {
namespace {

TEST(MaterialKey, TextureScaleKeyRoundsHalfAwayAndSaturates) {
    struct Case {
        float scale;
        std::uint32_t key;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Scales are counted in thousandths: 1.2346 becomes 1234.6 and rounds to 1235, while 0.0004
    // becomes 0.4 and rounds to 0. Five million would need 5,000,000,000, beyond 32 bits, so the
    // key stops at 4294967295.
    for (const Case& c : {Case{1.2346f, 1235}, Case{1.0f, 1000}, Case{-2.0f, 0}, Case{0.0f, 0},
                          Case{0.0004f, 0}, Case{0.0006f, 1}, Case{5'000'000.0f, 4294967295u},
                          Case{inf, 4294967295u}, Case{-inf, 0}, Case{nan, 0}}) {
        EXPECT_EQ(texture_scale_key(c.scale), c.key) << c.scale;
    }
}

TEST(MaterialKey, AnAbsentTeamColourIsIgnoredByEqualityAndHashing) {
    const std::hash<MaterialKey> hash;
    const MaterialKey plain{GeosetLayerOwner{2, 1}, 1000, std::nullopt};
    MaterialKey cleared{GeosetLayerOwner{2, 1}, 1000, 0xFF0000FFu};
    // A colour that was set and then reset must leave no trace, or equal materials would land in
    // different hash buckets.
    cleared.team_color.reset();
    EXPECT_EQ(plain, cleared);
    EXPECT_EQ(hash(plain), hash(cleared));

    const MaterialKey red{GeosetLayerOwner{2, 1}, 1000, 0xFF0303FFu};
    const MaterialKey blue{GeosetLayerOwner{2, 1}, 1000, 0xFFFF0303u};
    EXPECT_NE(plain, red);
    EXPECT_NE(red, blue);
    EXPECT_NE(hash(red), hash(blue));
    // The same numbers under another owner are another key.
    EXPECT_NE((MaterialKey{ParticlesOwner{2}, 1000, std::nullopt}),
              (MaterialKey{RibbonOwner{2}, 1000, std::nullopt}));
    EXPECT_NE((MaterialKey{GeosetLayerOwner{2, 0}, 1000, std::nullopt}),
              (MaterialKey{ParticlesOwner{2}, 1000, std::nullopt}));
    EXPECT_NE((MaterialKey{GeosetLayerOwner{2, 1}, 1235, std::nullopt}), plain);
}

TEST(BlendCode, FollowsTheRenderersNumbering) {
    // The position in this array is the code, so reordering entries changes the expected
    // numbering.
    const render::AlphaModeKind kinds[] = {
        render::AlphaModeKind::Opaque,          render::AlphaModeKind::Mask,
        render::AlphaModeKind::Blend,           render::AlphaModeKind::Premultiplied,
        render::AlphaModeKind::AlphaToCoverage, render::AlphaModeKind::Add,
        render::AlphaModeKind::Multiply,
    };
    for (std::uint32_t code = 0; code < 7; ++code) {
        EXPECT_EQ(alpha_mode_kind(code), kinds[code]) << code;
        EXPECT_EQ(blend_code_of(kinds[code]), code) << code;
    }
    // Seven is the first code past the table, and unknown codes fall back to opaque.
    EXPECT_EQ(alpha_mode_kind(7), render::AlphaModeKind::Opaque);
}

}  // namespace
}  // namespace vornhall::wc3
