/*
 * Checks how the pieces of a scenery are read: spikes, tubes, decals, pools, shafts, railings and
 * ledges. Valid texts go through read_text for a single type or through parse_scenery for a whole
 * document, and the result is compared with a value that spells out the defaults. Malformed ones
 * are placed in a document by scenery_with, and the exact message is compared. Reading settles
 * names, types and missing fields but not whether a number makes sense, so several odd values are
 * expected to read.
 */
#include "content/scenery/pieces.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/scenery/tests/read_support.hpp"

namespace vornhall::content::scenery {
namespace {

using testing::read_error;
using testing::read_text;
using testing::scenery_error;
using testing::scenery_with;

TEST(SceneryPieces, AbsentAndEmptyListsAlikeHoldNothing) {
    auto absent = parse_scenery(scenery_with(""));
    ASSERT_TRUE(absent);
    // Kept in a variable because the same text is parsed here and read again by scenery_error if
    // the parse fails. The blank inside `tubes: [ ]` must not count as an entry.
    const std::string text = scenery_with(
        "props: [], spikes: [], tubes: [ ], decals: [], pools: [], shafts: [], railings: [], "
        "ledges: [],");
    auto empty = parse_scenery(text);
    ASSERT_TRUE(empty) << scenery_error(text);
    // Compares the whole scenery, so a list that recorded having been written, even empty, would
    // show up as a difference.
    EXPECT_EQ(*empty, *absent);
    EXPECT_TRUE(empty->spikes.empty());
}

TEST(SceneryPieces, SpikesStandUprightOnTheGroundByDefault) {
    // Named or not, in any order: only the five required fields.
    const Spike upright{{3.0f, -2.0f}, 0.0f, 4.5f, 0.4f, 1.2f, 0.0f, 0.0f, "log.dds"};
    for (
        const char* text : {
            R"(Spike(position: (3, -2), length: 4.5, radius: 0.4, point: 1.2, texture: "log.dds"))",
            R"((texture: "log.dds", point: 1.2, radius: 0.4, length: 4.5, position: (3, -2),))",
        }) {
        auto spike = read_text<Spike>(text);
        // Stops the test on failure, since the comparison after it dereferences the result.
        ASSERT_TRUE(spike) << text << ": " << spike.error().message;
        EXPECT_EQ(*spike, upright) << text;
    }

    // A negative facing reads as written; a point as long as the spike reads (the checks
    // refuse it).
    auto leaning = read_text<Spike>(
        R"((position: (-17.5, 3), elevation: 4.7, length: 4.5, radius: 0.4, point: 4.5,
            lean_degrees: 14, facing_degrees: -135, texture: "log.dds"))");
    ASSERT_TRUE(leaning) << leaning.error().message;
    EXPECT_EQ(leaning->facing_degrees, -135.0f);
    // Both are 4.5, so the whole length is point. Refusing this while reading would give a syntax
    // error for what is a question of size.
    EXPECT_EQ(leaning->point, leaning->length);
    EXPECT_EQ(leaning->elevation, 4.7f);
    EXPECT_EQ(leaning->lean_degrees, 14.0f);
}

TEST(SceneryPieces, TubesReadWithAndWithoutACollar) {
    auto tubes = read_text<std::vector<Tube>>(R"([
        Tube(from: (0, 30), to: (0, 24), elevation: 3.5, radius: 3.5, texture: "pipe.dds"),
        (from: (0, -30), to: (0, -24), elevation: 3.5, radius: 3.5, texture: "pipe.dds", rim: None),
        (from: (30, 0), to: (24, 0), elevation: 3.5, radius: 3.5, texture: "pipe.dds",
         rim: Some(Rim(width: 0.5, depth: 6.6, texture: "brick.dds"))),
    ])");
    ASSERT_TRUE(tubes) << tubes.error().message;
    ASSERT_EQ(tubes->size(), 3u);
    // Leaving `rim` out and writing `rim: None` mean the same. A collar has to be wrapped in Some,
    // and the bare form is refused further down.
    EXPECT_FALSE((*tubes)[0].rim);
    EXPECT_FALSE((*tubes)[1].rim);
    // The collar has its own texture, "brick.dds", apart from the tube's "pipe.dds", and its depth
    // of 6.6 may exceed the 6 m between the tube's ends.
    EXPECT_EQ((*tubes)[2].rim, (Rim{0.5f, 6.6f, "brick.dds"}));
    EXPECT_EQ((*tubes)[2].from, (Vec2{30.0f, 0.0f}));
    EXPECT_EQ((*tubes)[2].to, (Vec2{24.0f, 0.0f}));
}

