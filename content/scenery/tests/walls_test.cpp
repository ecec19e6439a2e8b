/*
 * Reads the records for wall runs, enclosures, gates and ready buttons from short texts, and
 * compares the values or the exact error messages. The first two tests show what is accepted and
 * which defaults fill the gaps; the last shows what is refused. The reader judges form and not
 * sense, so odd but well-formed values such as a negative thickness pass.
 */
#include "content/scenery/walls.hpp"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "content/scenery/tests/read_support.hpp"

namespace vornhall::content::scenery {
namespace {

using testing::read_error;
using testing::read_text;

TEST(SceneryWalls, ReadWallRunsAsWritten) {
    auto run = read_text<WallRun>(R"(WallRun(
        points: [(-4.0, -26.0), (-4.0, -40.0), (4.0, -40.0),],
        thickness: 1.0, height: 5.0,
        surface: (side_texture: Some("walls/stone.dds"), top_texture: Some("walls/cap.dds"))))");
    ASSERT_TRUE(run) << run.error().message;
    // The points keep their written order, and the comma after the last one is allowed.
    EXPECT_EQ(run->points, (std::vector<Vec2>{{-4.0f, -26.0f}, {-4.0f, -40.0f}, {4.0f, -40.0f}}));
    EXPECT_EQ(run->thickness, 1.0f);
    EXPECT_EQ(run->surface.top_texture, "walls/cap.dds");

