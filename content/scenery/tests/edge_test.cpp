/*
 * Reads short RON texts into `Edge` and `Rim` values and compares the result, or the error
 * message, with what is expected, then checks the angle maths that decides which parts of an edge
 * a gap removes. Good texts go through `read_text` and refused ones through `read_error`; one test
 * drives `ron::Reader` by hand to pin where the two entry points start and stop. The later tests
 * build openings and rings directly, take a slot's bearing from `ring_slot_angle` and hand it to
 * `inside_openings`. No state is shared between the tests.
 */
#include "content/scenery/edge.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/scenery/tests/read_support.hpp"

namespace vornhall::content::scenery {
namespace {

using testing::read_error;
using testing::read_text;

// The text mixes the spellings a hand-written record may use: with and without the struct name,
// fields in different orders, whole numbers for floats, and trailing commas in lists and structs.
TEST(SceneryEdge, ReadsWallRingsAndOpenings) {
    auto edge = read_text<Edge>(R"(Edge(
        openings: [Opening(angle_degrees: 90.0, width_degrees: 16.0), (width_degrees: 16, angle_degrees: 270)],
        wall: Some(Wall(radius: 23.276, thickness: 1.2, height: 4.0,
                        surface: Surface(side_texture: Some("walls/stone.dds"), side_repeat: (24.0, 1.0)))),
        rings: [
            Ring(models: ["banner_a.mdx", "banner_b.mdx"], radius: 24.5, count: 16, scale: 1.2,
                 elevation: 0.5, facing_offset_degrees: 90, angle_offset_degrees: 11.25, light: None),
            (radius: 25.0, count: 8, models: ["torch.mdx",],),
            (radius: 24.0, count: 16, models: ["brazier.mdx"],
             light: Some(Light(color: (1.0, 0.7, 0.4), intensity: 60000, flame: Some(1.5)))),
        ],
    ))");
    // This has to be an assertion that ends the test, because what follows dereferences the
    // result. The same goes for the optional wall after it.
    ASSERT_TRUE(edge) << edge.error().message;
    ASSERT_TRUE(edge->wall);
    // Exact comparison works as long as the reader turns `23.276` into the same float as the
    // literal. Precision lost on the way would show up here.
    EXPECT_EQ(edge->wall->radius, 23.276f);
    EXPECT_EQ(edge->wall->surface.side_texture, "walls/stone.dds");
    EXPECT_EQ(edge->wall->surface.side_repeat, (Vec2{24.0f, 1.0f}));
    EXPECT_FALSE(edge->wall->surface.top_texture);
    // The second opening is written width first and in whole numbers, yet comes out as {270, 16}:
    // values are matched by field name, while the list keeps the order of the text.
    EXPECT_EQ(edge->openings, (std::vector<Opening>{{90.0f, 16.0f}, {270.0f, 16.0f}}));
    ASSERT_EQ(edge->rings.size(), 3u);
    // The expected ring is positional: models, radius, count, scale, elevation, facing offset,
    // angle offset, light. Two neighbouring floats swapped in the struct would still compile, so
    // the distinct values 1.2, 0.5, 90 and 11.25 are what tells them apart.
    EXPECT_EQ(
        edge->rings[0],
        (Ring{
            {"banner_a.mdx", "banner_b.mdx"}, 24.5f, 16, 1.2f, 0.5f, 90.0f, 11.25f, std::nullopt}));
    // Only models, radius and count: the rest take their defaults.
    EXPECT_EQ(edge->rings[1],
              (Ring{{"torch.mdx"}, 25.0f, 8, 1.0f, 0.0f, 0.0f, 0.0f, std::nullopt}));
    // Every model of the ring carries the light.
    EXPECT_EQ(edge->rings[2].light, (Light{{1.0f, 0.7f, 0.4f}, 60000.0f, 8.0f, 1.0f, 1.5f}));
}

// Three ways of saying nothing are compared: a field left out, an empty struct `()`, and an
// explicit `None` or `[]`.
TEST(SceneryEdge, LeftOutFieldsTakeTheirDefaults) {
    auto empty = read_text<Edge>("()");
    ASSERT_TRUE(empty);
    // Comparing with `Edge{}` ties the reader's defaults to the struct's own initial values;
    // changing one without the other fails here.
    EXPECT_EQ(*empty, Edge{});

    // A wall and openings but no rings, as one arena writes its edge.
    auto no_rings = read_text<Edge>(
        "(wall: Some((radius: 20, thickness: 1, height: 3, surface: ())), "
        "openings: [(angle_degrees: 0, width_degrees: 10)])");
    ASSERT_TRUE(no_rings) << no_rings.error().message;
    EXPECT_TRUE(no_rings->rings.empty());
    // An empty surface is the plain one.
    EXPECT_EQ(no_rings->wall->surface, Surface{});
    // These literals pin the plain surface itself. The comparison with `Surface{}` would still
    // pass if reader and struct both moved to another repeat or tint.
    EXPECT_EQ(no_rings->wall->surface.side_repeat, (Vec2{1.0f, 1.0f}));
    EXPECT_EQ(no_rings->wall->surface.tint, (Color{1.0f, 1.0f, 1.0f}));

    auto no_wall = read_text<Edge>("(wall: None, rings: [], openings: [])");
    ASSERT_TRUE(no_wall);
    EXPECT_EQ(*no_wall, Edge{});
}

// Messages are compared whole, so the wording, the order of the listed field names and the choice
// of which problem to report first are all part of what is tested.
TEST(SceneryEdge, RefusesMalformedRecords) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Where two fields are missing, the one declared first is named: `(radius: 3)` lacks both
    // `models` and `count` and reports `models`. Field names are case-sensitive, so `Scale` is
    // unknown beside `scale`. In the unclosed text four parentheses open and three close, which
    // leaves the outermost one waiting at the end of the text.
    const Case cases[] = {
        {R"((rings: [(models: ["a"], radius: 3)]))",
         "Unexpected missing field named `count` in `Ring`"},
        {R"((rings: [(radius: 3)]))", "Unexpected missing field named `models` in `Ring`"},
        {R"((rings: [Opening(models: ["a"], radius: 3, count: 4)]))",
         "Expected struct `Ring` but found `Opening`"},
        {R"((rings: [(models: ["a"], radius: 3, count: 4, Scale: 2)]))",
         "Unexpected field named `Scale` in `Ring`, expected one of `models`, `radius`, `count`, "
         "`scale`, "
         "`elevation`, `facing_offset_degrees`, `angle_offset_degrees`, `light`"},
        {R"((rings: [(models: ["a"], radius: 3, count: 4, width_degrees: 2)]))",
         "Unexpected field named `width_degrees` in `Ring`, expected one of `models`, `radius`, "
         "`count`, "
         "`scale`, `elevation`, `facing_offset_degrees`, `angle_offset_degrees`, `light`"},
        {R"((rings: [(models: ["a"], radius: 3, count: -4)]))",
         "Integer is out of bounds, found `-4`, expected u32"},
        {R"((rings: [(models: ["a"], radius: 3, count: 4.5)]))",
         "invalid type: floating point `4.5`, expected u32"},
        {R"((rings: [(models: "a", radius: 3, count: 4)]))",
         "Expected opening `[`, found a string"},
        {"(openings: [(width_degrees: 16)])",
         "Unexpected missing field named `angle_degrees` in `Opening`"},
        {"(openings: [(angle_degrees: 16)])",
         "Unexpected missing field named `width_degrees` in `Opening`"},
        {"(openings: [Gap(angle_degrees: 1, width_degrees: 16)])",
         "Expected struct `Opening` but found `Gap`"},
        {"(wall: Some((radius: 1, thickness: 1, height: 1)))",
         "Unexpected missing field named `surface` in `Wall`"},
        {"(wall: Some((thickness: 1, surface: ())))",
         "Unexpected missing field named `radius` in `Wall`"},
        {"(wall: (radius: 1, thickness: 1, height: 1, surface: ()))", "Expected option, found `(`"},
        {"(wall: Some((radius: 1, thickness: 1, height: 1, surface: ()))",
         "Expected closing `)`, found end of text"},
        {"(wall: Some((radius: 1, thickness: 1, height: 1, surface: (side_repeat: (1, 2), "
         "side_repeat: (1, 2)))))",
         "Unexpected duplicate field named `side_repeat` in `Surface`"},
        {"(wall: Some((radius: 1, thickness: 1, height: 1, surface: (side_repeat: 2))))",
         "Expected opening `(`, found `2`"},
        {"(wall: Some((radius: 1, thickness: 1, height: 1, surface: Wall())))",
         "Expected struct `Surface` but found `Wall`"},
        {"(walls: [])",
         "Unexpected field named `walls` in `Edge`, expected one of `wall`, `rings`, `openings`"},
        {"(rings: [], rings: [])", "Unexpected duplicate field named `rings` in `Edge`"},
        {R"((rings: [(models: ["a"], radius: 3, count: 4, light: Some((intensity: 100)))]))",
         "Unexpected missing field named `color` in `Light`"},
        {R"((rings: [(models: ["a"], radius: 3, count: 4, light: (color: (1, 1, 1), intensity: 1))]))",
         "Expected option, found `(`"},
    };
    // The text is streamed into the failure message because the loop carries on after a mismatch,
    // and the row could not be told apart otherwise.
    for (const Case& c : cases) {
        EXPECT_EQ(read_error<Edge>(c.text), c.error) << c.text;
    }
}