TEST(SceneryPieces, DecalsAndPoolsTakeTheirDefaults) {
    auto decal =
        read_text<Decal>(R"((shape: Circle(center: (0, 0), radius: 3), texture: "rune.dds"))");
    // The text gives just a shape and a texture; elevation and band are expected as 0 and the tint
    // as white.
    ASSERT_TRUE(decal) << decal.error().message;
    EXPECT_EQ(
        *decal,
        (Decal{shape::Circle{{0.0f, 0.0f}, 3.0f}, 0.0f, 0.0f, "rune.dds", {1.0f, 1.0f, 1.0f}}));
    // A band over an octagon; every shape kind reads.
    auto band = read_text<Decal>(
        R"(Decal(shape: Polygon([(2, 0), (1.414, 1.414), (0, 2), (-1.414, 1.414), (-2, 0),
            (-1.414, -1.414), (0, -2), (1.414, -1.414)]), band: 0.9, texture: "ring.dds",
            elevation: 0.02, tint: (0.8, 0.9, 1)))");
    ASSERT_TRUE(band) << band.error().message;
    EXPECT_EQ(band->band, 0.9f);
    // std::get throws if the shape was read as another kind, so this line checks the kind as well
    // as the count of 8 points.
    EXPECT_EQ(std::get<shape::Polygon>(band->shape).points.size(), 8u);
    auto box = read_text<Decal>(
        R"((shape: Box(center: (1, 2), half_extents: (3, 1.5)), texture: "t.dds"))");
    ASSERT_TRUE(box) << box.error().message;
    // The last 0 of the box is not in the text, which gives only the centre and the half extents.
    EXPECT_EQ(box->shape, (Shape{shape::Box{{1.0f, 2.0f}, {3.0f, 1.5f}, 0.0f}}));

    auto pool = read_text<Pool>(
        R"((shape: Circle(center: (2.45, 24.6), radius: 3.8), depth: 1.4, texture: "water.dds"))");
    ASSERT_TRUE(pool) << pool.error().message;
    // Filled in by default are the elevation of 0, one frame, the white tint and the final 0.8.
    // The depth has no default, and leaving it out is an error, as a case further down shows.
    EXPECT_EQ(*pool, (Pool{shape::Circle{{2.45f, 24.6f}, 3.8f},
                           0.0f,
                           1.4f,
                           "water.dds",
                           1,
                           {1.0f, 1.0f, 1.0f},
                           0.8f}));
    // Zero frames and the largest count read; the checks judge them.
    for (const char* frames : {"0", "4294967295"}) {
        // The count is pasted in as text so the loop can try 0 and 4294967295, the largest 32-bit
        // value. One more, 4294967296, is refused among the malformed pieces.
        auto counted = read_text<Pool>(
            std::string(
                R"((shape: Circle(center: (0, 0), radius: 1), depth: 1, texture: "w00.dds", frames: )") +
            frames + ")");
        ASSERT_TRUE(counted) << frames << ": " << counted.error().message;
        // Comparing the digits shows that the value was neither clamped nor wrapped on the way.
        EXPECT_EQ(std::to_string(counted->frames), frames);
    }
}