    // A closed ring of 61 points keeps its repeated last point: lines are never closed
    // or opened by the reader. One point and a negative thickness read too.
    std::string ring = "(thickness: 0.8, height: 3, surface: (), points: [";
    for (int i = 0; i <= 60; ++i) {
        // The step is pi / 30, or 6 degrees, so i = 15 stands at 90 degrees. The remainder turns i
        // = 60 back into 0, which makes the last point's text identical to the first's.
        const double a = (i % 60) * std::numbers::pi / 30.0;
        ring += fmt::format("({:.3f}, {:.3f}), ", 30.0 * std::cos(a), 30.0 * std::sin(a));
    }
    ring += "])";
    auto closed = read_text<WallRun>(ring);
    ASSERT_TRUE(closed) << closed.error().message;
    // The count must be 61: dropping the repeated point would give 60. It is asserted before front
    // and back are called, since those are undefined on an empty vector.
    ASSERT_EQ(closed->points.size(), 61u);
    // Exact equality of floats holds here because both points were read from the same digits.
    EXPECT_EQ(closed->points.front(), closed->points.back());
    EXPECT_TRUE(read_text<WallRun>("(points: [(1, 1)], thickness: -1, height: 0, surface: ())"));
}

TEST(SceneryWalls, EnclosuresAndLooksTakeTheirDefaults) {
    auto enclosure = read_text<Enclosure>(R"(Enclosure(room: "south tunnel", height: 4.0))");
    ASSERT_TRUE(enclosure) << enclosure.error().message;
    // Room and height are the two values given. The thickness of 1, the plain surface, the open
    // top and the missing ceiling texture are the defaults.
    EXPECT_EQ(*enclosure, (Enclosure{"south tunnel", 4.0f, 1.0f, Surface{}, false, std::nullopt}));
    auto roofed = read_text<Enclosure>(R"((room: "r", height: 4, ceiling: true))");
    ASSERT_TRUE(roofed);
    EXPECT_TRUE(roofed->ceiling);
    // Asking for a ceiling does not supply a texture for it; the optional stays empty.
    EXPECT_FALSE(roofed->ceiling_texture);
    auto full = read_text<Enclosure>(
        R"((walls: (tint: (0.5, 0.5, 0.5)), room: "r", thickness: 2, height: 4, ceiling: true,
            ceiling_texture: Some("roof.dds")))");
    ASSERT_TRUE(full) << full.error().message;
    EXPECT_EQ(full->walls.tint, (Color{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(full->ceiling_texture, "roof.dds");
    EXPECT_EQ(full->thickness, 2.0f);

    // Without a position a gate's model stands at the gate's anchor, on the ground, facing
    // east, at its own size. The record name is optional.
    const GateLook gate{"south gate", "gate.mdx", {0, 0}, 0.0f, 0.0f, 1.0f, "death"};
    // Both texts describe the same gate. The second adds the record name, reverses the fields and
    // ends with a comma, none of which may change the result.
    for (const char* text : {
             R"((gate: "south gate", model: "gate.mdx", open_sequence: "death"))",
             R"(GateLook(open_sequence: "death", model: "gate.mdx", gate: "south gate",))",
         }) {
        auto look = read_text<GateLook>(text);
        ASSERT_TRUE(look) << text << ": " << look.error().message;
        EXPECT_EQ(*look, gate) << text;
    }
    auto placed = read_text<GateLook>(
        R"((gate: "g", model: "m", position: (0.5, -1), elevation: 0.2, facing_degrees: 90,
            scale: 1.5, open_sequence: ""))");
    ASSERT_TRUE(placed) << placed.error().message;
    // Elevation, facing and scale are neighbouring floats filled by position, so the text gives
    // them different values; a mix-up between them would show.
    EXPECT_EQ(*placed, (GateLook{"g", "m", {0.5f, -1.0f}, 0.2f, 90.0f, 1.5f, ""}));

    auto button = read_text<ReadyButtonLook>(
        R"(ReadyButtonLook(team: 1, model: "lever.mdx", press_sequence: "death"))");
    ASSERT_TRUE(button) << button.error().message;
    // The button's record has no elevation, so the numbers after the position are the facing and
    // the scale.
    EXPECT_EQ(*button, (ReadyButtonLook{1, "lever.mdx", {0, 0}, 0.0f, 1.0f, "death"}));
    // A team the map may lack reads; the checks judge it.
    auto far = read_text<ReadyButtonLook>(
        R"((team: 256, model: "m", press_sequence: "p", position: (1, 2), facing_degrees: 180, scale: 2))");
    ASSERT_TRUE(far) << far.error().message;
    EXPECT_EQ(*far, (ReadyButtonLook{256, "m", {1.0f, 2.0f}, 180.0f, 2.0f, "p"}));
}

TEST(SceneryWalls, RefuseMalformedRecords) {
    // The surface has to be written even when it is left plain: surface: () is accepted in the
    // first test, but leaving the field out is an error.
    EXPECT_EQ(read_error<WallRun>("(points: [(0, 0), (1, 0)], thickness: 1, height: 2)"),
              "Unexpected missing field named `surface` in `WallRun`");
    // Thickness and height are missing here too; the message names points, the first in declared
    // order.
    EXPECT_EQ(read_error<WallRun>("(surface: ())"),
              "Unexpected missing field named `points` in `WallRun`");
    // A point takes exactly two numbers, so the reader wants the closing bracket where the third
    // one stands.
    EXPECT_EQ(read_error<WallRun>("(points: [(0, 0, 1)], thickness: 1, height: 2, surface: ())"),
              "Expected closing `)`, found `1`");
    EXPECT_EQ(read_error<WallRun>("(points: [0, 0], thickness: 1, height: 2, surface: ())"),
              "Expected opening `(`, found `0`");

    EXPECT_EQ(read_error<Enclosure>("(height: 4)"),
              "Unexpected missing field named `room` in `Enclosure`");
    EXPECT_EQ(read_error<Enclosure>(R"((room: "r"))"),
              "Unexpected missing field named `height` in `Enclosure`");
    // An optional field needs its Some: the bare string is refused, while Some("roof.dds") is read
    // in the test above.
    EXPECT_EQ(read_error<Enclosure>(R"((room: "r", height: 4, ceiling_texture: "roof.dds"))"),
              "Expected option, found a string");
    EXPECT_EQ(read_error<Enclosure>(R"((room: "r", height: 4, ceiling: 1))"),
              "expected `true` or `false`, found `1`");

    EXPECT_EQ(read_error<GateLook>(R"((gate: "g", model: "m"))"),
              "Unexpected missing field named `open_sequence` in `GateLook`");
    EXPECT_EQ(read_error<GateLook>(R"((open_sequence: "death"))"),
              "Unexpected missing field named `gate` in `GateLook`");
    // The record name may be left out, but one that is written has to match the type's name.
    EXPECT_EQ(read_error<GateLook>(R"(Gate(gate: "g", model: "m", open_sequence: "death"))"),
              "Expected struct `GateLook` but found `Gate`");
    EXPECT_EQ(read_error<GateLook>(R"((gate: "g", model: "m", open_sequence: "d", position: 1))"),
              "Expected opening `(`, found `1`");

    // The message lists the accepted fields in order, so adding, renaming or moving a field of
    // ReadyButtonLook means changing this text as well.
    EXPECT_EQ(
        read_error<ReadyButtonLook>(
            R"((team: 0, model: "m", press_sequence: "death", elevation: 1))"),
        "Unexpected field named `elevation` in `ReadyButtonLook`, expected one of `team`, `model`, "
        "`position`, `facing_degrees`, `scale`, `press_sequence`");
    EXPECT_EQ(read_error<ReadyButtonLook>(R"((model: "m", press_sequence: "p"))"),
              "Unexpected missing field named `team` in `ReadyButtonLook`");
    // The team is read as an unsigned 64-bit number. A minus sign puts it out of bounds, while a
    // fraction, as in the next check, is refused as the wrong type.
    EXPECT_EQ(read_error<ReadyButtonLook>(R"((team: -1, model: "m", press_sequence: "p"))"),
              "Integer is out of bounds, found `-1`, expected u64");
    EXPECT_EQ(read_error<ReadyButtonLook>(R"((team: 1.5, model: "m", press_sequence: "p"))"),
              "invalid type: floating point `1.5`, expected u64");
    EXPECT_EQ(read_error<ReadyButtonLook>(R"((team: 1, team: 1, model: "m", press_sequence: "p"))"),
              "Unexpected duplicate field named `team` in `ReadyButtonLook`");
}

}  // namespace
}  // namespace vornhall::content::scenery