// The attribute at the head of the text lets an optional value stand without `Some(...)`. The same
// bare form without it is refused with "Expected option" in the table of malformed records.
TEST(SceneryEdge, BareWallNeedsTheImplicitSomeExtension) {
    auto bare = read_text<Edge>(
        "#![enable(implicit_some)]\n(wall: Wall(radius: 2, thickness: 1, height: 3, surface: ()))");
    ASSERT_TRUE(bare) << bare.error().message;
    ASSERT_TRUE(bare->wall);
    EXPECT_EQ(bare->wall->height, 3.0f);
}

// `read_edge` accepts the struct name and reads the whole value, while `visit_edge` expects to
// stand on the opening parenthesis already. A caller that has not consumed the name must use
// `read_edge`.
TEST(SceneryEdge, ReadEdgeTakesTheNameAndVisitEdgeTheFields) {
    ron::Reader named("Edge(openings: [(angle_degrees: 1, width_degrees: 2)]) rest");
    auto edge = read_edge(named);
    ASSERT_TRUE(edge) << edge.error().message;
    EXPECT_EQ(edge->openings.size(), 1u);
    // Reading stops after the closing parenthesis and does not object to further text. The next
    // character seen is the `r` of `rest`, not the space before it.
    EXPECT_EQ(named.peek(), 'r');

    ron::Reader fields("(rings: [])");
    EXPECT_TRUE(visit_edge(fields));
    ron::Reader wrong("Rim()");
    EXPECT_EQ(read_edge(wrong).error().message, "Expected struct `Edge` but found `Rim`");
    // With the name still unread, `visit_edge` fails and names the struct it wanted, rather than
    // skipping the name.
    ron::Reader no_paren("Edge(rings: [])");
    EXPECT_EQ(visit_edge(no_paren).error().message,
              "Expected opening `(` for struct `Edge`, found `Edge`");
}