TEST(SceneryPieces, ShaftsRailingsAndLedgesTakeTheirDefaults) {
    auto shaft = read_text<Shaft>(
        R"(Shaft(at: (2.45, 24.6), azimuth_degrees: 264.3, elevation_degrees: 78, length: 18,
                 radius: 2.8, color: (0.62, 0.78, 1)))");
    ASSERT_TRUE(shaft) << shaft.error().message;
    // Not in the text are the 0 after the position, 1.6, 0.5, the absent light and the 24 motes.
    // The text names the other six values, so a changed default shows up here and not in the
    // input.
    EXPECT_EQ(*shaft, (Shaft{{2.45f, 24.6f},
                             0.0f,
                             264.3f,
                             78.0f,
                             18.0f,
                             2.8f,
                             1.6f,
                             {0.62f, 0.78f, 1.0f},
                             0.5f,
                             std::nullopt,
                             24}));
    // More motes than the checks allow read.
    auto busy = read_text<Shaft>(
        R"((at: (0, 0), azimuth_degrees: 0, elevation_degrees: 90, length: 1, radius: 1,
            color: (1, 1, 1), motes: 300, light: Some((color: (1, 1, 1), intensity: 500))))");
    ASSERT_TRUE(busy) << busy.error().message;
    // Reading keeps 300 as written instead of lowering it to the limit, so the later check can
    // still see the number the text gave.
    EXPECT_EQ(busy->motes, 300u);
    // Stops the test if the light is absent, as the next line dereferences it. Inside Some the
    // light is written without a struct name, like the unnamed pieces.
    ASSERT_TRUE(busy->light);
    EXPECT_EQ(busy->light->intensity, 500.0f);

    auto railing = read_text<Railing>(
        R"((points: [(31.7, 0), (31.2, 5.5),], height: 1, spacing: 0.45, color: (0.1, 0.1, 0.11)))");
    ASSERT_TRUE(railing) << railing.error().message;
    // The trailing comma after the second point adds no third one, and the 0 is the elevation,
    // which the text leaves out.
    EXPECT_EQ(*railing,
              (Railing{{{31.7f, 0.0f}, {31.2f, 5.5f}}, 0.0f, 1.0f, 0.45f, {0.1f, 0.1f, 0.11f}}));

    // An empty surface body is the plain surface; a closed line keeps its repeated point.
    auto ledge = read_text<Ledge>(
        R"(Ledge(points: [(0, 0), (4, 0), (4, 4), (0, 0)], width: 2.5, bottom: 10, top: 11,
                 surface: ()))");
    ASSERT_TRUE(ledge) << ledge.error().message;
    // `()` sets no field, so the result must equal a default Surface. The field itself is still
    // required: a ledge without it is refused below, and so is `None`.
    EXPECT_EQ(ledge->surface, Surface{});
    // Four points for a triangle, because the first is repeated at the end. Dropping the repeat
    // while reading would leave the line open.
    EXPECT_EQ(ledge->points.size(), 4u);
    EXPECT_EQ(ledge->top, 11.0f);
}

