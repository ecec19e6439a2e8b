/*
 * Tests how a ring and a scatter are checked and turned into placements. Builders give a valid
 * value, a table of cases changes it, and outcome() renders each result as "ok" or the error text
 * to compare. Slot tests reduce placements to bearings or model names, so that openings and model
 * order show up as plain lists. Random placement is tested by the bounds the models must keep, by
 * repeating a seed, and by one sequence of draws worked out in the test.
 */
#include "content/scenery/check_spread.hpp"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/scenery/tests/check_fixtures.hpp"
#include "content/tests/support/float_limits.hpp"
#include "content/zizor/outskirts.hpp"
#include "content/zizor/shape.hpp"

namespace vornhall::content::scenery {
namespace {

using testing::outcome;
using testing::small_map;

using content::testing::inf;
using content::testing::nan;

// Sets no scale, elevation or light, so the tests rely on Ring's defaults for those passing the
// check.
Ring ring_of(std::vector<std::string> models, std::uint32_t count, float angle_offset = 0.0f) {
    Ring ring;
    ring.models = std::move(models);
    ring.radius = 10.0f;
    ring.count = count;
    ring.angle_offset_degrees = angle_offset;
    return ring;
}

// Works back from facing to the slot's angle: a model looking at the centre faces 180° on from its
// own bearing. This holds only while the ring's facing offset is 0.
std::vector<float> bearings(const std::vector<Placement>& placed) {
    std::vector<float> out;
    for (const Placement& p : placed) {
        out.push_back(p.facing_degrees - 180.0f);
    }
    return out;
}

std::vector<std::string> models_of(const std::vector<Placement>& placed) {
    std::vector<std::string> out;
    for (const Placement& p : placed) {
        out.push_back(p.model);
    }
    return out;
}

// A failed check is recorded with its error text but doesn't stop the test, and the list comes
// back empty; callers that index it must assert the size first.
std::vector<Placement> ring_or_fail(const Ring& ring, std::vector<Opening> openings = {}) {
    auto placed = check_ring(ring, openings);
    EXPECT_TRUE(placed) << outcome(placed);
    return placed ? std::move(*placed) : std::vector<Placement>{};
}

// Counts from 1 to 1000 pass. The message names the models and the count whichever field is at
// fault, so a zero radius and a NaN elevation both read "x8".
TEST(RingCheck, ChecksTheRingThenItsLight) {
    const std::pair<std::function<void(Ring&)>, std::string> cases[] = {
        {[](Ring&) {}, "ok"},
        {[](Ring& r) { r.count = 1000; }, "ok"},
        {[](Ring& r) { r.count = 0; }, "invalid scenery ring: [\"banner.mdx\", \"torch.mdx\"] x0"},
        {[](Ring& r) { r.count = 1001; },
         "invalid scenery ring: [\"banner.mdx\", \"torch.mdx\"] x1001"},
        // An empty list would leave slot i without a model i modulo 0.
        {[](Ring& r) { r.models.clear(); }, "invalid scenery ring: [] x8"},
        {[](Ring& r) { r.models[1].clear(); }, "invalid scenery ring: [\"banner.mdx\", \"\"] x8"},
        {[](Ring& r) { r.radius = 0.0f; },
         "invalid scenery ring: [\"banner.mdx\", \"torch.mdx\"] x8"},
        {[](Ring& r) { r.scale = inf; },
         "invalid scenery ring: [\"banner.mdx\", \"torch.mdx\"] x8"},
        {[](Ring& r) { r.elevation = nan; },
         "invalid scenery ring: [\"banner.mdx\", \"torch.mdx\"] x8"},
        {[](Ring& r) { r.facing_offset_degrees = -inf; },
         "invalid scenery ring: [\"banner.mdx\", \"torch.mdx\"] x8"},
        {[](Ring& r) { r.angle_offset_degrees = nan; },
         "invalid scenery ring: [\"banner.mdx\", \"torch.mdx\"] x8"},
        {[](Ring& r) {
             // Only the 0 breaks the light's rule; its color and its other numbers are valid.
             r.light = Light{{1.0f, 0.6f, 0.3f}, 0.0f, 5.0f, 1.0f, {}};
         },
         "invalid scenery ring: a light needs a color in 0..1, positive intensity and range, and "
         "a positive flame size"},
        // The light is looked at only once the ring itself passes.
        {[](Ring& r) {
             r.light = Light{{1.0f, 0.6f, 0.3f}, 0.0f, 5.0f, 1.0f, {}};
             r.count = 0;
         },
         "invalid scenery ring: [\"banner.mdx\", \"torch.mdx\"] x0"},
    };
    for (const auto& [change, expected] : cases) {
        Ring ring = ring_of({"banner.mdx", "torch.mdx"}, 8);
        change(ring);
        EXPECT_EQ(outcome(check_ring(ring, {})), expected);
    }
}

// Slot i stands at 90° + 90° × i, counted counter-clockwise from +x: slot 0 at (0, 10), slot 1 at
// 180° and so at (-10, 0).
TEST(RingCheck, SlotsStandOnTheCircleFacingTheCentre) {
    Ring ring = ring_of({"banner.mdx"}, 4, 90.0f);
    ring.elevation = 0.5f;
    ring.scale = 1.5f;
    ring.facing_offset_degrees = 10.0f;
    ring.light = Light{{1.0f, 0.6f, 0.3f}, 800.0f, 5.0f, 1.0f, {}};
    const std::vector<Placement> placed = ring_or_fail(ring);
    ASSERT_EQ(placed.size(), 4u);
    const Vec2 spots[] = {{0.0f, 10.0f}, {-10.0f, 0.0f}, {0.0f, -10.0f}, {10.0f, 0.0f}};
    for (std::size_t i = 0; i < 4; ++i) {
        // The sine and cosine of a rounded angle leave a tiny remainder where the exact value is
        // 0, hence the tolerance.
        EXPECT_NEAR(placed[i].position.x, spots[i].x, 1e-5f) << i;
        EXPECT_NEAR(placed[i].position.y, spots[i].y, 1e-5f) << i;
        // 190 is the half turn to the centre plus the 10° offset. The sum isn't wrapped: slot 3
        // faces 270 + 90 + 190 = 550°.
        EXPECT_EQ(placed[i].facing_degrees, 90.0f * static_cast<float>(i) + 90.0f + 190.0f);
        EXPECT_EQ(placed[i].elevation, 0.5f);
        EXPECT_EQ(placed[i].scale, 1.5f);
        EXPECT_EQ(placed[i].light, ring.light);
        EXPECT_TRUE(placed[i].bakes);
        EXPECT_FALSE(placed[i].npc);
    }
}

TEST(RingCheck, OpeningsEmptyTheSlotsInsideThem) {
    // This gate spans 82° to 98°. Of eight slots starting at 22.5°, the nearest are at 67.5° and
    // 112.5°, so none is lost.
    const Opening gate{90.0f, 16.0f};
    EXPECT_EQ(bearings(ring_or_fail(ring_of({"a.mdx"}, 8, 22.5f), {gate})),
              (std::vector<float>{22.5f, 67.5f, 112.5f, 157.5f, 202.5f, 247.5f, 292.5f, 337.5f}));
    // The slots nearest the gate lie 11.25° from its middle, past its half width of 8.
    EXPECT_EQ(ring_or_fail(ring_of({"a.mdx"}, 16, 11.25f), {gate}).size(), 16u);

    // A slot exactly half a width from the middle stays; one nearer goes, also across 0°.
    EXPECT_EQ(bearings(ring_or_fail(ring_of({"a.mdx"}, 4), {{98.0f, 16.0f}})),
              (std::vector<float>{0.0f, 90.0f, 180.0f, 270.0f}));
    // The slot at 90° is 7° from 97°, inside the half width of 8. The slot at 0° is 5° from 355°
    // the short way round, inside 6; a plain difference of 355 would wrongly keep it.
    EXPECT_EQ(bearings(ring_or_fail(ring_of({"a.mdx"}, 4), {{97.0f, 16.0f}, {355.0f, 12.0f}})),
              (std::vector<float>{180.0f, 270.0f}));
}

// The model goes by slot number, not by how many were placed. Slots 2 and 5 would both carry m2,
// so emptying them removes m2 from the list instead of shifting the others.
TEST(RingCheck, SlotsTakeModelsInTurnWhetherOrNotSkipped) {
    const Ring ring = ring_of({"m0", "m1", "m2"}, 8);
    EXPECT_EQ(models_of(ring_or_fail(ring)),
              (std::vector<std::string>{"m0", "m1", "m2", "m0", "m1", "m2", "m0", "m1"}));
    // Slots 2 (90°) and 5 (225°) fall in openings; the others keep their own model.
    EXPECT_EQ(models_of(ring_or_fail(ring, {{90.0f, 10.0f}, {225.0f, 10.0f}})),
              (std::vector<std::string>{"m0", "m1", "m0", "m1", "m0", "m1"}));
    // A part of the ring: slots 3 to 5.
    EXPECT_EQ(models_of(ring_placements(ring, std::nullopt, {}, 3, 6)),
              (std::vector<std::string>{"m0", "m1", "m2"}));
}

// The seed-zero test repeats these values by hand (three models, radii 40 and 50, scales 0.8 to
// 1.2), so change both together.
Scatter scatter_of(std::uint32_t count, float inner = 40.0f, float outer = 50.0f) {
    Scatter scatter;
    scatter.models = {"rock0.mdx", "rock1.mdx", "tuft.mdx"};
    scatter.count = count;
    scatter.inner = inner;
    scatter.outer = outer;
    scatter.scale = {0.8f, 1.2f};
    scatter.seed = 7;
    return scatter;
}

std::expected<std::vector<Placement>, ContentError> scatter_on_small_map(const Scatter& scatter) {
    return check_scatter(scatter, CheckedScenery{}, small_map());
}

// One message covers every fault. Inner 50 equals outer 50 and fails, so the ring needs a real
// width, while a count of 0 is allowed.
TEST(ScatterCheck, ChecksModelsCountRingKeepOutsAndScales) {
    const std::string error =
        "invalid scenery scatter: models, at most 2000 of them, a ring with outer past inner, "
        "positive keep-out radii, and scales from smallest to largest";
    const std::pair<std::function<void(Scatter&)>, std::string> cases[] = {
        {[](Scatter& s) { s.count = 2000; }, "ok"},
        {[](Scatter& s) { s.count = 0; }, "ok"},
        {[](Scatter& s) { s.count = 2001; }, error},
        {[](Scatter& s) { s.models.clear(); }, error},
        {[](Scatter& s) { s.models[2].clear(); }, error},
        {[](Scatter& s) { s.inner = 50.0f; }, error},
        {[](Scatter& s) { s.inner = -1.0f; }, error},
        {[](Scatter& s) { s.outer = nan; }, error},
        // An endless ring would strew models at infinity.
        {[](Scatter& s) { s.outer = inf; }, error},
        {[](Scatter& s) { s.clear = -0.5f; }, error},
        {[](Scatter& s) {
             s.keep_out = {KeepOut{{0.0f, 45.0f}, 3.0f}};
         },
         "ok"},
        {[](Scatter& s) {
             s.keep_out = {KeepOut{{0.0f, 45.0f}, 0.0f}};
         },
         error},
        {[](Scatter& s) {
             // Every spot is infinitely far from such a centre, so this keep-out would keep
             // nothing out.
             s.keep_out = {KeepOut{{inf, 45.0f}, 3.0f}};
         },
         error},
        {[](Scatter& s) {
             s.scale = {1.2f, 0.8f};
         },
         error},
        {[](Scatter& s) {
             s.scale = {0.0f, 0.8f};
         },
         error},
        {[](Scatter& s) {
             // Infinity is in the right order after 0.8, so the order alone wouldn't refuse it.
             s.scale = {0.8f, inf};
         },
         error},
        {[](Scatter& s) {
             s.scale = {1.0f, 1.0f};
         },
         "ok"},
    };
    for (const auto& [change, expected] : cases) {
        Scatter scatter = scatter_of(20);
        change(scatter);
        EXPECT_EQ(outcome(scatter_on_small_map(scatter)), expected);
    }
}

TEST(ScatterCheck, StrewsModelsOverTheRingClearOfTheArena) {
    // The small map's area has radius 30; its tunnel room reaches out to y = 36 and its vault
    // lies around (0, -40). A pool over everything sets the ground 2 m down.
    const ZizorGeometry map = small_map();
    CheckedScenery so_far;
    so_far.ground.pools.push_back(PreparedPool{make_circle({}, 100.0f), 0.0f, 2.0f});
    // The ring starts at 28, inside the area's 30 plus 3 of clearance. Getting all 300 shows that
    // refused spots don't cost models.
    Scatter scatter = scatter_of(300, 28.0f, 48.0f);
    scatter.clear = 3.0f;
    scatter.keep_out = {KeepOut{{40.0f, 0.0f}, 6.0f}};
    auto placed = check_scatter(scatter, so_far, map);
    ASSERT_TRUE(placed) << outcome(placed);
    ASSERT_EQ(placed->size(), 300u);
    int counts[3] = {};
    for (const Placement& p : *placed) {
        const float r = length(p.position);
        EXPECT_GE(r, 33.0f);
        // The position is rebuilt from a radius and an angle, and rounding can carry its length
        // slightly past 48.
        EXPECT_LE(r, 48.0f + 1e-3f);
        EXPECT_GE(shape_distance(map.rooms[0].shape, p.position), 3.0f);
        EXPECT_GE(shape_distance(map.rooms[1].shape, p.position), 3.0f);
        EXPECT_GE(length(p.position - Vec2{40.0f, 0.0f}), 6.0f);
        EXPECT_EQ(p.elevation, -2.0f);
        EXPECT_GE(p.facing_degrees, 0.0f);
        EXPECT_LT(p.facing_degrees, 360.0f);
        EXPECT_GE(p.scale, 0.8f);
        EXPECT_LE(p.scale, 1.2f);
        EXPECT_FALSE(p.light);
        EXPECT_FALSE(p.npc);
        EXPECT_FALSE(p.bakes);
        counts[p.model == "rock0.mdx" ? 0 : p.model == "rock1.mdx" ? 1 : 2] += 1;
    }
    for (const int count : counts) {
        // An even pick gives about 100 of each model. The seed is fixed, so the counts don't vary
        // between runs.
        EXPECT_GT(count, 50);
    }

    // The same inputs give the same models; another seed others.
    EXPECT_EQ(check_scatter(scatter, so_far, map), placed);
    scatter.seed = 8;
    EXPECT_NE(check_scatter(scatter, so_far, map), placed);

    scatter.scale = {1.0f, 1.0f};
    const auto even = check_scatter(scatter, so_far, map);
    ASSERT_TRUE(even) << outcome(even);
    for (const Placement& p : *even) {
        EXPECT_EQ(p.scale, 1.0f);
    }
}

// The whole ring, out to 20, lies within the area's radius of 30, so no spot can be accepted. The
// check must still end, with an empty list and no error.
TEST(ScatterCheck, ARingInsideTheClearanceGivesNoModels) {
    Scatter scatter = scatter_of(40, 5.0f, 20.0f);
    auto placed = scatter_on_small_map(scatter);
    ASSERT_TRUE(placed) << outcome(placed);
    EXPECT_TRUE(placed->empty());
}

// From state 0 the shifts and XORs would give 0 forever, so seed 0 needs another starting state.
TEST(ScatterCheck, SeedZeroStartsFromStateOne) {
    // The generator from state 1 (0 × 0x9E3779B9 with the lowest bit set), by hand.
    std::uint32_t state = 1;
    // Xorshift with its top 24 bits scaled to 0 up to but not including 1, which a float holds
    // exactly. The first state is 270369, giving 1056 / 2^24.
    const auto draw = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state >> 8) * 0x1.0p-24f;
    };
    Scatter scatter = scatter_of(1);
    scatter.seed = 0;
    // The order of draws is part of the result: radius, angle, model, facing, scale. Separate
    // statements fix it.
    const float u1 = draw();
    const float u2 = draw();
    // Drawing the squared radius evenly spreads models evenly by area; an even radius would crowd
    // the inner edge. Here u1 is near 0, so r is about 40.0007.
    const float r = std::sqrt(u1 * (50.0f * 50.0f - 40.0f * 40.0f) + 40.0f * 40.0f);
    const float a = u2 * 6.2831855f;
    // Truncation gives an index from 0 to 2; this third draw is about 0.616, so 1.85 becomes 1.
    const std::size_t pick = static_cast<std::size_t>(draw() * 3.0f);
    const float facing = draw() * 360.0f;
    const float scale = 0.8f + draw() * 0.4f;

    auto placed = scatter_on_small_map(scatter);
    ASSERT_TRUE(placed) << outcome(placed);
    ASSERT_EQ(placed->size(), 1u);
    const Placement& p = placed->front();
    EXPECT_FLOAT_EQ(p.position.x, r * std::cos(a));
    EXPECT_FLOAT_EQ(p.position.y, r * std::sin(a));
    EXPECT_EQ(p.model, scatter.models[pick]);
    EXPECT_FLOAT_EQ(p.facing_degrees, facing);
    EXPECT_FLOAT_EQ(p.scale, scale);
}

}  // namespace
}  // namespace vornhall::content::scenery