TEST(SceneryRim, ReadsAllThreeFields) {
    auto rim = read_text<Rim>(R"(Rim(width: 0.5, depth: 6.6, texture: "walls/brick.dds"))");
    ASSERT_TRUE(rim) << rim.error().message;
    EXPECT_EQ(*rim, (Rim{0.5f, 6.6f, "walls/brick.dds"}));
    EXPECT_EQ(read_error<Rim>(R"((width: 0.5, texture: "b"))"),
              "Unexpected missing field named `depth` in `Rim`");
    // Both `width` and `depth` are missing, and `width`, the first in declared order, is the one
    // reported.
    EXPECT_EQ(read_error<Rim>("(texture: \"b\")"),
              "Unexpected missing field named `width` in `Rim`");
    EXPECT_EQ(
        read_error<Rim>(R"((width: 0.5, depth: 1, texture: "b", radius: 1))"),
        "Unexpected field named `radius` in `Rim`, expected one of `width`, `depth`, `texture`");
}

// The opening is centred on 350° and 40° wide, so it spans 330° to 370° and crosses north. A plain
// comparison of angles would get this wrong: 0° is 350 away by subtraction but 10 the short way
// round.
TEST(SceneryOpening, InsideIsStrictlyWithinHalfAWidthTheShortWayRound) {
    const Opening wrapping{350.0f, 40.0f};
    struct Case {
        float angle;
        bool inside;
    };
    // Angles outside 0 to 360 have to be wrapped first. 725° becomes 5°, which is 15 from the
    // middle and inside; -370° becomes 350°, the middle itself; -30° becomes 330°, exactly 20 away
    // and therefore outside. NaN counts as outside, so a bad angle removes nothing.
    const Case cases[] = {
        {350.0f, true},
        {331.0f, true},
        {0.0f, true},
        {9.9f, true},
        {-15.0f, true},
        {725.0f, true},
        {-370.0f, true},
        // Exactly half a width from the middle stays outside, on both sides of east.
        {330.0f, false},
        {10.0f, false},
        {-30.0f, false},
        {370.0f, false},
        {329.0f, false},
        {11.0f, false},
        {170.0f, false},
        {std::nanf(""), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inside_opening(c.angle, wrapping), c.inside) << c.angle;
    }
    // A gap of width 0 (or NaN) holds nothing, not even its own middle.
    EXPECT_FALSE(inside_opening(90.0f, Opening{90.0f, 0.0f}));
    // With a NaN width the strict "less than half" test is false for whatever distance it is
    // given, which yields the same answer as width 0.
    EXPECT_FALSE(inside_opening(90.0f, Opening{90.0f, std::nanf("")}));
    EXPECT_FALSE(inside_openings(90.0f, {}));
}

