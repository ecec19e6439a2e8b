/*
 * These tests feed map texts in RON notation to read_zizor_map and compare the resulting ZizorMap,
 * or the exact message with its line and column. They cover defaults, the accepted spellings,
 * refusals and the option that lets optional values go unwrapped. One test goes a level up to
 * assemble_maps, which reads and then checks a pack of files, and another drives the point and
 * colour helpers directly on a reader. Reading judges the form of a text; whether the values make
 * sense is decided by the later check.
 */
#include "content/zizor/zizor_map.hpp"

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "content/records/reading.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::content {
namespace {

// Asking a successful result for its error is undefined, so success gets a text of its own. A
// malformed text that is wrongly accepted then shows up as a plain mismatch with "no error".
std::string error_of(const std::expected<ZizorMap, ContentError>& read) {
    return read ? std::string("no error") : fmt_content_error(read.error());
}

/// A map text with `body` inside the parentheses after a valid name and the two lists.
std::string map_with(const std::string& body) {
    // The fixed part before the body is 39 characters long, so the body starts at column 40. The
    // expected columns in the refusal table count from there, and any change to this prefix shifts
    // them.
    return "(name: \"m\", obstacles: [], spawns: [], " + body + ")";
}

TEST(ZizorMapReader, SmallestTextReadsWithDefaults) {
    auto map = read_zizor_map("(name: \"m\", obstacles: [], spawns: [])");
    ASSERT_TRUE(map) << error_of(map);
    // The whole record is compared, so a default that differs between the reader and the struct
    // fails here even if no line below names the field.
    EXPECT_EQ(*map, ZizorMap{.name = "m"});
    // A radius of 0 with no area is accepted at this stage. The check that runs after reading is
    // what refuses it, as the pack test below shows.
    EXPECT_EQ(map->radius, 0.0f);
    EXPECT_FALSE(map->area);
    EXPECT_FALSE(map->stands);

    // The record name and a trailing comma change nothing; comments are blanks.
    auto named = read_zizor_map(
        "// arena\nZizorMap(name: \"m\", obstacles: [], spawns: [], /* end */)\n// done\n");
    ASSERT_TRUE(named) << error_of(named);
    EXPECT_EQ(*named, *map);
    // `None` is the same as leaving an optional out.
    auto none = read_zizor_map(map_with("area: None, stands: None"));
    ASSERT_TRUE(none) << error_of(none);
    EXPECT_EQ(*none, *map);
}

TEST(ZizorMapReader, ReadsEveryField) {
    // The sample mixes spellings on purpose: records with and without their name, whole numbers
    // for floats, trailing commas, and fields in another order than declared. In the raw string
    // the backslash before the apostrophe reaches the RON reader untouched, which turns the pair
    // into a plain apostrophe.
    const std::string text = R"(ZizorMap(
        name: "Ashamane\'s Fall",
        area: Some(Box(center: (0.0, 0.0), half_extents: (20.0, 31.45))),
        rooms: [Room(name: "south tunnel", shape: Box(center: (0.0, -27.058), half_extents: (3.2, 6.692)),
                     exit: Some((0.0, -19.203))),
                (name: "plain", shape: Circle(center: (1, 2), radius: 3))],
        floors: [Floor(name: "bridge", shape: Box(center: (0.0, 0.0), half_extents: (4.0, 2.0)),
                       height: Flat(4.5), underside: Slab(0.5)),
                 (name: "pipe bed", shape: Circle(center: (0, 0), radius: 2), height: Flat(5.0,),
                  flush: Some((8.485, 8.485))),
                 (name: "west ramp", shape: Polygon([(0, 0), (1, 0), (0, 1)]),
                  height: Ramp(high: 4.5, low: 0.0, to: (-13.0, -3.4), from: (-13.0, -17.0)))],
        obstacles: [(name: "southwest spike", shape: Circle(center: (-14.58, -3.28), radius: 0.55), bottom: 4.7,
                     top: Some(9.0)),
                    Obstacle(name: "glass", shape: Circle(center: (0, 0), radius: 1), blocks_sight: false)],
        gates: [Gate(name: "south gate", shape: Box(center: (0.0, -23.974), half_extents: (3.2, 0.35)))],
        spawns: [[(-1.587, -35.549), (1.587, -35.549),], []],
        dummies: [(position: (4.0, -18.5), facing_degrees: 90.0, friendly: true), Dummy(position: (1, 1), facing_degrees: 0)],
        fishing: [Circle(center: (2.41, 24.08), radius: 3.8)],
        ready_buttons: [(4.485, -35.496), (-4.485, 35.496)],
        stands: Some(Stands(elevation: 3.0, inner: 25.8, outer: 30.9,
                            gaps: [Gap(angle_degrees: 90, width_degrees: 56), (width_degrees: 56, angle_degrees: 270)],
                            spots: [(28.35, 0.0)])),
    ))";
    auto map = read_zizor_map(text);
    ASSERT_TRUE(map) << error_of(map);
    EXPECT_EQ(map->name, "Ashamane's Fall");
    // The text gives the box no third value, so it reads as 0.
    EXPECT_EQ(map->area, Shape(shape::Box{{0.0f, 0.0f}, {20.0f, 31.45f}, 0.0f}));
    // The size is asserted before indexing, because a shorter list would otherwise be read past
    // its end.
    ASSERT_EQ(map->rooms.size(), 2u);
    EXPECT_EQ(map->rooms[0].exit, (Vec2{0.0f, -19.203f}));
    EXPECT_FALSE(map->rooms[1].exit);
    ASSERT_EQ(map->floors.size(), 3u);
    EXPECT_EQ(map->floors[0].underside, Underside(underside::Slab{0.5f}));
    // The second floor leaves its underside out, and the default is Solid.
    EXPECT_EQ(map->floors[1].underside, Underside(underside::Solid{}));
    EXPECT_EQ(map->floors[1].flush, (Vec2{8.485f, 8.485f}));
    // The text writes high, low, to, from, while the aggregate here is in the order from, to, low,
    // high. Fields are matched by name, so the order in the text has no effect.
    EXPECT_EQ(map->floors[2].height,
              Height(height::Ramp{{-13.0f, -17.0f}, {-13.0f, -3.4f}, 0.0f, 4.5f}));
    EXPECT_EQ(map->obstacles[0].bottom, 4.7f);
    EXPECT_EQ(map->obstacles[0].top, 9.0f);
    // The first obstacle omits blocks_sight and still blocks sight, so an obstacle must say false
    // to be seen through, as the second does.
    EXPECT_TRUE(map->obstacles[0].blocks_sight);
    EXPECT_FALSE(map->obstacles[1].blocks_sight);
    EXPECT_FALSE(map->obstacles[1].top);
    // Left out, the bottom is 0 and the top stays empty, which is distinct from a top of 0.
    EXPECT_EQ(map->obstacles[1].bottom, 0.0f);
    EXPECT_EQ(map->gates[0].name, "south gate");
    // An empty inner list is kept as a group of its own, so the positions of the spawn groups
    // match the text.
    ASSERT_EQ(map->spawns.size(), 2u);
    EXPECT_EQ(map->spawns[0].size(), 2u);
    EXPECT_TRUE(map->spawns[1].empty());
    EXPECT_TRUE(map->dummies[0].friendly);
    EXPECT_FALSE(map->dummies[1].friendly);
    EXPECT_EQ(map->fishing.size(), 1u);
    ASSERT_TRUE(map->stands);
    // The second gap is written width first, which would show up here as swapped numbers if the
    // fields were read by position.
    EXPECT_EQ(map->stands->gaps[1], (Gap{270.0f, 56.0f}));
    EXPECT_TRUE(map->stands->ledges.empty());
}