TEST(SceneryPieces, RefuseMalformedPieces) {
    struct Case {
        // The text of a list field, without the document around it; scenery_with supplies the rest
        // before parsing.
        std::string body;
        const char* error;
    };
    // Where several required fields are absent, the first in declared order is named: the spike
    // without length also lacks a texture, and the first shaft lacks length and color besides
    // `at`. Numbers for whole-number fields are not bent to fit, so -1, 2.5 and 4294967296 fail
    // for `frames` instead of being clamped, rounded or wrapped. A struct name is optional, but a
    // wrong one fails even if the fields would fit in part, as with `Decal` among the pools.
    const Case cases[] = {
        // Spikes: required fields in declared order.
        {R"(spikes: [(position: (0, 0), length: 4.5, radius: 0.4, texture: "t")])",
         "Unexpected missing field named `point` in `Spike`"},
        {R"(spikes: [Spike(position: (0, 0), radius: 0.4, point: 1.2)])",
         "Unexpected missing field named `length` in `Spike`"},
        {R"(spikes: [(length: 1, radius: 1, point: 1, texture: "t")])",
         "Unexpected missing field named `position` in `Spike`"},
        {R"(spikes: [(position: (0, 0), position: (0, 0))])",
         "Unexpected duplicate field named `position` in `Spike`"},
        // Tubes and their collars.
        {R"(tubes: [(from: (0, 0), to: (1, 0), elevation: 1)])",
         "Unexpected missing field named `radius` in `Tube`"},
        {R"(tubes: [(from: (0, 0), to: (1, 0), elevation: 1, radius: 1, texture: "t",
                     rim: Some((width: 0.5, texture: "b")))])",
         "Unexpected missing field named `depth` in `Rim`"},
        {R"(tubes: [(from: (0, 0), to: (1, 0), elevation: 1, radius: 1, texture: "t",
                     rim: (width: 0.5, depth: 1, texture: "b"))])",
         "Expected option, found `(`"},
        {R"(tubes: [(from: (0, 0), to: (1, 0), elevation: 1, radius: 1, texture: "t",
                     rim: Some((width: 0.5, depth: 1, texture: "b") (1)))])",
         "Expected closing `)`, found `(`"},
        // Decals and pools.
        {R"(decals: [(texture: "t")])", "Unexpected missing field named `shape` in `Decal`"},
        {R"(decals: [(shape: Circle(center: (0, 0), radius: 1))])",
         "Unexpected missing field named `texture` in `Decal`"},
        {R"(decals: [(shape: Square(center: (0, 0)), texture: "t")])",
         "unknown variant `Square` in `Shape`, expected one of `Polygon`, `Circle`, `Box`"},
        {R"(pools: [(shape: Circle(center: (0, 0), radius: 1), texture: "w.dds")])",
         "Unexpected missing field named `depth` in `Pool`"},
        {R"(pools: [Decal(shape: Circle(center: (0, 0), radius: 1), depth: 1, texture: "w")])",
         "Expected struct `Pool` but found `Decal`"},
        {R"(pools: [(shape: Circle(center: (0, 0), radius: 1), depth: 1, texture: "w", frames: -1)])",
         "Integer is out of bounds, found `-1`, expected u32"},
        {R"(pools: [(shape: Circle(center: (0, 0), radius: 1), depth: 1, texture: "w", frames: 2.5)])",
         "invalid type: floating point `2.5`, expected u32"},
        {R"(pools: [(shape: Circle(center: (0, 0), radius: 1), depth: 1, texture: "w", frames: 4294967296)])",
         "Integer is out of bounds, found `4294967296`, expected u32"},
        // Shafts.
        {R"(shafts: [(azimuth_degrees: 0, elevation_degrees: 90, radius: 1)])",
         "Unexpected missing field named `at` in `Shaft`"},
        {R"(shafts: [(at: (0, 0), azimuth_degrees: 0, elevation_degrees: 90, radius: 1)])",
         "Unexpected missing field named `length` in `Shaft`"},
        {R"(shafts: [(at: (0, 0), azimuth_degrees: 0, elevation_degrees: 90, length: 1, radius: 1,
                      color: (1, 1, 1), motes: -1)])",
         "Integer is out of bounds, found `-1`, expected u32"},
        {R"(shafts: [(at: (0, 0), azimuth_degrees: 0, elevation_degrees: 90, length: 1, radius: 1,
                      color: (1, 1))])",
         "invalid length 2, expected a tuple of size 3"},
        // Railings and ledges.
        {R"(railings: [(points: [(0, 0), (1, 0)], height: 1, color: (0, 0, 0))])",
         "Unexpected missing field named `spacing` in `Railing`"},
        {R"(railings: [(points: [0, 0], height: 1, spacing: 1, color: (0, 0, 0))])",
         "Expected opening `(`, found `0`"},
        {R"(ledges: [(points: [(0, 0), (1, 0)], width: 1, bottom: 0, top: 1)])",
         "Unexpected missing field named `surface` in `Ledge`"},
        {R"(ledges: [(points: [(0, 0), (1, 0)], width: 1, bottom: 0, top: 1, surface: None)])",
         "Expected struct `Surface` but found `None`"},
        {R"(ledges: [Railing(points: [])])", "Expected struct `Ledge` but found `Railing`"},
    };
    for (const Case& c : cases) {
        // Goes through a whole document, yet the message names the innermost struct, such as `Rim`
        // inside a tube. The body is printed on failure to tell the cases apart.
        EXPECT_EQ(scenery_error(scenery_with(c.body)), c.error) << c.body;
    }
    // A list given twice fails even when both are empty.
    EXPECT_EQ(scenery_error(scenery_with("tubes: [], tubes: []")),
              "Unexpected duplicate field named `tubes` in `Scenery`");
    // Reads a single tube without a document around it. The text also lacks `to`, elevation,
    // radius and texture, but the wrong name is reported in place of a missing field.
    EXPECT_EQ(read_error<Tube>(R"(Pipe(from: (0, 0)))"), "Expected struct `Tube` but found `Pipe`");
}

}  // namespace
}  // namespace vornhall::content::scenery
