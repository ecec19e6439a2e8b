/*
 * Pins what the checks of single scenery items accept and the exact sentence they refuse with. For
 * spikes, tubes, decals, ledges, railings and shafts a valid base record goes with a table of
 * small changes to expect_item_outcomes, which compares the text made by outcome, where "ok"
 * stands for success. Whole sentences are compared, so rewording an error means changing the
 * expected text here too. Where a check derives something, such as a box's polygon or a shaft's
 * direction, the successful result is looked into as well. The last test covers offset_outline,
 * which returns points rather than a result that can fail.
 */
#include "content/scenery/check_items.hpp"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/scenery/tests/check_fixtures.hpp"
#include "content/tests/support/float_limits.hpp"

namespace vornhall::content::scenery {
namespace {

using testing::outcome;

using content::testing::inf;
using content::testing::nan;

// Runs `check` on `base` changed by each case and compares the displayed outcome.
template <typename Record, typename CheckRecord>
void expect_item_outcomes(
    const Record& base, CheckRecord check,
    std::initializer_list<std::tuple<std::string, std::function<void(Record&)>, std::string>>
        cases) {
    for (const auto& [name, change, expected] : cases) {
        // Each case works on its own copy of the base, so no change carries over to the next case.
        // The copy is moved into the check because nothing reads it afterwards.
        Record record = base;
        change(record);
        EXPECT_EQ(outcome(check(std::move(record))), expected) << name;
    }
}

TEST(SceneryItemCheck, Spike) {
    // The length is 4.0 and the point 1.0. The point must be strictly shorter than the length, so
    // the case that raises it to 4.0 is refused although the two are merely equal.
    const Spike base{{2.0f, 0.5f}, 0.0f, 4.0f, 0.3f, 1.0f, 0.0f, 0.0f, "log.dds"};
    // One sentence stands for all the numeric rules. A NaN facing is answered with it too,
    // although facing is not among the things it lists.
    const std::string numbers =
        "invalid spike at (2.0, 0.5): a positive length, radius and point (shorter than the "
        "length), and a lean from 0 to 75 degrees";
    expect_item_outcomes<Spike>(
        base, check_spike,
        {
            {"upright", [](Spike&) {}, "ok"},
            {"lean 75", [](Spike& s) { s.lean_degrees = 75.0f; }, "ok"},
            {"lean 75.5", [](Spike& s) { s.lean_degrees = 75.5f; }, numbers},
            {"leaning back", [](Spike& s) { s.lean_degrees = -1.0f; }, numbers},
            {"point as long as the spike", [](Spike& s) { s.point = 4.0f; }, numbers},
            {"no radius", [](Spike& s) { s.radius = 0.0f; }, numbers},
            {"NaN facing", [](Spike& s) { s.facing_degrees = nan; }, numbers},
            {"no texture", [](Spike& s) { s.texture.clear(); },
             "invalid spike at (2.0, 0.5): no texture"},
            // Numbers are tested before the texture.
            {"no texture and bad numbers",
             [](Spike& s) {
                 s.texture.clear();
                 s.length = -1.0f;
             },
             numbers},
        });
    // The foot in the what text is written in its shortest exact form.
    Spike far = base;
    // -23.334 has no exact float, so the text is the shortest one that reads back as the same
    // float, while the whole number 7 keeps its ".0".
    far.position = {-23.334f, 7.0f};
    far.texture.clear();
    EXPECT_EQ(outcome(check_spike(far)), "invalid spike at (-23.334, 7.0): no texture");
}

TEST(SceneryItemCheck, TubeAndItsRim) {
    // The ends are 5.0 apart, and that length is what the rim depths below are measured against.
    const Tube base{{0.0f, 0.0f}, {5.0f, 0.0f}, 1.5f, 1.0f, "pipe.dds", std::nullopt};
    const std::string ends =
        "invalid tube from (0.0, 0.0): two different ends, a height and a positive radius";
    // The rim's rules count only when there is a rim: the base has none and passes.
    const std::string rim =
        "invalid tube from (0.0, 0.0): a rim with a positive width, a depth no longer than the "
        "tube, and a texture";
    expect_item_outcomes<Tube>(base, check_tube,
                               {
                                   {"plain", [](Tube&) {}, "ok"},
                                   {"one point",
                                    [](Tube& t) {
                                        // With both ends on the same point the tube has no length
                                        // and no direction to run in.
                                        t.to = {0.0f, 0.0f};
                                    },
                                    ends},
                                   {"infinite elevation", [](Tube& t) { t.elevation = inf; }, ends},
                                   {"no radius", [](Tube& t) { t.radius = 0.0f; }, ends},
                                   {"no texture", [](Tube& t) { t.texture.clear(); },
                                    "invalid tube from (0.0, 0.0): no texture"},
                                   {"rim as deep as the tube",
                                    [](Tube& t) {
                                        // A depth of 5.0 equals the tube's length and passes,
                                        // while 5.1 in the next case fails. This bound is
                                        // inclusive, unlike that of a spike's point.
                                        t.rim = Rim{0.5f, 5.0f, "brick.dds"};
                                    },
                                    "ok"},
                                   {"rim deeper than the tube",
                                    [](Tube& t) {
                                        t.rim = Rim{0.5f, 5.1f, "brick.dds"};
                                    },
                                    rim},
                                   {"rim without width",
                                    [](Tube& t) {
                                        t.rim = Rim{0.0f, 1.0f, "brick.dds"};
                                    },
                                    rim},
                                   {"rim without texture",
                                    [](Tube& t) {
                                        // The tube still has its own texture, so the empty one is
                                        // reported with the rim's sentence and not with the tube's
                                        // "no texture".
                                        t.rim = Rim{0.5f, 1.0f, ""};
                                    },
                                    rim},
                               });
}

TEST(SceneryItemCheck, DecalChecksItsShapeFirst) {
    const Decal base{shape::Circle{{0.0f, 0.0f}, 3.0f}, 0.0f, 0.0f, "rune.dds", {1, 1, 1}};
    // The "0 m or more" binds the band alone. An elevation of -1 passes, so the height has to be a
    // number but may lie below the ground, and the base's band of exactly 0 is allowed.
    const std::string numbers = "invalid decal: a height and a band of 0 m or more";
    expect_item_outcomes<Decal>(
        base, check_decal,
        {
            {"below the ground, whole shape", [](Decal& d) { d.elevation = -1.0f; }, "ok"},
            {"negative band", [](Decal& d) { d.band = -0.1f; }, numbers},
            {"NaN elevation", [](Decal& d) { d.elevation = nan; }, numbers},
            {"no texture", [](Decal& d) { d.texture.clear(); }, "invalid decal: no texture"},
            {"bright tint", [](Decal& d) { d.tint.r = 1.5f; },
             "invalid decal: a tint's channels run from 0 to 1"},
            {"bad shape and bad numbers",
             [](Decal& d) {
                 // Both the shape and the band are wrong here. The shape's own message, "radius
                 // 0", follows the decal's prefix and the band goes unmentioned, which fixes the
                 // order of the two checks.
                 d.shape = shape::Circle{{0.0f, 0.0f}, 0.0f};
                 d.band = -1.0f;
             },
             "invalid decal: radius 0"},
        });
    // A box becomes its polygon.
    Decal box = base;
    // The result holds a different alternative of the shape variant than the input did, so code
    // that reads a checked decal meets a polygon of four corners where a box was given.
    box.shape = shape::Box{{1.0f, 1.0f}, {1.0f, 0.5f}, 0.0f};
    auto checked = check_decal(box);
    // Stops the test on a refusal, since the next lines dereference the result.
    ASSERT_TRUE(checked) << outcome(checked);
    // This has to be an assertion that ends the test: std::get throws when the variant holds
    // another alternative.
    ASSERT_TRUE(std::holds_alternative<convex::Polygon>(checked->shape));
    EXPECT_EQ(std::get<convex::Polygon>(checked->shape).points.size(), 4u);
}

TEST(SceneryItemCheck, LedgesAndRailingsRefuseOnlyExactRepeats) {
    // The points differ by 0.001 in x alone. The unchanged base passes, so a check that merged
    // points within a millimetre would fail the first case.
    const Ledge ledge{{{0.0f, 0.0f}, {0.001f, 0.0f}}, 2.0f, 0.0f, 1.0f, Surface{}};
    const std::string ledge_error =
        "invalid ledge: two or more distinct points, a positive width, and a top over its bottom";
    // The repeated point is a copy of the last one, placed right behind it. That ledge has three
    // points, two of them distinct, and is still refused: having two distinct points somewhere in
    // the list is not enough. The base's bottom is at 0, so a top of 0 leaves no height.
    expect_item_outcomes<Ledge>(
        ledge, check_ledge,
        {
            {"points 1 mm apart", [](Ledge&) {}, "ok"},
            {"one point", [](Ledge& l) { l.points.pop_back(); }, ledge_error},
            {"a repeated point", [](Ledge& l) { l.points.push_back(l.points.back()); },
             ledge_error},
            {"top on its bottom", [](Ledge& l) { l.top = 0.0f; }, ledge_error},
            {"infinite point", [](Ledge& l) { l.points[0].x = -inf; }, ledge_error},
            {"bad surface",
             [](Ledge& l) {
                 // One channel of the repeat is 0 and the other is fine, which is enough to fail.
                 // The surface's complaint comes out under the ledge's name, in the same words the
                 // wall gets in the surface test below.
                 l.surface.side_repeat = {0.0f, 1.0f};
             },
             "invalid ledge: side repeat must be positive"},
        });

    const Railing railing{{{0.0f, 0.0f}, {0.001f, 0.0f}}, 0.0f, 1.0f, 0.45f, {0.1f, 0.1f, 0.1f}};
    const std::string railing_error =
        "invalid railing: two or more distinct points, a positive height and spacing, and a "
        "color";
    expect_item_outcomes<Railing>(
        railing, check_railing,
        {
            {"points 1 mm apart", [](Railing&) {}, "ok"},
            {"one point", [](Railing& r) { r.points.pop_back(); }, railing_error},
            {"no spacing", [](Railing& r) { r.spacing = 0.0f; }, railing_error},
            {"NaN colour", [](Railing& r) { r.color.b = nan; }, railing_error},
        });
}

TEST(SceneryItemCheck, ShaftAnglesMotesAndDirection) {
    // Starts from the defaults and sets a few fields by name. Spread, strength, motes and light
    // are left alone, and the end of this test relies on that.
    Shaft base;
    base.at = {2.0f, 3.0f};
    base.azimuth_degrees = 90.0f;
    base.elevation_degrees = 60.0f;
    base.length = 18.0f;
    base.radius = 2.8f;
    base.color = {0.62f, 0.78f, 1.0f};
    const std::string angles =
        "invalid shaft: a place, a height and a direction from 1 to 90 degrees over the horizon";
    // The limits are tried from both sides: elevations of 1 and 90 pass while 0.5 and 91 fail, and
    // 200 motes pass while 201 fail. An infinite azimuth falls under the angles' sentence.
    expect_item_outcomes<Shaft>(
        base, check_shaft,
        {
            {"elevation 1", [](Shaft& s) { s.elevation_degrees = 1.0f; }, "ok"},
            {"elevation 90", [](Shaft& s) { s.elevation_degrees = 90.0f; }, "ok"},
            {"elevation 0.5", [](Shaft& s) { s.elevation_degrees = 0.5f; }, angles},
            {"elevation 91", [](Shaft& s) { s.elevation_degrees = 91.0f; }, angles},
            {"infinite azimuth", [](Shaft& s) { s.azimuth_degrees = inf; }, angles},
            {"no spread", [](Shaft& s) { s.spread = 0.0f; },
             "invalid shaft: a length, a radius and a spread over 0"},
            {"strength past 1", [](Shaft& s) { s.strength = 1.5f; },
             "invalid shaft: color channels and strength run from 0 to 1"},
            {"200 motes", [](Shaft& s) { s.motes = 200; }, "ok"},
            {"201 motes", [](Shaft& s) { s.motes = 201; }, "invalid shaft: at most 200 motes"},
            {"dark light",
             [](Shaft& s) {
                 // The fault lies in the optional light, and its message is passed on with the
                 // shaft's prefix. The torch below expects the same wording, so the two texts have
                 // to change together.
                 s.light = Light{{1, 1, 1}, 0.0f, 8.0f, 1.0f, {}};
             },
             "invalid shaft: a light needs a color in 0..1, positive intensity and range, and a "
             "positive flame size"},
        });
    // The unchanged base is checked once more, this time to look at the values in the result.
    auto checked = check_shaft(base);
    ASSERT_TRUE(checked) << outcome(checked);
    // From the north (azimuth 90), 60 degrees up: (0, cos 60°, sin 60°).
    EXPECT_NEAR(checked->direction.x, 0.0f, 1e-6f);
    // The upward angle leaves cos 60° = 0.5 for the horizontal part, and azimuth 90 puts all of it
    // on y. The comparison allows 1e-6 because sines and cosines of converted degrees are rounded.
    EXPECT_NEAR(checked->direction.y, 0.5f, 1e-6f);
    // With 0.25 from y and 0.75 from z the squares add up to 1, so the direction has unit length.
    EXPECT_NEAR(checked->direction.z, std::sqrt(3.0f) / 2.0f, 1e-6f);
    EXPECT_EQ(checked->at, base.at);
    // The base gave neither motes nor spread, so 24 and 1.6 are what a shaft gets by default.
    // Changing a default breaks these two lines.
    EXPECT_EQ(checked->motes, 24u);
    EXPECT_EQ(checked->spread, 1.6f);
}

TEST(SceneryItemCheck, SurfaceAndLight) {
    // Leaves both optional members empty and varies the repeat and tint alone. The second
    // argument, "wall", is the name that appears after "invalid".
    const auto surface_outcome = [](Vec2 repeat, Color tint) {
        return outcome(check_surface(Surface{std::nullopt, std::nullopt, repeat, tint}, "wall"));
    };
    EXPECT_EQ(surface_outcome({1, 1}, {1, 1, 1}), "ok");
    EXPECT_EQ(surface_outcome({0, 1}, {1, 1, 1}), "invalid wall: side repeat must be positive");
    // Infinity is greater than 0 and yet refused, so the repeat must be finite as well, which the
    // sentence does not say.
    EXPECT_EQ(surface_outcome({1, inf}, {1, 1, 1}), "invalid wall: side repeat must be positive");
    EXPECT_EQ(surface_outcome({1, 1}, {1, 1, 1.01f}),
              "invalid wall: a tint's channels run from 0 to 1");

    const std::string light_error =
        "invalid torch: a light needs a color in 0..1, positive intensity and range, and a "
        "positive flame size";
    const Light torch{{1.0f, 0.7f, 0.4f}, 60000.0f, 8.0f, 1.0f, 1.5f};
    // Having no light is valid, so an optional light can be handed over without testing it first.
    EXPECT_EQ(outcome(check_light(std::nullopt, "torch")), "ok");
    EXPECT_EQ(outcome(check_light(torch, "torch")), "ok");
    // Changes a copy of the valid torch, so each expectation below has a single fault to report.
    const auto light_with = [&](std::function<void(Light&)> change) {
        Light light = torch;
        change(light);
        return outcome(check_light(light, "torch"));
    };
    // The height may be negative but, as the NaN case below shows, it must be a number.
    EXPECT_EQ(light_with([](Light& l) { l.height = -2.0f; }), "ok");
    EXPECT_EQ(light_with([](Light& l) { l.flame = 0.0f; }), light_error);
    EXPECT_EQ(light_with([](Light& l) { l.range = inf; }), light_error);
    EXPECT_EQ(light_with([](Light& l) { l.height = nan; }), light_error);
    EXPECT_EQ(light_with([](Light& l) { l.color.r = -0.1f; }), light_error);
}

TEST(SceneryItemCheck, OffsetOutlineMovesCornersAlongTheirBisectors) {
    // The corners run counterclockwise, and a positive distance then moves them outwards: at 0.5
    // the side grows from 1 to 2. The first and last corners move like the others, so the outline
    // counts as closed.
    const std::vector<Vec2> unit = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_TRUE(testing::points_near(
        offset_outline(unit, 0.5f),
        std::vector<Vec2>{{-0.5f, -0.5f}, {1.5f, -0.5f}, {1.5f, 1.5f}, {-0.5f, 1.5f}}));

    // The middle of a straight run moves by exactly the distance.
    const std::vector<Vec2> run = {{0, 0}, {1, 0}, {2, 0}};
    const std::vector<Vec2> moved = offset_outline(run, 0.25f);
    // The size is asserted before moved[1] is read. The end points are not compared, because in a
    // closed outline the edges double back on themselves there.
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_FLOAT_EQ(moved[1].x, 1.0f);
    // The run heads along +x and the point moves towards -y, which is to the right of travel. That
    // side is the outside of a counterclockwise outline.
    EXPECT_FLOAT_EQ(moved[1].y, -0.25f);

    // A needle-sharp corner stays within four times the distance.
    const std::vector<Vec2> needle = {{0, 0}, {10, 0.1f}, {0, 0.2f}};
    // Without a limit, a corner moves by the distance divided by the sine of half its angle. At
    // (10, 0.1) half the angle is about 0.01, so the tip would fly off by about 100 times the
    // distance. The extra 1e-5 allows for rounding.
    for (std::size_t i = 0; i < needle.size(); ++i) {
        EXPECT_LE(length(offset_outline(needle, 1.0f)[i] - needle[i]), 4.0f + 1e-5f) << i;
    }
    // A repeated point has no edges to follow and stays; nothing in, nothing out.
    EXPECT_EQ(offset_outline(std::vector<Vec2>{{3, 3}}, 1.0f), (std::vector<Vec2>{{3, 3}}));
    EXPECT_TRUE(offset_outline({}, 1.0f).empty());
}

}  // namespace
}  // namespace vornhall::content::scenery