// Expected messages are compared in full, including the position. A missing field is reported at
// the closing parenthesis of its record: "(obstacles: [])" has 15 characters and fails at 1:15. An
// unknown or repeated field is reported where its name starts, as with the second radius at 40 +
// 13 = 53.
TEST(ZizorMapReader, RefusesMalformedTexts) {
    struct Case {
        std::string text;
        const char* error;
    };
    // When several required fields are missing, the first in declaration order is named, so a map
    // with just a name complains about obstacles and not spawns. The lists of expected names
    // follow the order of the field tables, with "or" between two names and "one of" before more.
    // A tuple that is too short is reported at its opening parenthesis, column 56, and one that is
    // too long at the surplus number, column 67. Repeating a field is an error even when both
    // values are None.
    const Case cases[] = {
        {"Arena(name: \"m\", obstacles: [], spawns: [])",
         "failed to parse zizor map: 1:1: Expected struct `ZizorMap` but found `Arena`"},
        {"(obstacles: [])",
         "failed to parse zizor map: 1:15: Unexpected missing field named `name` in `ZizorMap`"},
        {"(name: \"m\")",
         "failed to parse zizor map: 1:11: Unexpected missing field named `obstacles` in "
         "`ZizorMap`"},
        {"(name: \"m\", obstacles: [])",
         "failed to parse zizor map: 1:26: Unexpected missing field named `spawns` in `ZizorMap`"},
        {map_with("raddius: 3.0"),
         "failed to parse zizor map: 1:40: Unexpected field named `raddius` in `ZizorMap`, "
         "expected one of "
         "`name`, `radius`, "
         "`area`, `rooms`, `floors`, `obstacles`, `gates`, `spawns`, `dummies`, `fishing`, "
         "`ready_buttons`, `stands`"},
        {map_with("radius: 3.0, radius: 3.0"),
         "failed to parse zizor map: 1:53: Unexpected duplicate field named `radius` in "
         "`ZizorMap`"},
        {map_with("radius: 3.0) ()"),
         "failed to parse zizor map: 1:53: Non-whitespace trailing characters, found `(`"},
        {map_with("radius: 3.0))"),
         "failed to parse zizor map: 1:52: Non-whitespace trailing characters, found `)`"},
        {map_with("area: Circle(center: (0, 0), radius: 1)"),
         "failed to parse zizor map: 1:46: Expected option, found `Circle`"},
        {map_with("rooms: [(name: \"r\", shape: Circle(center: (0, 0), radius: 1), exit: None, "
                  "exit: None)]"),
         "failed to parse zizor map: 1:114: Unexpected duplicate field named `exit` in `Room`"},
        {map_with("rooms: [(name: \"r\")]"),
         "failed to parse zizor map: 1:58: Unexpected missing field named `shape` in `Room`"},
        {map_with("floors: [Floor(shape: Circle(center: (0, 0), radius: 1))]"),
         "failed to parse zizor map: 1:95: Unexpected missing field named `name` in `Floor`"},
        {map_with("floors: [(name: \"f\", shape: Circle(center: (0, 0), radius: 1))]"),
         "failed to parse zizor map: 1:101: Unexpected missing field named `height` in `Floor`"},
        {map_with(
             "floors: [(name: \"f\", shape: Circle(center: (0, 0), radius: 1), height: Tall(3))]"),
         "failed to parse zizor map: 1:111: unknown variant `Tall` in `Height`, expected `Flat` or "
         "`Ramp`"},
        {map_with("floors: [(name: \"f\", shape: Circle(center: (0, 0), radius: 1), height: "
                  "Ramp(from: (0, 0), to: "
                  "(0, 1), low: 0))]"),
         "failed to parse zizor map: 1:148: Unexpected missing field named `high` in `Ramp`"},
        {map_with("floors: [(name: \"f\", shape: Circle(center: (0, 0), radius: 1), height: "
                  "Flat(1), underside: Slab)]"),
         "failed to parse zizor map: 1:135: Expected opening `(`, found `)`"},
        {map_with("floors: [(name: \"f\", shape: Circle(center: (0, 0), radius: 1), height: "
                  "Flat(1), underside: Hollow)]"),
         "failed to parse zizor map: 1:131: unknown variant `Hollow` in `Underside`, expected "
         "`Solid` or `Slab`"},
        {map_with("gates: [Obstacle(name: \"g\", shape: Circle(center: (0, 0), radius: 1))]"),
         "failed to parse zizor map: 1:48: Expected struct `Gate` but found `Obstacle`"},
        {"(name: \"m\", spawns: [], obstacles: [Gate(name: \"g\", shape: Circle(center: (0, 0), "
         "radius: 1))])",
         "failed to parse zizor map: 1:37: Expected struct `Obstacle` but found `Gate`"},
        {"(name: \"m\", spawns: [], obstacles: [(name: \"o\", exit: (0, 0))])",
         "failed to parse zizor map: 1:49: Unexpected field named `exit` in `Obstacle`, expected "
         "one of "
         "`name`, `shape`, "
         "`blocks_sight`, `bottom`, `top`"},
        {"(name: \"m\", spawns: [], obstacles: [(blocks_sight: true)])",
         "failed to parse zizor map: 1:56: Unexpected missing field named `name` in `Obstacle`"},
        {"(name: \"m\", spawns: [], obstacles: [(name: \"o\", shape: Circle(center: (0, 0), "
         "radius: 1), top: 4.2)])",
         "failed to parse zizor map: 1:96: Expected option, found `4.2`"},
        {map_with("dummies: [(friendly: true)]"),
         "failed to parse zizor map: 1:65: Unexpected missing field named `position` in `Dummy`"},
        {map_with("spawns: []"),
         "failed to parse zizor map: 1:40: Unexpected duplicate field named `spawns` in "
         "`ZizorMap`"},
        {map_with("ready_buttons: [(1.0)]"),
         "failed to parse zizor map: 1:56: invalid length 1, expected a tuple of size 2"},
        {map_with("ready_buttons: [(1.0, 2.0, 3.0)]"),
         "failed to parse zizor map: 1:67: Expected closing `)`, found `3.0`"},
        {map_with("stands: Some((spots: []))"),
         "failed to parse zizor map: 1:63: Unexpected missing field named `elevation` in `Stands`"},
        {map_with("stands: Some((elevation: 3))"),
         "failed to parse zizor map: 1:66: Unexpected missing field named `spots` in `Stands`"},
        {map_with("stands: Some(Stand(elevation: 3, spots: []))"),
         "failed to parse zizor map: 1:53: Expected struct `Stands` but found `Stand`"},
        {map_with("stands: Some((elevation: 3, spots: [], gaps: [(width_degrees: 5)]))"),
         "failed to parse zizor map: 1:103: Unexpected missing field named `angle_degrees` in "
         "`Gap`"},
        {map_with("stands: Some((elevation: 3, spots: [], gaps: [(angle_degrees: 1, width_degrees: "
                  "5, depth: 1)]))"),
         "failed to parse zizor map: 1:123: Unexpected field named `depth` in `Gap`, expected "
         "`angle_degrees` or `width_degrees`"},
        {map_with("fishing: [Square(side: 1)]"),
         "failed to parse zizor map: 1:50: unknown variant `Square` in `Shape`, expected one of "
         "`Polygon`, `Circle`, "
         "`Box`"},
    };
    for (const Case& c : cases) {
        // The text itself is printed on a mismatch, since the cases carry no names. The loop goes
        // on after a failure, so one run lists all the messages that changed.
        EXPECT_EQ(error_of(read_zizor_map(c.text)), c.error) << c.text;
    }
}