/// How many of a ring's slots stand clear of the openings.
int standing(const Ring& ring, const std::vector<Opening>& openings) {
    int count = 0;
    for (std::uint32_t i = 0; i < ring.count; ++i) {
        // A slot inside at least one opening adds 0, and one clear of them all adds 1, so a slot
        // covered by two overlapping openings is still dropped just once.
        count += inside_openings(ring_slot_angle(ring, i), openings) ? 0 : 1;
    }
    return count;
}

TEST(SceneryOpening, RingSlotsLeftByTheArenasGates) {
    // With half a width of 8°, the gates clear the bearings between 82° and 98° and between 262°
    // and 278°.
    const std::vector<Opening> gates = {{90.0f, 16.0f}, {270.0f, 16.0f}};

    // The ruins' fence: 54 pieces from bearing 0; the four within 8° of a gate go.
    const Ring fence{.models = {"fence.mdx"}, .radius = 25.0f, .count = 54};
    // Slots are 360 / 54 = 6.67° apart. Slots 13 and 14 stand at 86.67° and 93.33°, within 8° of
    // 90°, while 12 and 15, at 80° and 100°, stay. Slots 40 and 41 do the same around 270°, which
    // leaves 54 - 4 = 50.
    EXPECT_EQ(standing(fence, gates), 50);
    for (const std::uint32_t gone : {13u, 14u, 40u, 41u}) {
        EXPECT_TRUE(inside_openings(ring_slot_angle(fence, gone), gates)) << gone;
    }
    // 86.666...° has no exact float, hence the tolerance; the torch angles further down are exact
    // in binary and are compared directly.
    EXPECT_NEAR(ring_slot_angle(fence, 13), 86.67f, 0.01f);

    // The ring arena's 16 torches from 11.25° come no nearer than 11.25° to a gate.
    const Ring torches{
        .models = {"torch.mdx"}, .radius = 24.0f, .count = 16, .angle_offset_degrees = 11.25f};
    // The step is 22.5°, so the slots nearest the first gate are at 78.75° and 101.25°, both
    // outside the 8° half width.
    EXPECT_EQ(standing(torches, gates), 16);
    EXPECT_EQ(ring_slot_angle(torches, 0), 11.25f);
    EXPECT_EQ(ring_slot_angle(torches, 15), 348.75f);

    // Eight slots from 22.5° miss a 16° gate at 90° too; without openings all stand.
    const Ring eight{.models = {"a"}, .radius = 10.0f, .count = 8, .angle_offset_degrees = 22.5f};
    // At 45° steps from 22.5° the neighbours of 90° are 67.5° and 112.5°, each 22.5° away.
    EXPECT_EQ(standing(eight, gates), 8);
    EXPECT_EQ(standing(fence, {}), 54);
}

TEST(SceneryOpening, WallSegmentsInsideAGateAreLeftOut) {
    // The wall is 192 segments of 1.875°, judged by their middles.
    std::vector<int> removed;
    // A segment goes or stays as a whole. Segment 44 has its middle at 44.5 × 1.875 = 83.44°, 6.56
    // from 90, and goes; segment 43, at 81.56°, is 8.44 away and stays. Eight segments are
    // removed, so the hole is 15° wide and not the full 16°.
    for (int k = 0; k < 192; ++k) {
        if (inside_opening((static_cast<float>(k) + 0.5f) * 1.875f, Opening{90.0f, 16.0f})) {
            removed.push_back(k);
        }
    }
    EXPECT_EQ(removed, (std::vector<int>{44, 45, 46, 47, 48, 49, 50, 51}));  // 82.5° to 97.5°
}

}  // namespace
}  // namespace vornhall::content::scenery