// The extension line at the top of the text lets a bare value stand for Some(value). The same
// forms of area and top are refused with "Expected option" in the table above, where the line is
// absent.
TEST(ZizorMapReader, ImplicitSomeAcceptsBareOptionalValues) {
    const std::string text =
        "#![enable(implicit_some)]\n(name: \"m\", spawns: [], area: Circle(center: (0, 0), radius: "
        "2), "
        "obstacles: [(name: \"o\", shape: Circle(center: (0, 0), radius: 1), top: 4.2)], "
        "rooms: [(name: \"r\", shape: Circle(center: (0, 0), radius: 1), exit: (0.0, -19.203))], "
        "stands: (elevation: 1, spots: []))";
    auto map = read_zizor_map(text);
    ASSERT_TRUE(map) << error_of(map);
    // The four optionals left bare in the text are this top, the room's exit, the area and the
    // stands, so the option is seen to reach nested records as well as the map itself.
    EXPECT_EQ(map->obstacles[0].top, 4.2f);
    EXPECT_EQ(map->rooms[0].exit, (Vec2{0.0f, -19.203f}));
    EXPECT_TRUE(map->area);
    EXPECT_TRUE(map->stands);
}

TEST(ZizorMapReader, PackNamesAMapThatFailsToRead) {
    // Five built-in texts come first, so the failure has to be pinned on the sixth file. Its name
    // without the extension, "dalaran", takes the place of the general "zizor map" in the message.
    const std::array<EmbeddedFile, 6> texts = {
        builtin_map_texts()[0], builtin_map_texts()[1],
        builtin_map_texts()[2], builtin_map_texts()[3],
        builtin_map_texts()[4], EmbeddedFile{"dalaran.ron", "(name: \"x\")"},
    };
    auto maps = assemble_maps(texts);
    ASSERT_FALSE(maps);
    EXPECT_EQ(
        fmt_content_error(maps.error()),
        "failed to parse dalaran: 1:11: Unexpected missing field named `obstacles` in `ZizorMap`");

    // A check failure keeps its own subject.
    const std::array<EmbeddedFile, 1> invalid = {
        EmbeddedFile{"nagrand.ron", "(name: \"x\", obstacles: [], spawns: [])"}};
    // This text reads without error and fails in the check because its radius defaults to 0. The
    // message uses the name in the map, "x", and not the file name.
    auto checked = assemble_maps(invalid);
    ASSERT_FALSE(checked);
    EXPECT_EQ(fmt_content_error(checked.error()), "invalid zizor x: radius 0");
}

TEST(ZizorMapReader, PointAndColourFieldValues) {
    // The reader starts just behind a field name. Blanks before the colon, a comma inside the
    // tuple and one after it are all taken, so the next character seen is the start of the
    // following field.
    ron::Reader reader(" : (1.5, -2,) , rest");
    EXPECT_EQ(next_vec2_value(reader).value(), (Vec2{1.5f, -2.0f}));
    EXPECT_EQ(reader.peek(), 'r');
    // No comma follows this value, and the channel of 2.5 is kept as written because colours are
    // not limited to 1.
    ron::Reader colour(": (0.25, 1, 2.5)");
    EXPECT_EQ(next_color_value(colour).value(), (Color{0.25f, 1.0f, 2.5f}));
    ron::Reader short_colour(": (0.25, 1)");
    EXPECT_EQ(ron::to_string(next_color_value(short_colour).error()),
              "1:3: invalid length 2, expected a tuple of size 3");
    // Without the colon the helper fails before it looks at the value, and square brackets are no
    // substitute for a tuple's parentheses.
    ron::Reader no_colon("(1, 2)");
    EXPECT_FALSE(next_vec2_value(no_colon));
    ron::Reader not_tuple(": [1, 2]");
    EXPECT_FALSE(next_vec2_value(not_tuple));
}

}  // namespace
}  // namespace vornhall::content
