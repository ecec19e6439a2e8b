/*
 * Writes the built-in sceneries as RON text, one writer function per arena, looked up by name in
 * `generate_scenery_text`. Helpers turn numbers, points and records into strings, and a `Text`
 * puts them down field by field in call order. Scattered layouts draw from a `Random` with a fixed
 * seed that a writer passes through its helpers, so adding, removing or moving one draw changes
 * what is placed after it. The ground comes from a `paint` list or from a tile function sampled by
 * `grid`; the town and the hollow ask that function again before planting.
 */
#include "content/scenery/generate/scenery_texts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include <fmt/format.h>

namespace vornhall::content::scenery {

namespace {

// --- Writing values ---

/// A number as the texts write it: the shortest form that reads back to the same f32, always
/// with a decimal point, never with an exponent.
std::string num(double value) {
    // Casting first lets fmt look for the shortest digits of an f32. A computed
    // 0.30000000000000004 therefore prints as 0.3 and not with its double's long tail.
    const auto f = static_cast<float>(value);
    std::string text = fmt::format("{}", f);
    // fmt changes to exponent form for very small or very large values. 0.00001 arrives as 1e-05,
    // is printed again as 0.000010 and loses its last zero to become 0.00001.
    if (text.find_first_of("eE") != std::string::npos) {
        text = fmt::format("{:.6f}", f);
        // The point stops the stripping, so zeros before it survive: 18000000.000000 shrinks to
        // "18000000." and no further, and the last step below puts one zero back.
        while (text.back() == '0') {
            text.pop_back();
        }
    }
    // Rounding a tiny negative number, such as the cosine of 270 degrees times a radius, leaves
    // minus zero. Without this step the text would hold -0.0.
    if (text == "-0") {
        text = "0";
    }
    // Whole numbers print without a point, so 14 becomes 14.0; a number whose decimals were all
    // stripped ends in a bare point and needs just the zero.
    if (text.find('.') == std::string::npos) {
        text += ".0";
    } else if (text.back() == '.') {
        text += '0';
    }
    return text;
}

/// Rounds to millimetres, so laid-out positions read as plain decimals.
double mm(double value) { return std::round(value * 1000.0) / 1000.0; }

// Mostly a point or an offset in metres, but also used for other pairs: a texture's two repeats, a
// scatter group's smallest and largest scale, and a ridge's height and width.
struct P {
    double x = 0.0;
    double y = 0.0;
};

// Rounds both parts before writing. The house 18 m out at bearing 28 works out at (15.89306,
// 8.45049) and is written (15.893, 8.45).
std::string pt(P p) { return fmt::format("({}, {})", num(mm(p.x)), num(mm(p.y))); }
std::string pt(double x, double y) { return pt(P{x, y}); }
std::string col(double r, double g, double b) {
    return fmt::format("({}, {}, {})", num(r), num(g), num(b));
}
// Quotes and backslashes get a backslash in front; other characters pass unchanged. Text that is
// already a written record must not go through here, or its own quotes would be escaped.
std::string q(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// The separator goes in front of each point but the first, so no comma is left at the end. An
// empty line gives "[]".
std::string points(const std::vector<P>& line) {
    std::string out = "[";
    for (std::size_t i = 0; i < line.size(); ++i) {
        out += (i == 0 ? "" : ", ") + pt(line[i]);
    }
    return out + "]";
}

// Multiplying by this turns degrees into radians, and dividing by it turns radians into degrees;
// both uses occur below.
constexpr double degrees = std::numbers::pi / 180.0;

// Bearings run counter-clockwise from east: 0 is east, 90 north, 270 south. They need no wrapping,
// so 396 lands on the same spot as 36.
P polar(double radius, double angle_degrees, P center = {}) {
    return {center.x + radius * std::cos(angle_degrees * degrees),
            center.y + radius * std::sin(angle_degrees * degrees)};
}

/// Points on an arc from `from` to `to` degrees (counter-clockwise), `steps` segments.
std::vector<P> arc(double radius, double from, double to, int steps) {
    // Gives one point more than `steps`, both ends included, and `steps` must be at least 1
    // because it is a divisor. From -62 to 62 in 16 steps makes 17 points, 7.75 degrees apart.
    std::vector<P> line;
    for (int i = 0; i <= steps; ++i) {
        line.push_back(polar(radius, from + (to - from) * i / steps));
    }
    return line;
}

/// Facing from `from` toward `to`, degrees.
double facing_toward(P from, P to) { return std::atan2(to.y - from.y, to.x - from.x) / degrees; }

/// The seeded generator of the layouts (SplitMix64), so every run places the same.
struct Random {
    // Starts as the seed and is the generator's whole memory. Passing a `Random` by value would
    // repeat the same draws in caller and callee, so the helpers take it by reference.
    std::uint64_t state;
    std::uint64_t next() {
        // The state moves on by a fixed odd step before it is mixed, so a seed of 0 works like any
        // other. The arithmetic is unsigned and wraps at 64 bits by design of the generator.
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    /// A number in [lo, hi), three decimals.
    double range(double lo, double hi) {
        // Dropping 11 bits leaves 53, as many as a double holds exactly, and the divisor is 2 to
        // the power 53, so u is from 0 to just under 1.
        const double u = static_cast<double>(next() >> 11) / 9007199254740992.0;
        // Rounding can lift a draw just below `hi` up to `hi` itself. For facings this does no
        // harm, since `placement` treats 360 as 0.
        return mm(lo + (hi - lo) * u);
    }
    // `count` must be over 0, because it is the divisor. The result is an index from 0 to count -
    // 1, ready for a list of that size.
    std::size_t pick(std::size_t count) { return static_cast<std::size_t>(next() % count); }
};

// --- Records ---

struct Surface {
    // An empty string means the texture is left out of the text, not that an empty path is
    // written.
    std::string side;
    std::string top;
    P repeat{1.0, 1.0};
    std::string tint;  // empty: white
};

// Writes only what differs from the defaults above, so a plain `Surface` comes out as "Surface()".
// Collecting the fields first lets the join place commas without knowing which field is the first
// one present.
std::string surface(const Surface& s) {
    std::vector<std::string> fields;
    if (!s.side.empty()) {
        fields.push_back("side_texture: Some(" + q(s.side) + ")");
    }
    if (!s.top.empty()) {
        fields.push_back("top_texture: Some(" + q(s.top) + ")");
    }
    // The repeat is left out only when both parts are 1. It goes through `pt` and is thus rounded
    // to three decimals, which keeps 46.552 as it is.
    if (s.repeat.x != 1.0 || s.repeat.y != 1.0) {
        fields.push_back("side_repeat: " + pt(s.repeat));
    }
    // The tint is already a written colour from `col`, so it is added without quotes.
    if (!s.tint.empty()) {
        fields.push_back("tint: " + s.tint);
    }
    return "Surface(" + fmt::format("{}", fmt::join(fields, ", ")) + ")";
}

std::string light(std::string color, double intensity, double range, double height,
                  std::optional<double> flame = std::nullopt) {
    // The colour arrives as text, the other values as numbers. The record stays open until the
    // optional flame has been added, and the result is bare: callers wrap it in `Some(...)` where
    // the field is optional.
    std::string out = fmt::format("Light(color: {}, intensity: {}, range: {}, height: {}", color,
                                  num(intensity), num(range), num(height));
    if (flame) {
        out += ", flame: Some(" + num(*flame) + ")";
    }
    return out + ")";
}

// Filled by position in braces throughout this file, so a new member belongs at the end; one put
// in the middle would shift the later values of existing calls.
struct Prop {
    std::string model;
    // In arena coordinates for the props list, but an offset from the item's own place inside an
    // obstacle's or floor's look: the rock on the pillar at (6.983, 6.983) has (0, 0) here.
    P at;
    double facing = 0.0;
    double scale = 1.0;
    double elevation = 0.0;
    std::string light = {};  // a `Light` record, or empty
    std::string npc = {};    // an `Npc` record, or empty
    bool bakes = true;
};

std::string placement(const Prop& p) {
    // Model and position are always written; the rest appears only when it differs from `Prop`'s
    // default. Those defaults therefore have to agree with what a reader assumes for a missing
    // field.
    std::string out = "Placement(model: " + q(p.model) + ", position: " + pt(p.at);
    if (p.elevation != 0.0) {
        out += ", elevation: " + num(p.elevation);
    }
    // Brings facings into one turn. Callers add 180 freely or pass results of `atan2`: 518 becomes
    // 158, and -135 becomes 225.
    double facing = std::fmod(p.facing, 360.0);
    if (facing < 0.0) {
        facing += 360.0;
    }
    // The second test catches values that round up to a full turn: 359.9997 would otherwise be
    // written as 360.0 although it faces the same way as 0.
    if (mm(facing) != 0.0 && mm(facing) != 360.0) {
        out += ", facing_degrees: " + num(mm(facing));
    }
    if (p.scale != 1.0) {
        out += ", scale: " + num(mm(p.scale));
    }
    if (!p.light.empty()) {
        out += ", light: Some(" + p.light + ")";
    }
    // The NPC record spans several lines itself, so it starts on a new one.
    if (!p.npc.empty()) {
        out += ",\n            npc: Some(" + p.npc + ")";
    }
    if (!p.bakes) {
        out += ", bakes: false";
    }
    return out + ")";
}

std::string placements(const std::vector<Prop>& props, std::string_view indent) {
    // Items stand four spaces deeper than `indent`, and the closing bracket stands at `indent`. An
    // empty list closes on the same line as "[]".
    std::string out = "[";
    for (const Prop& p : props) {
        out += fmt::format("\n{}    {},", indent, placement(p));
    }
    return out + (props.empty() ? "]" : fmt::format("\n{}]", indent));
}

/// The text being written: one field after another inside `Scenery( ... )`.
struct Text {
    std::string out;
    // Writes the head of the file: the comment wrapped into lines of at most 96 characters, a note
    // on where the text comes from, and the opening of the record.
    explicit Text(std::string_view comment) {
        out.clear();
        std::string line = "//";
        for (std::size_t at = 0; at < comment.size();) {
            // Without another space `find` returns `npos`, and the minimum turns that into the end
            // of the comment, so the last word needs no case of its own.
            const std::size_t end = std::min(comment.find(' ', at), comment.size());
            const std::string_view word = comment.substr(at, end - at);
            // The 1 stands for the space before the word. A word that would pass column 96 starts
            // a new line; since the line always begins with "//", each output line stays a
            // comment.
            if (line.size() + 1 + word.size() > 96) {
                out += line + "\n";
                line = "//";
            }
            line += " ";
            line += word;
            at = end + 1;
        }
        out +=
            line +
            "\n// Written by vornhall-scenery-texts; change the writer, not this text.\nScenery(\n";
    }
    void field(std::string_view name, std::string_view value) {
        // The value is written as given, so the caller must quote strings and wrap optional values
        // in `Some(...)`. The comma after the last field is left in place.
        out += fmt::format("    {}: {},\n", name, value);
    }
    /// A list field, one item a line.
    void list(std::string_view name, const std::vector<std::string>& items) {
        // An empty list still gets its field, written on one line.
        if (items.empty()) {
            field(name, "[]");
            return;
        }
        out += fmt::format("    {}: [\n", name);
        for (const std::string& item : items) {
            out += fmt::format("        {},\n", item);
        }
        out += "    ],\n";
    }
    // Returns a closed copy and leaves `out` open, so fields added afterwards do not reach text
    // already returned.
    std::string finish() { return out + ")\n"; }
};

std::string tile(std::string_view id, std::string_view texture,
                 std::optional<std::string> grass = std::nullopt) {
    // `grass` is a finished record from the helper below it, or nothing for bare ground; the id
    // and the texture path are plain strings and are quoted here.
    std::string out = fmt::format("Tile(id: {}, texture: {}", q(id), q(texture));
    if (grass) {
        out += ", grass: Some(" + *grass + ")";
    }
    return out + ")";
}

std::string grass(std::string color, double density, double height) {
    return fmt::format("Grass(color: {}, density: {}, height: {})", color, num(density),
                       num(height));
}

std::string wall_run(const std::vector<P>& line, double thickness, double height,
                     const Surface& s) {
    // The points are the middle line of the wall: a thickness of 5.1 at radius 28.35 covers 25.8
    // to 30.9 m. A run that should close has to repeat its first point at the end.
    return fmt::format("WallRun(points: {}, thickness: {}, height: {}, surface: {})", points(line),
                       num(thickness), num(height), surface(s));
}

std::string gate(std::string_view name, std::string_view model, double facing) {
    // The facing goes through `num` alone, so it is not wrapped into one turn as a placement's is.
    // The gate's name has to be one the arena map uses.
    return fmt::format(
        "GateLook(gate: {}, model: {}, facing_degrees: {}, open_sequence: \"death\")", q(name),
        q(model), num(facing));
}

std::string lever(int team, std::string_view model, double facing) {
    // `team` is an index into the map's ready buttons, which is why the writers pass 0 and 1 and
    // no name.
    return fmt::format(
        "ReadyButtonLook(team: {}, model: {}, facing_degrees: {}, press_sequence: \"death\")", team,
        q(model), num(facing));
}

std::string look(std::string_view kind, std::string_view name, std::optional<double> height,
                 std::optional<Surface> s, const std::vector<Prop>& models) {
    // `kind` serves twice, choosing the record's name and naming its first field: "obstacle" gives
    // ObstacleLook(obstacle: ...). For floors it must be "floor", since the else branch takes any
    // other word.
    std::string out = fmt::format("{}({}: {}", kind == "obstacle" ? "ObstacleLook" : "FloorLook",
                                  kind, q(name));
    // No height and a height of 0 are different things. Nothing leaves the field out, while 0.0 is
    // written and makes an obstacle show its models without a block.
    if (height) {
        out += ", height: " + num(*height);
    }
    if (s) {
        out += ", surface: " + surface(*s);
    }
    if (!models.empty()) {
        out += ", models: " + placements(models, "        ");
    }
    return out + ")";
}

std::string lighting(std::string sun, std::string ambient, std::optional<std::string> fog) {
    // Lays the records out over several lines with the closing parenthesis at field depth. `sun`
    // and `ambient` are always present; fog disappears when it is not given.
    std::string out = "Lighting(\n        sun: " + sun + ",\n        ambient: " + ambient + ",\n";
    if (fog) {
        out += "        fog: Some(" + *fog + "),\n";
    }
    return out + "    )";
}

std::string sun(std::string color, double lux, double azimuth, double elevation) {
    return fmt::format(
        "Sun(color: {}, illuminance: {}, azimuth_degrees: {}, elevation_degrees: {})", color,
        num(lux), num(azimuth), num(elevation));
}

std::string ambient(std::string color, double brightness) {
    return fmt::format("Ambient(color: {}, brightness: {})", color, num(brightness));
}

std::string fog(std::string color, double visibility) {
    return fmt::format("Fog(color: {}, visibility: {})", color, num(visibility));
}

std::string grade(double exposure, double temperature, double tint, double saturation,
                  double contrast, double shadows, double highlights) {
    // Already wrapped in `Some(...)`, like the results of `outskirts` and `sky`, so it can go
    // straight into a field. `light`, `fog` and `grass` return bare records instead.
    return fmt::format(
        "Some(Grade(exposure: {}, temperature: {}, tint: {}, saturation: {}, contrast: {}, "
        "shadows: {}, highlights: {}))",
        num(exposure), num(temperature), num(tint), num(saturation), num(contrast), num(shadows),
        num(highlights));
}

std::string outskirts(std::string_view tile_id, double extent, double hill_height,
                      double hill_rise, double hill_size, std::optional<P> ridge,
                      std::optional<std::string> crater) {
    std::string out = fmt::format(
        "Some(Outskirts(tile: {}, extent: {}, hill_height: {}, hill_rise: {}, hill_size: {}",
        q(tile_id), num(extent), num(hill_height), num(hill_rise), num(hill_size));
    // The pair carries the ridge's height in x and its width in y: P{45.0, 50.0} gives
    // ridge_height: 45.0, ridge_width: 50.0. Both are written or neither is.
    if (ridge) {
        out += fmt::format(", ridge_height: {}, ridge_width: {}", num(ridge->x), num(ridge->y));
    }
    // The crater is passed as written record text and not checked here.
    if (crater) {
        out += ", crater: Some(" + *crater + ")";
    }
    return out + "))";
}

std::string scatter(const std::vector<std::string>& models, int count, double inner, double outer,
                    double clear, const std::vector<std::pair<P, double>>& keep_out, P scale,
                    int seed) {
    // The paths are quoted one by one before the join, because the brackets and commas of the list
    // must stay outside the quotes.
    std::vector<std::string> quoted;
    for (const std::string& m : models) {
        quoted.push_back(q(m));
    }
    std::string out = fmt::format("Scatter(models: [{}], count: {}, inner: {}, outer: {}",
                                  fmt::join(quoted, ", "), count, num(inner), num(outer));
    // The clear distance is left out at 0, and the list of keep-outs below when it is empty.
    if (clear != 0.0) {
        out += ", clear: " + num(clear);
    }
    if (!keep_out.empty()) {
        std::vector<std::string> circles;
        for (const auto& [center, radius] : keep_out) {
            circles.push_back(
                fmt::format("KeepOut(center: {}, radius: {})", pt(center), num(radius)));
        }
        out += fmt::format(", keep_out: [{}]", fmt::join(circles, ", "));
    }
    // `scale` holds the smallest scale in x and the largest in y, in that order. Groups with equal
    // inputs need different seeds, or they would strew their models over the same spots.
    return out + fmt::format(", scale: {}, seed: {})", pt(scale), seed);
}

std::string sky(std::string_view texture, std::optional<std::string> tint = std::nullopt) {
    std::string out = "Some(Sky(texture: " + q(texture);
    if (tint) {
        out += ", tint: " + *tint;
    }
    return out + "))";
}

/// The ground's corner grid from a tile at each corner position: rows north to south, each a
/// run-length line ("grass*12 road*3 grass*42").
std::vector<std::string> grid(double extent, double cell,
                              const std::function<std::string(P)>& tile_at) {
    // The square must cover the whole extent, so a part cell counts as a full one. With extent 56
    // and cells of 2 m there are 56 cells and 57 corners a side.
    const auto cells = static_cast<int>(std::ceil(2.0 * extent / cell));
    const int corners = cells + 1;
    // Half of the covered width, not of the extent: the grid stays centred on the origin even when
    // rounding up made it wider than asked for.
    const double half = cells * cell * 0.5;
    std::vector<std::string> rows;
    for (int line = corners - 1; line >= 0; --line) {
        std::string row;
        std::string run;
        int length = 0;
        // Ends the current run. On the first corner of a row the length is still 0, so nothing is
        // written; a run of one corner is written without "*1".
        const auto flush = [&] {
            if (length > 0) {
                row +=
                    (row.empty() ? "" : " ") + run + (length > 1 ? fmt::format("*{}", length) : "");
            }
        };
        for (int column = 0; column < corners; ++column) {
            const std::string id = tile_at({-half + column * cell, -half + line * cell});
            // Only neighbours in the same row are merged, since `run` and `length` start afresh
            // for each row. Five corners a a a b a become "a*3 b a".
            if (id == run) {
                ++length;
                continue;
            }
            flush();
            run = id;
            length = 1;
        }
        // The last run has no following change to end it, so it is written after the loop.
        flush();
        rows.push_back(q(row));
    }
    return rows;
}

double dist(P a, P b) { return std::hypot(a.x - b.x, a.y - b.y); }

/// Distance of `p` from the segment a–b.
double segment_distance(P p, P a, P b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // t is how far along the segment the nearest point lies, held between its ends. For p = (-3,
    // 4) and a segment from (0, 0) to (10, 0), t is -0.3 before clamping and 0 after, and the
    // distance is 5. The ends must differ, or the division has 0 below.
    const double t =
        std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return dist(p, {a.x + t * dx, a.y + t * dy});
}

/// Whether the bearing of `p` lies within `half_width` degrees of `bearing`.
bool near_bearing(P p, double bearing, double half_width) {
    double a = std::atan2(p.y, p.x) / degrees - bearing;
    // Folds the difference into -180 up to 180 so bearings compare the short way round. A point at
    // -100 degrees against 270 differs by -370, which becomes -10. The inner `fmod` is needed
    // because adding 540 alone would not make each difference positive.
    a = std::fmod(std::fmod(a, 360.0) + 540.0, 360.0) - 180.0;
    // Strictly less, so a point exactly at the half width is not near.
    return std::abs(a) < half_width;
}

/// A deterministic value from 0 to 1 for a corner, for ragged borders.
double noise(P p, std::uint64_t seed) {
    // Builds a fresh generator from the point instead of drawing from a shared one, so the value
    // does not depend on the order of calls. Coordinates are taken in steps of 1/8 m; adding 4096
    // keeps them from going negative down to -512 m, and the shift by 20 bits keeps x apart from
    // y.
    Random r{seed ^ (static_cast<std::uint64_t>(std::llround(p.x * 8.0 + 4096.0)) << 20) ^
             static_cast<std::uint64_t>(std::llround(p.y * 8.0 + 4096.0))};
    return static_cast<double>(r.next() >> 11) / 9007199254740992.0;
}

/// A box's corner outline grown by `margin`, turned by `rotation` degrees about its centre.
std::vector<P> box_outline(P center, P half, double rotation, double margin) {
    const double c = std::cos(rotation * degrees);
    const double s = std::sin(rotation * degrees);
    std::vector<P> out;
    // Corners go counter-clockwise from the south-west before turning, and the first is not
    // repeated, so the outline is open. Half sizes 4.4 and 2.0 with margin 0.6 give corners at
    // (±5.0, ±2.6).
    for (const P k : {P{-1, -1}, P{1, -1}, P{1, 1}, P{-1, 1}}) {
        const double x = k.x * (half.x + margin);
        const double y = k.y * (half.y + margin);
        out.push_back({center.x + x * c - y * s, center.y + x * s + y * c});
    }
    return out;
}

// --- Shared vocabulary ---

// The development pack draws a placeholder by the words of a model's file name, so the names
// say what the models are: a "streetlamp" would be drawn as a tree.
namespace model {
// The paths are views, so a `Prop` needs an explicit `std::string` around each. Keeping them in a
// namespace also lets `model::gate` and `model::lever` stand beside the functions of the same
// names.
constexpr std::string_view torch = "war3.w3mod/doodads/cinematic/torch/torch0.mdx";
constexpr std::string_view brazier = "war3.w3mod/doodads/cinematic/brazier/brazier0.mdx";
constexpr std::string_view banner_red = "war3.w3mod/doodads/orcish/props/bannerorc/bannerorc0.mdx";
constexpr std::string_view banner_blue =
    "war3.w3mod/doodads/human/props/bannerhuman/bannerhuman0.mdx";
constexpr std::string_view watchtower =
    "war3.w3mod/doodads/orcish/structures/watchtower/watchtower0.mdx";
constexpr std::string_view gate = "war3.w3mod/doodads/dungeon/props/dungeongate/dungeongate.mdx";
constexpr std::string_view lever = "war3.w3mod/doodads/dungeon/props/dungeonlever/dungeonlever.mdx";
constexpr std::string_view pillar_rock =
    "war3.w3mod/doodads/barrens/rocks/barrensrockpillar/barrensrockpillar0.mdx";
constexpr std::string_view rubble = "war3.w3mod/doodads/lordaeronsummer/rocks/rubble/rubble0.mdx";
constexpr std::string_view rock = "war3.w3mod/doodads/lordaeronsummer/rocks/rock/rock0.mdx";
constexpr std::string_view rock_mossy =
    "war3.w3mod/doodads/ashenvale/rocks/ashenrock/ashenrock0.mdx";
constexpr std::string_view boulder = "war3.w3mod/doodads/barrens/rocks/boulder/boulder0.mdx";
constexpr std::string_view tuft =
    "war3.w3mod/doodads/lordaeronsummer/plants/grasstuft/grasstuft0.mdx";
constexpr std::string_view tuft_tall =
    "war3.w3mod/doodads/lordaeronsummer/plants/tallgrass/tallgrass0.mdx";
constexpr std::string_view spire = "war3.w3mod/doodads/barrens/rocks/rockspire/rockspire0.mdx";
constexpr std::string_view rock_arch = "war3.w3mod/doodads/barrens/rocks/rockarch/rockarch0.mdx";
constexpr std::string_view tree =
    "war3.w3mod/doodads/lordaeronsummer/trees/summertree/summertree0.mdx";
constexpr std::string_view pine = "war3.w3mod/doodads/lordaeronsummer/trees/pinetree/pinetree0.mdx";
constexpr std::string_view oak = "war3.w3mod/doodads/ashenvale/trees/ashenoak/ashenoak0.mdx";
constexpr std::string_view dead_tree =
    "war3.w3mod/doodads/lordaeronfall/trees/deadtree/deadtree0.mdx";
constexpr std::string_view bush = "war3.w3mod/doodads/lordaeronsummer/plants/bush/bush0.mdx";
constexpr std::string_view fern = "war3.w3mod/doodads/ashenvale/plants/fern/fern0.mdx";
constexpr std::string_view flowers =
    "war3.w3mod/doodads/lordaeronsummer/plants/flowers/flowers0.mdx";
constexpr std::string_view shrub = "war3.w3mod/doodads/barrens/plants/shrub/shrub0.mdx";
constexpr std::string_view trunk = "war3.w3mod/doodads/ashenvale/props/trunkstump/trunkstump0.mdx";
constexpr std::string_view log = "war3.w3mod/doodads/ashenvale/props/fallenlog/fallenlog0.mdx";
constexpr std::string_view lamp =
    "war3.w3mod/doodads/lordaeronsummer/props/villagelamp/villagelamp0.mdx";
constexpr std::string_view lantern = "war3.w3mod/doodads/ashenvale/props/lantern/lantern0.mdx";
constexpr std::string_view crate = "war3.w3mod/doodads/lordaeronsummer/props/crates/crates0.mdx";
constexpr std::string_view barrel = "war3.w3mod/doodads/lordaeronsummer/props/barrel/barrel0.mdx";
constexpr std::string_view sack = "war3.w3mod/doodads/lordaeronsummer/props/sacks/sacks0.mdx";
constexpr std::string_view fence = "war3.w3mod/doodads/lordaeronsummer/props/fence/fence0.mdx";
constexpr std::string_view iron_fence =
    "war3.w3mod/doodads/lordaeronfall/props/ironfence/ironfence0.mdx";
constexpr std::string_view statue =
    "war3.w3mod/doodads/ashenvale/props/nightelfstatue/nightelfstatue0.mdx";
constexpr std::string_view column =
    "war3.w3mod/doodads/lordaeronsummer/structures/column/column0.mdx";
constexpr std::string_view broken_column =
    "war3.w3mod/doodads/ruins/props/brokencolumn/brokencolumn0.mdx";
constexpr std::string_view ruined_wall =
    "war3.w3mod/doodads/ruins/structures/ruinedwall/ruinedwall0.mdx";
constexpr std::string_view ruined_house =
    "war3.w3mod/doodads/lordaeronfall/structures/ruinedhouse/ruinedhouse0.mdx";
constexpr std::string_view tomb =
    "war3.w3mod/doodads/lordaeronfall/structures/ruinedtomb/ruinedtomb0.mdx";
constexpr std::string_view gravestone =
    "war3.w3mod/doodads/lordaeronfall/props/gravestone/gravestone0.mdx";
constexpr std::string_view glow =
    "war3.w3mod/doodads/lordaeronfall/props/glowingpool/glowingpool0.mdx";
constexpr std::string_view house =
    "war3.w3mod/doodads/lordaeronsummer/structures/townhouse/townhouse0.mdx";
constexpr std::string_view stone_well =
    "war3.w3mod/doodads/lordaeronsummer/structures/stonewell/stonewell0.mdx";
constexpr std::string_view signpost =
    "war3.w3mod/doodads/lordaeronsummer/props/signpost/signpost0.mdx";
constexpr std::string_view log_bridge = "war3.w3mod/doodads/outland/props/logbridge/logbridge0.mdx";
constexpr std::string_view sewer_lamp = "war3.w3mod/doodads/dalaran/props/sewerlamp/sewerlamp0.mdx";
constexpr std::string_view sewer_grate =
    "war3.w3mod/doodads/dalaran/props/sewergate/sewergate0.mdx";
constexpr std::string_view chest = "war3.w3mod/doodads/dalaran/props/chest/chest0.mdx";
constexpr std::string_view arcane_orb = "war3.w3mod/doodads/dalaran/props/arcaneorb/arcaneorb0.mdx";
}  // namespace model

namespace texture {
constexpr std::string_view cliff = "war3.w3mod/terrainart/cliff/cliff_rock.dds";
constexpr std::string_view stone_wall = "war3.w3mod/textures/stone_wall.dds";
constexpr std::string_view brick = "war3.w3mod/textures/brick_wall.dds";
constexpr std::string_view log = "war3.w3mod/textures/bark_log.dds";
constexpr std::string_view metal = "war3.w3mod/textures/sewer_metal.dds";
constexpr std::string_view rock_top = "war3.w3mod/terrainart/barrens/barrens_rock.dds";
constexpr std::string_view stone_top = "war3.w3mod/terrainart/lordaeronsummer/lords_stone.dds";
/// Capstones for the round edge walls and the tops of obstacle blocks, which show their
/// texture whole (a terrain atlas there would show every tile of the atlas, transitions too).
constexpr std::string_view stone_cap = "war3.w3mod/textures/stone_cap.dds";
constexpr std::string_view sky_summer =
    "war3.w3mod/environment/sky/lordaeronsummersky/lordaeronsummersky.dds";
constexpr std::string_view sky_fall =
    "war3.w3mod/environment/sky/lordaeronfallsky/lordaeronfallsky.dds";
constexpr std::string_view sky_barrens = "war3.w3mod/environment/sky/barrenssky/barrenssky.dds";
constexpr std::string_view sky_felwood = "war3.w3mod/environment/sky/felwoodsky/felwoodsky.dds";
}  // namespace texture

// --- Lights ---
// Point lights in lumens, as the renderer takes them. Lanterns, torches, lamps, fires and the
// glows of pools and shafts lie between 40,000 lm (a lantern) and 120,000 lm (the sewer's
// great lamp): enough to pool on the ground under an afternoon sun, little enough that a wall
// a hand's breadth behind a torch is lit, not white. Each hangs at its model's flame, lamp
// head or glow. The town's shaft keeps a lamp's strength too: its foot lies where the crater
// wall rises, and anything stronger there would whiten the cliff beside it. The one light
// far beyond them is the sewer's arcane globe, 18,000,000 lm hung 22 m over the platform's
// middle, clear of every surface by 20 m: it gives the platform about as much light as the
// sewer's sun does (1.43 Mcd over 20² m², about 3,500 lux) and the walls round it a third of
// that, so the sewer is lit from its middle out.

namespace lumens {
constexpr double lantern = 40000.0;
constexpr double torch = 45000.0;
constexpr double glowing_pool = 50000.0;
constexpr double lamp = 60000.0;
constexpr double shaft = 80000.0;
constexpr double brazier = 90000.0;
constexpr double great_lamp = 120000.0;
constexpr double arcane_globe = 18000000.0;
}  // namespace lumens

// Built once before `main` starts. Code in another source file must not call the generator from
// its own static initialisers, as these strings may not exist yet at that point.
const std::string torch_light = light(col(1.0, 0.62, 0.3), lumens::torch, 8.0, 2.2, 0.6);
const std::string brazier_light = light(col(1.0, 0.58, 0.26), lumens::brazier, 10.0, 1.4, 1.0);
// No flame is given, so this record has no `flame` field, unlike the torch and the brazier.
const std::string lamp_light = light(col(1.0, 0.8, 0.55), lumens::lamp, 9.0, 3.3);

/// The two gates, the two levers and the tunnel-and-room walls of a ring arena whose teams
/// start behind gates on one axis; `along_y` says the tunnels run north and south.
struct RingArena {
    // The five sizes are given by position in braces, in this order, and describe the walkable
    // boxes. `tunnel_and_room` adds the distance to the wall itself, so they should not include
    // it.
    double tunnel_half_width;  // half width of the tunnel box
    double tunnel_start;       // where the tunnel walls begin, out from the centre
    double room_near;          // room's near face, out from the centre
    double room_far;           // room's far face
    double room_half_width;
};

/// How far a tunnel-and-room run's middle line stands outside the walkable boxes: its 1 m wall
/// keeps 0.2 m off them on every side, so no hero stands in it.
constexpr double room_wall_offset = 0.7;

/// A run round one team's tunnel and room, `sign` +1 for the far side of the axis.
std::vector<P> tunnel_and_room(const RingArena& a, double sign, bool along_y) {
    // With half width 3.2, near face 33.25, far face 40.75 and room half width 6.0, the middle
    // line stands at 3.9, 32.55, 41.45 and 6.7.
    const double w = a.tunnel_half_width + room_wall_offset;
    const double rw = a.room_half_width + room_wall_offset;
    const double near_side = a.room_near - room_wall_offset;
    const double far_side = a.room_far + room_wall_offset;
    // Eight points, open at the inner end where the team walks out: up one side of the tunnel,
    // round the room, and back down. Points 1 and 6 are where the tunnel meets the room;
    // `ashamane_walls` relies on these positions.
    std::vector<P> line = {{-w, a.tunnel_start}, {-w, near_side},  {-rw, near_side},
                           {-rw, far_side},      {rw, far_side},   {rw, near_side},
                           {w, near_side},       {w, a.tunnel_start}};
    for (P& p : line) {
        // Mirrors the run for the team on the near side of the axis before any swap, so the sign
        // always applies along the tunnel.
        p.y *= sign;
        if (along_y) {
            continue;
        }
        // Swapping x and y lays the same shape along the east-west axis. This also reverses the
        // direction in which the points go round.
        p = {p.y, p.x};
    }
    return line;
}

// --- nagrand: the ring arena ---

std::string nagrand() {
    Text t("Divodod Ivud: a packed-dirt ring under a late afternoon sun, four rubble-ringed rock "
           "pillars, a stone wall with banners and torches, terraces for the crowd, grassland "
           "beyond.");
    t.list("tiles",
           {tile("dirt", "war3.w3mod/terrainart/barrens/barrens_dirt.dds"),
            tile("rough", "war3.w3mod/terrainart/barrens/barrens_dirtrough.dds"),
            tile("grass", "war3.w3mod/terrainart/barrens/barrens_grass.dds",
                 grass(col(0.36, 0.45, 0.2), 1.6, 0.16)),
            tile("flagstones", "war3.w3mod/terrainart/barrens/barrens_stone.dds")});
    t.field("extent", num(69.828));
    // Paint is laid in list order, so the fill that covers the whole square must come first;
    // anything before it would be lost.
    std::vector<std::string> paint = {"Fill(\"dirt\")"};
    for (const P c : {P{6.983, 6.983}, P{-6.983, 6.983}, P{-6.983, -6.983}, P{6.983, -6.983}}) {
        paint.push_back(fmt::format("Circle(tile: \"rough\", center: {}, radius: 3.026)", pt(c)));
    }
    paint.push_back("Ring(tile: \"rough\", center: (0.0, 0.0), inner: 25.022, outer: 69.828)");
    paint.push_back("Ring(tile: \"grass\", center: (0.0, 0.0), inner: 30.682, outer: 92.0)");
    // This needs grass to be on the ground already, so it follows the grass ring. The flagstones
    // come after it and keep the tunnels and rooms free of rough patches.
    paint.push_back("Scatter(tile: \"rough\", share: 0.07, seed: 11, on: Some(\"grass\"))");
    paint.push_back("Rect(tile: \"flagstones\", min: (-3.491, -31.423), max: (3.491, -15.129))");
    paint.push_back("Rect(tile: \"flagstones\", min: (-3.491, 15.129), max: (3.491, 31.423))");
    paint.push_back("Rect(tile: \"flagstones\", min: (-6.0, -41.0), max: (6.0, -33.0))");
    paint.push_back("Rect(tile: \"flagstones\", min: (-6.0, 33.0), max: (6.0, 41.0))");
    t.list("paint", paint);

    const Surface pillar{std::string(texture::cliff), std::string(texture::cliff), {4.0, 0.5},
                         col(0.92, 0.86, 0.78)};
    std::vector<std::string> obstacles;
    const std::vector<std::pair<std::string, P>> pillars = {{"northeast pillar", {6.983, 6.983}},
                                                            {"northwest pillar", {-6.983, 6.983}},
                                                            {"southwest pillar", {-6.983, -6.983}},
                                                            {"southeast pillar", {6.983, -6.983}}};
    // Shared by the four pillars, which take 21 draws each: one for the rock and four for each of
    // five rubble heaps. The order of the pillar list is therefore part of the layout.
    Random r{49};
    for (const auto& [name, center] : pillars) {
        // The rock stands at elevation 1.4, which is the height of the block passed to `look`
        // below; change the two together.
        std::vector<Prop> models = {
            {std::string(model::pillar_rock), {0.0, 0.0}, r.range(0, 360), 1.1, 1.4}};
        for (int i = 0; i < 5; ++i) {
            // Each heap has its own 72 degree share of the circle and shifts by up to 40 within
            // it, so neighbouring heaps stay at least 32 degrees apart.
            models.push_back({std::string(model::rubble),
                              polar(r.range(2.3, 2.9), i * 72.0 + r.range(0, 40)), r.range(0, 360),
                              r.range(0.6, 1.0)});
        }
        obstacles.push_back(look("obstacle", name, 1.4, pillar, models));
    }
    t.list("obstacles", obstacles);

    // Same side as the capped surface below but with the terrain texture on top; it is used for
    // the tunnel runs, the capped one for the round wall.
    const Surface stone{
        std::string(texture::stone_wall), std::string(texture::stone_top), {46.552, 1.0}, {}};
    const Surface capped{
        std::string(texture::stone_wall), std::string(texture::stone_cap), {46.552, 1.0}, {}};
    // Banners step by 30 degrees, so the slots at 90 and 270 fall into the openings and ten
    // remain, standing on the 4 m wall. Torches step by 22.5 from 11.25; the nearest to an opening
    // is 11.25 degrees from its middle, past its half width of 8, so none is lost.
    t.field("edge",
            "Some(Edge(\n        wall: Some(Wall(radius: 23.276, thickness: 1.2, height: 4.0, "
            "surface: " +
                surface(capped) + ")),\n        rings: [\n            Ring(models: [" +
                q(model::banner_red) + ", " + q(model::banner_blue) +
                "], radius: 23.276, count: 12, scale: 1.1, elevation: 4.0),\n            "
                "Ring(models: [" +
                q(model::torch) +
                "], radius: 22.4, count: 16, angle_offset_degrees: 11.25, light: Some(" +
                torch_light +
                ")),\n        ],\n        openings: [Opening(angle_degrees: 90.0, width_degrees: "
                "16.0), "
                "Opening(angle_degrees: 270.0, width_degrees: 16.0)],\n    ))");

    // The terraces: a solid step from 25.8 to 30.9 m at the stands' 3 m, a back wall behind.
    const Surface terrace{
        std::string(texture::stone_wall), std::string(texture::stone_top), {30.0, 0.8}, {}};
    const Surface back{
        std::string(texture::stone_wall), std::string(texture::stone_top), {40.0, 1.5}, {}};
    // The tunnel begins at 23.4, just past the edge wall's inner radius of 23.276, so its walls
    // start within the thickness of the round wall and leave no slit.
    const RingArena arena{3.2, 23.4, 33.25, 40.75, 6.0};
    // The terrace runs stop at 62 and 118 degrees and at their mirror bearings, which leaves a 56
    // degree gap in the north and south for the tunnels and rooms.
    t.list("walls", {wall_run(arc(28.35, -62.0, 62.0, 16), 5.1, 3.0, terrace),
                     wall_run(arc(28.35, 118.0, 242.0, 16), 5.1, 3.0, terrace),
                     wall_run(arc(31.5, -62.0, 62.0, 16), 1.2, 6.0, back),
                     wall_run(arc(31.5, 118.0, 242.0, 16), 1.2, 6.0, back),
                     wall_run(tunnel_and_room(arena, -1.0, true), 1.0, 4.5, stone),
                     wall_run(tunnel_and_room(arena, 1.0, true), 1.0, 4.5, stone)});
    // Facing 90 looks north and 270 south, so both gates look toward the middle of the arena.
    t.list("gates",
           {gate("south gate", model::gate, 90.0), gate("north gate", model::gate, 270.0)});
    t.list("ready_buttons", {lever(0, model::lever, 180.0), lever(1, model::lever, 0.0)});

    std::vector<Prop> props;
    for (const double angle : {45.0, 135.0, 225.0, 315.0}) {
        // Adding 180 to the bearing turns a model toward the centre: the tower at 45 faces 225.
        props.push_back({std::string(model::watchtower), polar(34.5, angle), angle + 180.0, 1.2});
    }
    // Both ends get the same things mirrored across the middle: braziers just inside the ring at
    // 21.6 m, and braziers, a crate and a barrel in the room.
    for (const double sign : {-1.0, 1.0}) {
        for (const double x : {-4.6, 4.6}) {
            props.push_back(
                {std::string(model::brazier), {x, sign * 21.6}, 0.0, 1.0, 0.0, brazier_light});
            props.push_back(
                {std::string(model::brazier), {x, sign * 40.0}, 0.0, 0.9, 0.0, brazier_light});
        }
        props.push_back({std::string(model::crate), {-4.6, sign * 37.8}, 20.0, 0.9});
        props.push_back({std::string(model::barrel), {-4.9, sign * 36.6}, 0.0, 0.9});
    }
    t.field("props", placements(props, "    "));
    t.field("lighting", lighting(sun(col(1.0, 0.84, 0.62), 6000.0, 340.0, 36.0),
                                 ambient(col(0.62, 0.7, 0.86), 1100.0),
                                 fog(col(0.8, 0.84, 0.9), 800.0)));
    t.field("grade", grade(0.05, 0.12, 0.0, 1.08, 1.06, -0.04, 0.98));
    // The ground reaches 160 m out, beyond the scatter groups' outer radius of 140 m.
    t.field("outskirts", outskirts("grass", 160.0, 14.0, 50.0, 28.0, P{45.0, 50.0}, std::nullopt));
    // The inner radii start past what is already there: 32.5 m lies outside the back walls, whose
    // outer face is at 31.5 + 0.6 = 32.1 m, and 70 m lies just outside the painted extent.
    t.list("scatter", {scatter({std::string(model::tuft), std::string(model::tuft_tall)}, 160, 32.5,
                               140.0, 2.0, {}, {0.9, 1.6}, 1),
                       scatter({std::string(model::rock), std::string(model::boulder)}, 70, 33.0,
                               140.0, 0.0, {}, {0.7, 1.8}, 2),
                       scatter({std::string(model::spire), std::string(model::rock_arch)}, 22, 70.0,
                               130.0, 12.0, {}, {1.2, 2.4}, 3)});
    t.field("sky", sky(texture::sky_summer));
    return t.finish();
}

// --- ruins: the graveyard courtyard ---

std::string ruins() {
    Text t("Ruins of Lordaeron: a graveyard courtyard in a fallen city at dusk, a tomb and six "
           "gravestones, a low curb with an iron fence and lamp posts, ruins all around.");
    t.list("tiles",
           {tile("dirt", "war3.w3mod/terrainart/lordaeronfall/lordf_dirt.dds"),
            tile("grass", "war3.w3mod/terrainart/lordaeronfall/lordf_grass.dds",
                 grass(col(0.34, 0.38, 0.22), 1.2, 0.14)),
            tile("cobble", "war3.w3mod/terrainart/lordaeronfall/lordf_cobble.dds"),
            tile("flagstones", "war3.w3mod/terrainart/lordaeronfall/lordf_stone.dds"),
            tile("grave", "war3.w3mod/terrainart/lordaeronfall/lordf_mud.dds"),
            tile("rubble", "war3.w3mod/terrainart/lordaeronfall/lordf_rock.dds"),
            tile("moss", "war3.w3mod/terrainart/lordaeronfall/lordf_leaves.dds")});
    t.field("extent", num(60.0));
    std::vector<std::string> paint = {
        "Fill(\"dirt\")",
        "Ring(tile: \"grass\", center: (0.0, 0.0), inner: 25.5, outer: 90.0)",
        "Circle(tile: \"cobble\", center: (0.0, 0.0), radius: 20.5)",
        "Ring(tile: \"flagstones\", center: (0.0, 0.0), inner: 20.5, outer: 23.0)",
    };
    for (const P c : {P{-12.5, 0.0}, P{12.5, 0.0}, P{-8.0, 10.5}, P{8.0, 10.5}, P{-8.0, -10.5},
                      P{8.0, -10.5}}) {
        // These centres repeat the positions in `graves` further down. Moving a grave means
        // changing both lists.
        paint.push_back(fmt::format("Circle(tile: \"grave\", center: {}, radius: 2.2)", pt(c)));
    }
    paint.push_back("Rect(tile: \"flagstones\", min: (-6.0, -3.5), max: (6.0, 3.5))");
    // Each of these scatters changes only corners that hold the named tile at that moment. Corners
    // turned to moss are no longer cobble, so the dirt scatter below passes over them.
    paint.push_back("Scatter(tile: \"moss\", share: 0.18, seed: 21, on: Some(\"cobble\"))");
    paint.push_back("Scatter(tile: \"rubble\", share: 0.1, seed: 22, on: Some(\"grass\"))");
    paint.push_back("Scatter(tile: \"dirt\", share: 0.12, seed: 23, on: Some(\"cobble\"))");
    paint.push_back("Circle(tile: \"rubble\", center: (-17.0, 13.5), radius: 2.5)");
    paint.push_back("Circle(tile: \"rubble\", center: (17.0, -13.5), radius: 2.5)");
    paint.push_back("Rect(tile: \"flagstones\", min: (-3.2, -34.0), max: (3.2, -17.0))");
    paint.push_back("Rect(tile: \"flagstones\", min: (-3.2, 17.0), max: (3.2, 34.0))");
    // The rooms are cobble too, but painted after the scatters on cobble, so neither moss nor dirt
    // is strewn on their floors.
    paint.push_back("Rect(tile: \"cobble\", min: (-6.0, -41.5), max: (6.0, -33.5))");
    paint.push_back("Rect(tile: \"cobble\", min: (-6.0, 33.5), max: (6.0, 41.5))");
    t.list("paint", paint);

    // Used for the gravestones alone, one draw each in list order.
    Random r{53};
    std::vector<std::string> obstacles;
    // Height 0 means that only the three models are drawn. The statues stand either side of the
    // tomb and face inward, 0 being east and 180 west.
    obstacles.push_back(look("obstacle", "tomb", 0.0, std::nullopt,
                             {{std::string(model::tomb), {0.0, 0.0}, 0.0, 1.2},
                              {std::string(model::statue), {-3.6, 0.0}, 0.0, 0.8, 0.4},
                              {std::string(model::statue), {3.6, 0.0}, 180.0, 0.8, 0.4}}));
    const std::vector<std::pair<std::string, P>> graves = {
        {"west grave", {-12.5, 0.0}},       {"east grave", {12.5, 0.0}},
        {"northwest grave", {-8.0, 10.5}},  {"northeast grave", {8.0, 10.5}},
        {"southwest grave", {-8.0, -10.5}}, {"southeast grave", {8.0, -10.5}}};
    for (const auto& [name, center] : graves) {
        // The stone sits at its obstacle's middle, so the facing has to be worked out from the
        // arena position. It turns to the centre, give or take 12 degrees: a result of -5 for the
        // west grave is written as 355.
        obstacles.push_back(look("obstacle", name, 0.0, std::nullopt,
                                 {{std::string(model::gravestone), {0.0, 0.0},
                                   facing_toward(center, {0.0, 0.0}) + r.range(-12, 12), 1.0}}));
    }
    t.list("obstacles", obstacles);

    const Surface curb{std::string(texture::stone_wall),
                       std::string(texture::stone_cap),
                       {48.0, 0.3},
                       col(0.8, 0.8, 0.82)};
    // Fence pieces step by 6.67 degrees and are turned by 90 so that they run along the curb. Two
    // fall into each opening, at 86.67 and 93.33 in the north, which leaves 50 of 54. The lamps
    // start at 15 and step by 30, so the twelve miss both openings.
    t.field(
        "edge",
        "Some(Edge(\n        wall: Some(Wall(radius: 24.0, thickness: 0.8, height: 0.6, surface: " +
            surface(curb) + ")),\n        rings: [\n            Ring(models: [" +
            q(model::iron_fence) +
            "], radius: 24.0, count: 54, elevation: 0.6, facing_offset_degrees: 90.0),\n"
            "            Ring(models: [" +
            q(model::lamp) +
            "], radius: 24.9, count: 12, angle_offset_degrees: 15.0, light: Some(" +
            light(col(0.7, 0.85, 1.0), lumens::lamp, 9.0, 3.3) +
            ")),\n        ],\n        openings: [Opening(angle_degrees: 90.0, width_degrees: "
            "16.0), "
            "Opening(angle_degrees: 270.0, width_degrees: 16.0)],\n    ))");

    const Surface stone{std::string(texture::stone_wall),
                        std::string(texture::stone_top),
                        {24.0, 1.5},
                        col(0.78, 0.78, 0.8)};
    const Surface plinth{
        std::string(texture::stone_wall), std::string(texture::stone_top), {6.0, 0.3}, {}};
    const RingArena arena{3.2, 24.2, 33.5, 41.5, 6.0};
    std::vector<P> tomb_plinth = box_outline({0.0, 0.0}, {4.4, 2.0}, 0.0, 0.6);
    // `box_outline` gives an open outline. Repeating the first corner closes the run, without
    // which the side from the last corner to the first would be missing.
    tomb_plinth.push_back(tomb_plinth.front());
    // The terraces cover 26.2 to 31.3 m and the back walls 31.3 to 32.5 m, so the two touch
    // without overlapping.
    t.list("walls", {wall_run(arc(28.75, -66.0, 66.0, 16), 5.1, 3.0, stone),
                     wall_run(arc(28.75, 114.0, 246.0, 16), 5.1, 3.0, stone),
                     wall_run(arc(31.9, -66.0, 66.0, 16), 1.2, 6.5, stone),
                     wall_run(arc(31.9, 114.0, 246.0, 16), 1.2, 6.5, stone),
                     wall_run(tomb_plinth, 0.8, 0.45, plinth),
                     wall_run(tunnel_and_room(arena, -1.0, true), 1.0, 4.5, stone),
                     wall_run(tunnel_and_room(arena, 1.0, true), 1.0, 4.5, stone)});
    t.list("gates",
           {gate("south gate", model::gate, 90.0), gate("north gate", model::gate, 270.0)});
    t.list("ready_buttons", {lever(0, model::lever, 180.0), lever(1, model::lever, 0.0)});

    // The two pools stand at (-17, 13.5) and (17, -13.5), the centres of the rubble circles in the
    // paint list, and share this one light.
    const std::string pool_light = light(col(0.45, 1.0, 0.6), lumens::glowing_pool, 7.0, 0.6);
    std::vector<Prop> props = {
        {std::string(model::glow), {-17.0, 13.5}, 0.0, 1.2, 0.0, pool_light},
        {std::string(model::glow), {17.0, -13.5}, 0.0, 1.2, 0.0, pool_light},
        {std::string(model::broken_column), {-15.5, -12.0}, 30.0, 1.1},
        {std::string(model::broken_column), {15.5, 12.0}, 200.0, 1.1},
        {std::string(model::dead_tree), {-19.0, -4.0}, 0.0, 1.3},
        {std::string(model::dead_tree), {19.0, 4.0}, 120.0, 1.2},
        {std::string(model::ruined_wall), {-34.5, 20.0}, 60.0, 1.4},
        {std::string(model::ruined_wall), {34.5, -20.0}, 240.0, 1.4},
    };
    for (const double sign : {-1.0, 1.0}) {
        props.push_back({std::string(model::crate), {-4.6, sign * 38.5}, 15.0, 0.9});
        props.push_back({std::string(model::sack), {-3.3, sign * 39.6}, 0.0, 0.9});
    }
    t.field("props", placements(props, "    "));
    t.field("lighting", lighting(sun(col(0.86, 0.8, 0.92), 3200.0, 210.0, 22.0),
                                 ambient(col(0.52, 0.58, 0.78), 1200.0),
                                 fog(col(0.42, 0.46, 0.58), 260.0)));
    t.field("grade", grade(0.0, -0.12, 0.02, 0.82, 1.08, -0.06, 0.95));
    t.field("outskirts", outskirts("grass", 150.0, 8.0, 40.0, 24.0, P{20.0, 30.0}, std::nullopt));
    // The keep-outs hold the houses off the ground behind each team's room, from 42 to 82 m along
    // the axis; the rooms' far faces lie at 41.5 m.
    t.list("scatter",
           {scatter({std::string(model::ruined_house), std::string(model::ruined_wall)}, 36, 36.0,
                    110.0, 6.0, {{{0.0, 62.0}, 20.0}, {{0.0, -62.0}, 20.0}}, {0.9, 1.4}, 4),
            scatter({std::string(model::dead_tree), std::string(model::gravestone)}, 60, 34.0,
                    120.0, 2.0, {}, {0.8, 1.4}, 5)});
    t.field("sky", sky(texture::sky_fall));
    return t.finish();
}

// --- The town's seven ---

/// The seven town NPCs at their places, facing their facings.
std::vector<Prop> town_npcs(const std::vector<P>& places, const std::vector<double>& facings) {
    // Wraps a record's fields, which are already valid text with their own quotes, so nothing is
    // escaped here.
    const auto npc = [](std::string_view body) {
        return std::string("Npc(") + std::string(body) + ")";
    };
    // Records, models, places and facings are matched by index, so an entry added to or moved in
    // one list must be changed in the others. Both `places` and `facings` need at least seven
    // entries.
    std::vector<std::string> records = {
        npc("role: Battlemaster, name: \"Samuro\", title: \"Zizor Battlemaster\",\n"
            "                portrait: "
            "Some(\"war3.w3mod/replaceabletextures/commandbuttons/btnheroblademaster.dds\"),\n"
            "                greeting: Some(\"Well met! The gates open for anyone with the nerve "
            "to walk "
            "through them. Tell me your bracket and I will find you a fair fight.\"),\n"
            "                barks: Some(Barks(lines: [\"Two against two, three against three: "
            "step up!\", "
            "\"The crowd is restless today. Give them a show!\", \"Rated or skirmish, every fight "
            "sharpens "
            "the blade.\"], every: 75.0, hello: true)),\n"
            "                talk_range: Some(6.0), idle: Some(\"Stand 2\"), talk: Some(\"Stand "
            "Ready\")"),
        npc("role: Spectate, name: \"Krugg Bloodhowl\", title: \"Zizor Herald\",\n"
            "                portrait: "
            "Some(\"war3.w3mod/replaceabletextures/commandbuttons/btngrunt.dds\"),\n"
            "                greeting: Some(\"Ha! Come to watch? There is always a good brawl on "
            "somewhere. "
            "Pick one and I will get you a seat up front.\"),\n"
            "                barks: Some(Barks(lines: [\"Fresh matches in the arena! Come and "
            "watch!\", "
            "\"Best seats in the house, free of charge!\"], every: 90.0)),\n"
            "                talk_range: Some(5.0), idle: Some(\"Stand\"), talk: Some(\"Stand "
            "Victory\"),\n"
            "                walk: Some(Patrol(points: [Waypoint(at: " +
            pt(places[1].x + 4.0, places[1].y) + ", wait: 4.0, face: Some(270.0)), Waypoint(at: " +
            pt(places[1].x + 4.0, places[1].y - 3.0) +
            ", wait: 3.0)], back_and_forth: true, speed: Some(1.2), rest: 6.0))"),
        npc("role: Support, name: \"Wild Dog\", title: \"support the game\",\n"
            "                voice: Some(NpcVoice(name: \"Wolf\", folder: "
            "\"Units/Critters/Wolf\")), plate_height: Some(1.8),\n"
            "                greeting: Some(\"The dog wags its tail. Friends of the town keep it "
            "fed and "
            "the lamps lit.\"),\n"
            "                talk_range: Some(4.0),\n"
            "                walk: Some(Wander(radius: 4.0, rest: (4.0, 10.0), speed: Some(1.6)))"),
        npc("role: PracticeMaster, name: \"Bromli Thunderkeg\", title: \"Practice Master\",\n"
            "                portrait: "
            "Some(\"war3.w3mod/replaceabletextures/commandbuttons/btnrifleman.dds\"),\n"
            "                greeting: Some(\"Steady hands win fights, lad. Take a practice bout "
            "against my "
            "lads here, no rating lost, no harm done.\"),\n"
            "                barks: Some(Barks(lines: [\"Practice makes a champion!\", \"Dummies "
            "don't hit "
            "back. Mostly.\"], every: 80.0)),\n"
            "                talk_range: Some(6.0), idle: Some(\"Stand Alternate\"), talk: "
            "Some(\"Stand Ready\")"),
        npc("role: Download, name: \"Town Messenger\", title: \"Windows App\",\n"
            "                portrait: "
            "Some(\"war3.w3mod/replaceabletextures/commandbuttons/btnpeasant.dds\"),\n"
            "                plate_height: Some(1.7),\n"
            "                greeting: Some(\"Letters, parcels and the latest client, carried to "
            "your door "
            "by a fast pair of feet.\"),\n"
            "                talk_range: Some(5.0)"),
        npc("role: PatchNotes, name: \"Gorrim Quillbeard\", title: \"Town Crier\",\n"
            "                portrait: "
            "Some(\"war3.w3mod/replaceabletextures/commandbuttons/btnheromountainking.dds\"),\n"
            "                greeting: Some(\"Hear ye! The latest news of the arena, fresh from "
            "the "
            "scribes. Have a read, it's all here.\"),\n"
            "                barks: Some(Barks(lines: [\"Hear ye, hear ye! New notes posted "
            "today!\", "
            "\"Changes to the arena! Read all about it!\", \"Gather round for the news!\"], every: "
            "60.0, hello: true)),\n"
            "                talk_range: Some(7.0), idle: Some(\"Stand 2\"), talk: Some(\"Stand "
            "Victory\")"),
        npc("role: Leaderboard, name: \"Zizor Standings\", title: \"Leaderboard\",\n"
            "                greeting: Some(\"The names carved here are the best of the season. "
            "Will "
            "yours be next?\"),\n"
            "                talk_range: Some(4.0)"),
    };
    const std::vector<std::string_view> models = {
        "war3.w3mod/units/orc/heroblademaster/heroblademaster.mdx",
        "war3.w3mod/units/orc/grunt/grunt.mdx",
        "war3.w3mod/units/critters/brownwolf/brownwolf.mdx",
        "war3.w3mod/units/human/rifleman/rifleman.mdx",
        "war3.w3mod/units/human/peasant/peasant.mdx",
        "war3.w3mod/units/human/muradin/muradin.mdx",
        "war3.w3mod/doodads/lordaeronsummer/props/signpost/signpost0.mdx",
    };
    std::vector<Prop> props;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The empty braces fill the light's place so that the record lands in `npc`. The second
        // NPC's patrol was built from `places[1]` above: with (5.5, -5.0) it walks between (9.5,
        // -5.0) and (9.5, -8.0).
        props.push_back({std::string(models[i]), places[i], facings[i], 1.0, 0.0, {}, records[i]});
    }
    return props;
}

// --- town: the hub in the crater ---

/// The town's ground at `p`, with the fishing pond at `pond`.
std::string town_tile(P p, P pond) {
    const double r = std::hypot(p.x, p.y);
    // One value decides both where a border runs and which tile is picked at this point, so the
    // two are linked; the rock test below shows the effect.
    const double n = noise(p, 7);
    // NOTE: the crater wall rises from the pond's far shore, so its rock comes before the
    // pond's mud and sand: either up the cliff would show as a streak above the water.
    if (r > 23.0 + 2.0 * n) {
        // Just past 23 m only low values of n pass the test above. At 23.3 m that means n under
        // 0.15, hence moss alone; at 24 m it is n under 0.5, so two in five corners are moss;
        // beyond 25 m it falls to one in five.
        return n < 0.2 ? "moss" : "rock";
    }
    // 3.9 m is a little more than the pool's radius of 3.8 m, so the bed reaches past the water's
    // edge.
    if (dist(p, pond) < 3.9) {
        return "mud";
    }
    if (dist(p, pond) < 5.6 + n) {
        return "sand";
    }
    // From here on the point lies on the crater's floor. The first test that holds wins, so the
    // order of these tests is what puts cobble over road and road over grass.
    if (r > 20.5 + n) {
        return "gravel";
    }
    if (r < 6.5) {
        return "cobble";
    }
    // Three parts: an east-west road to both sides, a southern one, and one from the square to the
    // pond. Each is 4.2 m wide. The southern part has no end of its own, because the gravel test
    // has already taken the points further out.
    const bool road = (std::abs(p.y) < 2.1 && std::abs(p.x) < 20.5) ||
                      (std::abs(p.x) < 2.1 && p.y < 0.0) ||
                      segment_distance(p, {0.0, 0.0}, pond) < 2.1;
    if (road) {
        // The share of n that gives dirt makes about one road corner in seven look worn.
        return n < 0.15 ? "dirt" : "road";
    }
    // The training yard. Being tested after the road, it leaves the southern road running through:
    // (0, -18) is road or worn road, (4, -18) is yard.
    if (p.y < -15.5 && p.y > -21.5 && std::abs(p.x) < 8.0) {
        return "dirt";
    }
    // Dark grass under the two big trees. `add_town_greenery` keeps its plants 1.8 m off the same
    // two centres, so the places have to change together.
    if (dist(p, {-11.0, 6.0}) < 3.6 || dist(p, {11.0, 6.0}) < 3.6) {
        return "darkgrass";
    }
    if (dist(p, {-9.0, 14.0}) < 3.0 || dist(p, {12.5, -10.0}) < 2.6 ||
        dist(p, {-15.0, -9.5}) < 2.4) {
        return "flowers";
    }
    return n < 0.08 ? "darkgrass" : "grass";
}

/// The town's houses facing the square, the lamp posts along the roads, the braziers round the
/// square and the training yard's fence.
void add_town_buildings(std::vector<Prop>& props) {
    // Houses round the crater floor, between the roads, facing the square.
    for (const double angle :
         {28.0, 52.0, 122.0, 148.0, 200.0, 228.0, 250.0, 292.0, 315.0, 338.0}) {
        const P at = polar(18.0, angle);
        // The bearings leave gaps at 0, 180, 270 and about 84 degrees, where the roads run.
        // Facings over 360 are fine here, as `placement` folds them back.
        props.push_back({std::string(model::house), at, angle + 180.0, 1.3});
    }
    // Lamp posts along the four roads.
    for (const P dir : {P{1, 0}, P{-1, 0}, P{0, -1}, P{0.1, 1.0}}) {
        for (int i = 0; i < 4; ++i) {
            const double d = 6.5 + 3.8 * i;
            // Lamps change sides along the road, 2.8 m from its middle and so clear of its 2.1 m
            // half width. Eastward the first two stand at (6.5, 2.8) and (10.3, -2.8).
            const double side = i % 2 == 0 ? 2.8 : -2.8;
            const P at{dir.x * d - dir.y * side, dir.y * d + dir.x * side};
            props.push_back(
                {std::string(model::lamp), at, facing_toward(at, {0, 0}), 1.0, 0.0, lamp_light});
        }
    }
    for (const double angle : {45.0, 135.0, 225.0, 315.0}) {
        props.push_back(
            {std::string(model::brazier), polar(7.4, angle), 0.0, 0.9, 0.0, brazier_light});
    }
    // The training yard's fence.
    for (int i = 0; i < 14; ++i) {
        // Seven pieces along y = -22 from x = -9 to 9, then four up the west side from y = -21 to
        // -15, then three up the east side, which ends at -17 and leaves a gap there.
        const P at =
            i < 7 ? P{-9.0 + 3.0 * i, -22.0} : P{i < 11 ? -9.5 : 9.5, -21.0 + 2.0 * ((i - 7) % 4)};
        props.push_back({std::string(model::fence), at, i < 7 ? 0.0 : 90.0, 1.0});
    }
}

/// The market's clusters of crates, barrels and sacks, and the banners round the square.
void add_town_market(std::vector<Prop>& props, Random& r) {
    // Market clusters of crates, barrels and sacks.
    const std::vector<std::string_view> goods = {model::crate, model::barrel, model::sack};
    // Eight clusters of six pieces, each within a square of 2.8 m. A piece takes five draws: kind,
    // x, y, facing and scale.
    for (const P c : {P{-5.5, 9.5}, P{6.0, 9.0}, P{13.5, -9.0}, P{-10.5, -5.5}, P{15.0, 12.0},
                      P{-15.5, 11.0}, P{14.0, -14.0}, P{-15.0, -13.5}}) {
        for (int i = 0; i < 6; ++i) {
            // A braced list is evaluated from left to right, so the draws are taken in the order
            // the members are written. Reordering them would give another layout from the same
            // seed.
            props.push_back({std::string(goods[r.pick(goods.size())]),
                             {c.x + r.range(-1.4, 1.4), c.y + r.range(-1.4, 1.4)}, r.range(0, 360),
                             r.range(0.8, 1.05)});
        }
    }
    for (const double angle : {20.0, 70.0, 110.0, 160.0, 200.0, 250.0, 290.0, 340.0}) {
        // Blue banners stand on the northern half and red on the southern; 6.9 m puts them just
        // outside the cobbles, which end at 6.5 m.
        props.push_back({std::string(angle < 180.0 ? model::banner_blue : model::banner_red),
                         polar(6.9, angle), angle + 180.0, 1.0});
    }
}

/// Trees round the foot of the crater wall and plants in the grass, clear of the roads and the
/// pond at `pond`.
void add_town_greenery(std::vector<Prop>& props, Random& r, P pond) {
    // The same function that paints the grid, asked here at the plant's own spot and not at the
    // nearest corner.
    const auto tile_at = [&](P p) { return town_tile(p, pond); };
    // Trees round the foot of the crater wall, clear of the roads and the pond.
    int trees = 0;
    // The limit on tries ends the loop even if nearly every spot is refused, so fewer than 40
    // trees is a possible outcome; the rocks later make up the number.
    for (int i = 0; trees < 40 && i < 400; ++i) {
        // Drawn in a statement of its own, ahead of the radius, which fixes the order of the two
        // draws.
        const double angle = r.range(0, 360);
        const P at = polar(r.range(20.6, 22.4), angle);
        // Nine degrees either side keeps the east, west and south roads open, about 3.4 m at this
        // distance. A refused spot has used two draws, an accepted one four.
        if (near_bearing(at, 0.0, 9.0) || near_bearing(at, 180.0, 9.0) ||
            near_bearing(at, 270.0, 9.0) || dist(at, pond) < 6.5) {
            continue;
        }
        // Counts placed trees, not tries, so the mix stays at one pine in three whatever is
        // refused: 14 pines among 40.
        props.push_back({std::string(trees % 3 == 0 ? model::pine : model::tree), at,
                         r.range(0, 360), r.range(0.9, 1.4)});
        ++trees;
    }
    // Bushes and flowers in the grass.
    int plants = 0;
    // Spots are drawn over the whole square and most tests below refuse them, hence the larger
    // limit.
    for (int i = 0; plants < 60 && i < 2000; ++i) {
        const P at{r.range(-20.0, 20.0), r.range(-20.0, 20.0)};
        const std::string ground = tile_at(at);
        // Only the three grassy grounds take plants, which keeps them off roads, cobbles, yard and
        // shore without naming those places.
        if ((ground != "grass" && ground != "flowers" && ground != "darkgrass") ||
            std::hypot(at.x, at.y) > 19.5 || dist(at, {-11, 6}) < 1.8 || dist(at, {11, 6}) < 1.8) {
            continue;
        }
        // On flower ground it is always flowers. Elsewhere bush and fern take turns by the number
        // placed so far, flowers included.
        props.push_back({std::string(ground == "flowers" ? model::flowers
                                     : plants % 2 == 0   ? model::bush
                                                         : model::fern),
                         at, r.range(0, 360), r.range(0.7, 1.2)});
        ++plants;
    }
}

/// Rocks at the foot of the crater wall, up to the town's count of props.
void add_town_rocks(std::vector<Prop>& props, Random& r, P pond) {
    // Rocks at the foot of the crater wall fill the town to its count; those past the
    // crater's floor stand on its slope and are left out of the baked light.
    while (props.size() < 236) {
        // 207 props exist at this point if all 40 trees and 60 plants were placed: 51 people and
        // buildings, 56 from the market and those 100. That leaves 29 rocks, and more if a limit
        // on tries cut something short.
        const P at = polar(r.range(21.5, 24.0), r.range(0, 360));
        if (dist(at, pond) < 6.0) {
            continue;
        }
        Prop rock{std::string(props.size() % 2 == 0 ? model::rock : model::boulder), at,
                  r.range(0, 360), r.range(0.8, 1.8)};
        // 22.0 is the crater's `floor` in `town`. If that radius changes, this one has to follow
        // it.
        rock.bakes = std::hypot(at.x, at.y) <= 22.0;
        props.push_back(std::move(rock));
    }
}

/// Everything placed in the town, in the order the text lists it.
std::vector<Prop> town_props(P pond) {
    // One generator runs through the market, the greenery and the rocks. The townsfolk and the
    // buildings draw nothing, so they can be changed without moving the rest, except that a
    // changed count also changes the number of rocks.
    Random r{71};
    std::vector<Prop> props = town_npcs({{-3.5, 4.0},
                                         {5.5, -5.0},
                                         {-4.0, -6.0},
                                         {-7.5, -17.5},
                                         {9.0, 3.5},
                                         {-6.5, -10.4},
                                         {-8.5, -12.0}},
                                        {300.0, 135.0, 45.0, 60.0, 200.0, 90.0, 45.0});
    // The rocks have to come last, because they fill up to a total that counts what was placed
    // before them.
    add_town_buildings(props);
    add_town_market(props, r);
    add_town_greenery(props, r, pond);
    add_town_rocks(props, r, pond);
    return props;
}

std::string town() {
    Text t(
        "The Crater: the town hub on the floor of a crater, a cobbled square round the well, "
        "roads to the four corners of town, the fishing pond under a shaft of light.");
    t.list("tiles", {tile("grass", "war3.w3mod/terrainart/lordaeronsummer/lords_grass.dds",
                          grass(col(0.32, 0.5, 0.22), 1.8, 0.15)),
                     tile("darkgrass", "war3.w3mod/terrainart/lordaeronsummer/lords_grassdark.dds",
                          grass(col(0.24, 0.4, 0.18), 2.2, 0.18)),
                     tile("dirt", "war3.w3mod/terrainart/lordaeronsummer/lords_dirt.dds"),
                     tile("road", "war3.w3mod/terrainart/lordaeronsummer/lords_road.dds"),
                     tile("cobble", "war3.w3mod/terrainart/village/village_cobble.dds"),
                     tile("flowers", "war3.w3mod/terrainart/lordaeronsummer/lords_grassflower.dds",
                          grass(col(0.36, 0.52, 0.24), 2.0, 0.12)),
                     tile("sand", "war3.w3mod/terrainart/lordaeronsummer/lords_sand.dds"),
                     tile("mud", "war3.w3mod/terrainart/lordaeronsummer/lords_mud.dds"),
                     tile("gravel", "war3.w3mod/terrainart/lordaeronsummer/lords_stonegravel.dds"),
                     tile("rock", "war3.w3mod/terrainart/lordaeronsummer/lords_rock.dds"),
                     tile("moss", "war3.w3mod/terrainart/lordaeronsummer/lords_moss.dds")});
    t.field("extent", num(56.0));
    // The pool's text below repeats this centre as a literal. The grid and the trees follow this
    // value, the water does not, so change both.
    const P pond{2.41, 24.08};
    const auto tile_at = [&](P p) { return town_tile(p, pond); };
    // Gives 57 rows for 57 corners each, 2 m apart from -56 to 56.
    t.list("grid", grid(56.0, 2.0, tile_at));
    // Left empty because the grid already names a tile for each corner.
    t.field("paint", "[]");
    t.field("variations", num(0.3));

    const Surface well{
        std::string(texture::stone_wall), std::string(texture::stone_cap), {6.0, 0.4}, {}};
    // The well has a block 0.9 m high with the model at its middle; the trees and the notice board
    // have height 0 and are drawn as models alone.
    t.list("obstacles", {look("obstacle", "well", 0.9, well,
                              {{std::string(model::stone_well), {0.0, 0.0}, 0.0, 1.0}}),
                         look("obstacle", "west tree", 0.0, std::nullopt,
                              {{std::string(model::oak), {0.0, 0.0}, 30.0, 1.4}}),
                         look("obstacle", "east tree", 0.0, std::nullopt,
                              {{std::string(model::oak), {0.0, 0.0}, 200.0, 1.3}}),
                         look("obstacle", "notice board", 0.0, std::nullopt,
                              {{std::string(model::signpost), {0.0, 0.0}, 90.0, 1.2}})});

    const std::vector<Prop> props = town_props(pond);
    t.field("props", placements(props, "    "));
    // A tint below 1 darkens the frames, red most of all. The surface lies at -0.25, and the shaft
    // of light below has its foot at that same height.
    t.list("pools",
           {"Pool(shape: Circle(center: (2.41, 24.08), radius: 3.8), surface: -0.25, depth: 1.4, "
            "texture: \"war3.w3mod/replaceabletextures/water/water00.dds\", frames: 45, "
            "tint: (0.55, 0.8, 0.85), opacity: 0.78)"});
    t.list("shafts",
           {"Shaft(at: (2.45, 24.6), elevation: -0.25, azimuth_degrees: 264.3, elevation_degrees: "
            "78.0, "
            "length: 18.0, radius: 2.8, spread: 1.3, color: (0.62, 0.78, 1.0), strength: 0.16, "
            "light: Some(" +
            light(col(0.62, 0.78, 1.0), lumens::shaft, 12.0, 3.0) + "), motes: 28)"});
    t.field("lighting",
            lighting(sun(col(1.0, 0.95, 0.86), 8000.0, 230.0, 58.0),
                     ambient(col(0.7, 0.78, 0.92), 900.0), fog(col(0.78, 0.84, 0.92), 600.0)));
    t.field("grade", grade(0.05, 0.04, 0.0, 1.1, 1.04, 0.0, 1.0));
    // The crater's floor ends at 22 m and its wall climbs 38 m by the rim at 45 m. Hill height 0
    // leaves the shape to the crater.
    t.field("outskirts", outskirts("rock", 90.0, 0.0, 10.0, 30.0, std::nullopt,
                                   "Crater(floor: 22.0, rim: 45.0, height: 38.0)"));
    t.field("sky", sky(texture::sky_summer));
    t.field("team_color", col(0.0, 0.259, 1.0));
    return t.finish();
}

// --- proving: plain dirt ---

std::string proving() {
    // Plain enough to be written out whole, so it goes past `Text` and the helpers. The line
    // naming the generator is repeated by hand and should match the one `Text` writes.
    return "// Proving Grounds: plain dirt; its bridge and ramps are drawn as plain blocks.\n"
           "// Written by vornhall-scenery-texts; change the writer, not this text.\n"
           "Scenery(\n"
           "    tiles: [Tile(id: \"dirt\", texture: "
           "\"war3.w3mod/terrainart/barrens/barrens_dirt.dds\")],\n"
           "    extent: 40.0,\n"
           "    paint: [Fill(\"dirt\")],\n"
           ")\n";
}

// --- bladesedge: the canyon ---

std::string bladesedge() {
    Text t("Blade's Edge: a dusty canyon floor between red cliffs, a log bridge between two rock "
           "landings, spikes at the bridge's corners, ledges for the crowd.");
    t.list("tiles",
           {tile("dust", "war3.w3mod/terrainart/outland/outland_dirt.dds"),
            tile("cracked", "war3.w3mod/terrainart/outland/outland_dirtcracked.dds"),
            tile("rock", "war3.w3mod/terrainart/outland/outland_rock.dds"),
            tile("gravel", "war3.w3mod/terrainart/outland/outland_stonegravel.dds"),
            tile("scrub", "war3.w3mod/terrainart/outland/outland_grass.dds",
                 grass(col(0.55, 0.5, 0.28), 1.2, 0.12))});
    t.field("extent", num(50.0));
    // Cracked ground is strewn first, on dust alone. By the time the scrub is strewn, rock, gravel
    // and cracked corners are no longer dust, so it settles only on what dust is left.
    t.list("paint",
           {"Fill(\"dust\")",
            "Scatter(tile: \"cracked\", share: 0.22, seed: 31, on: Some(\"dust\"))",
            "Rect(tile: \"rock\", min: (-50.0, -50.0), max: (-21.0, 50.0))",
            "Rect(tile: \"rock\", min: (21.0, -50.0), max: (50.0, 50.0))",
            "Rect(tile: \"gravel\", min: (-20.5, -25.0), max: (-13.5, 25.0))",
            "Rect(tile: \"gravel\", min: (13.5, -25.0), max: (20.5, 25.0))",
            "Circle(tile: \"gravel\", center: (-6.0, 0.0), radius: 2.4)",
            "Circle(tile: \"gravel\", center: (6.0, 0.0), radius: 2.4)",
            "Scatter(tile: \"scrub\", share: 0.16, seed: 32, on: Some(\"dust\"))",
            "Rect(tile: \"gravel\", min: (-16.0, -48.0), max: (-4.0, -31.0))",
            "Rect(tile: \"gravel\", min: (4.0, 31.0), max: (16.0, 48.0))"});

    const Surface pillar{std::string(texture::cliff), std::string(texture::cliff), {3.0, 0.8},
                         col(0.95, 0.78, 0.66)};
    // The rock pillars stand at 3.5 m, the height of their blocks, and are turned half a circle
    // from one another so that the two sides mirror.
    t.list("obstacles",
           {look("obstacle", "west pillar", 3.5, pillar,
                 {{std::string(model::pillar_rock), {0.0, 0.0}, 40.0, 0.9, 3.5}}),
            look("obstacle", "east pillar", 3.5, pillar,
                 {{std::string(model::pillar_rock), {0.0, 0.0}, 220.0, 0.9, 3.5}})});
    const Surface landing{std::string(texture::cliff), std::string(texture::rock_top), {8.0, 1.2},
                          col(0.95, 0.8, 0.68)};
    // Floors pass no height, so the field is left out. The braziers on the two landings have
    // opposite offsets, as the canyon looks the same when turned by 180 degrees.
    std::vector<std::string> floors = {
        // The log bridge is its three models, deck and railings: the floor has no surface.
        look("floor", "bridge", std::nullopt, std::nullopt,
             {{std::string(model::log_bridge), {-9.5, 0.0}, 0.0, 1.0, 4.7},
              {std::string(model::log_bridge), {0.0, 0.0}, 0.0, 1.0, 4.7},
              {std::string(model::log_bridge), {9.5, 0.0}, 0.0, 1.0, 4.7}}),
        look("floor", "west landing", std::nullopt, landing,
             {{std::string(model::brazier), {-1.5, 4.5}, 0.0, 0.9, 4.7, brazier_light}}),
        look("floor", "east landing", std::nullopt, landing,
             {{std::string(model::brazier), {1.5, -4.5}, 0.0, 0.9, 4.7, brazier_light}})};
    // The ramps differ only in name; the empty list of models leaves out the `models` field.
    for (const std::string_view ramp :
         {"southwest ramp", "northwest ramp", "southeast ramp", "northeast ramp"}) {
        floors.push_back(look("floor", ramp, std::nullopt, landing, {}));
    }
    t.list("floors", floors);

    const Surface cliff{std::string(texture::cliff), std::string(texture::rock_top), {10.0, 2.0},
                        col(0.92, 0.72, 0.6)};
    const Surface ledge{std::string(texture::cliff), std::string(texture::rock_top), {12.0, 1.0},
                        col(0.92, 0.74, 0.62)};
    // The helper builds the run about the middle axis. Its tunnel lines lie at x = -3.7 and 3.7
    // until the shift below.
    std::vector<P> sw_room = tunnel_and_room({3.0, 32.5, 38.5, 47.5, 6.0}, -1.0, true);
    std::vector<P> ne_room = tunnel_and_room({3.0, 32.5, 38.5, 47.5, 6.0}, 1.0, true);
    // Moving the southern room 10 m west and the northern one 10 m east puts the tunnel lines at
    // -13.7 and -6.3, and at 6.3 and 13.7. The canyon's end walls break off at just these values,
    // so each wall meets its tunnel.
    for (P& p : sw_room) {
        p.x -= 10.0;
    }
    for (P& p : ne_room) {
        p.x += 10.0;
    }
    // The ledges cover 21.4 to 27.0 m on each side, and the cliffs behind them start at 27.0.
    // Slanted runs then close the corners to the end walls at y = -32.5 and 32.5.
    t.list("walls", {wall_run({{-24.2, -22.0}, {-24.2, 22.0}}, 5.6, 6.5, ledge),
                     wall_run({{24.2, -22.0}, {24.2, 22.0}}, 5.6, 6.5, ledge),
                     wall_run({{-28.0, -24.0}, {-28.0, 24.0}}, 2.0, 14.0, cliff),
                     wall_run({{28.0, -24.0}, {28.0, 24.0}}, 2.0, 14.0, cliff),
                     wall_run({{-28.0, 24.0}, {-22.0, 32.5}}, 2.0, 12.0, cliff),
                     wall_run({{28.0, 24.0}, {22.0, 32.5}}, 2.0, 12.0, cliff),
                     wall_run({{-28.0, -24.0}, {-22.0, -32.5}}, 2.0, 12.0, cliff),
                     wall_run({{28.0, -24.0}, {22.0, -32.5}}, 2.0, 12.0, cliff),
                     wall_run({{-22.0, -32.5}, {-13.7, -32.5}}, 1.6, 9.0, cliff),
                     wall_run({{-6.3, -32.5}, {22.0, -32.5}}, 1.6, 9.0, cliff),
                     wall_run({{-22.0, 32.5}, {6.3, 32.5}}, 1.6, 9.0, cliff),
                     wall_run({{13.7, 32.5}, {22.0, 32.5}}, 1.6, 9.0, cliff),
                     wall_run(sw_room, 1.0, 5.0, cliff),
                     wall_run(ne_room, 1.0, 5.0, cliff)});
    t.list("gates",
           {gate("southwest gate", model::gate, 90.0), gate("northeast gate", model::gate, 270.0)});
    t.list("ready_buttons", {lever(0, model::lever, 0.0), lever(1, model::lever, 180.0)});

    // Only the four boulders draw from this, a facing and a scale each.
    Random r{61};
    std::vector<Prop> props;
    for (const P at : {P{-24.2, -20.5}, P{-24.2, 20.5}, P{24.2, -20.5}, P{24.2, 20.5}}) {
        // Elevation 6.5 is the ledges' height and x = 24.2 their middle line, so the torches stand
        // on top of them.
        props.push_back({std::string(model::torch), at, 0.0, 1.0, 6.5, torch_light});
    }
    for (const P at : {P{-18.5, -28.5}, P{18.5, 28.5}, P{-8.0, -26.0}, P{8.0, 26.0}}) {
        props.push_back({std::string(model::boulder), at, r.range(0, 360), r.range(1.0, 1.6)});
    }
    for (const double sign : {-1.0, 1.0}) {
        // The opposite signs put the towers in the corners without a team room: one north-west,
        // one south-east. The crates and barrels use equal signs and land inside the rooms.
        props.push_back({std::string(model::watchtower), {sign * 24.2, sign * -26.0}, 0.0, 1.0});
        props.push_back({std::string(model::crate), {sign * 14.0, sign * 46.5}, 10.0, 0.9});
        props.push_back({std::string(model::barrel), {sign * 5.5, sign * 46.0}, 0.0, 0.9});
        // Each tunnel mouth gets a banner on either side, 3.8 m from the tunnel's axis, turned
        // toward the middle: south for the northern team, north for the southern.
        props.push_back({std::string(model::banner_red),
                         {sign * 10.0 - 3.8, sign * 31.6},
                         sign > 0 ? 270.0 : 90.0,
                         1.0});
        props.push_back({std::string(model::banner_red),
                         {sign * 10.0 + 3.8, sign * 31.6},
                         sign > 0 ? 270.0 : 90.0,
                         1.0});
    }
    t.field("props", placements(props, "    "));
    std::vector<std::string> spikes;
    // Each facing is the diagonal that leads away from the bridge's middle: -135 points south-west
    // for the south-west corner.
    for (const auto& [at, facing] : std::vector<std::pair<P, double>>{{{-14.58, -3.28}, -135.0},
                                                                      {{-14.58, 3.28}, 135.0},
                                                                      {{14.58, -3.28}, -45.0},
                                                                      {{14.58, 3.28}, 45.0}}) {
        spikes.push_back(
            fmt::format("Spike(position: {}, elevation: 4.7, length: 4.5, radius: 0.4, point: 1.2, "
                        "lean_degrees: 14.0, facing_degrees: {}, texture: {})",
                        pt(at), num(facing), q(texture::log)));
    }
    t.list("spikes", spikes);
    t.field("lighting",
            lighting(sun(col(1.0, 0.88, 0.72), 9500.0, 300.0, 48.0),
                     ambient(col(0.78, 0.7, 0.62), 900.0), fog(col(0.86, 0.72, 0.6), 700.0)));
    t.field("grade", grade(0.05, 0.18, 0.02, 1.05, 1.08, -0.04, 0.96));
    t.field("outskirts", outskirts("rock", 140.0, 20.0, 30.0, 30.0, P{30.0, 30.0}, std::nullopt));
    t.list("scatter", {scatter({std::string(model::spire), std::string(model::rock_arch)}, 30, 45.0,
                               130.0, 8.0, {}, {1.2, 2.6}, 6),
                       scatter({std::string(model::boulder), std::string(model::shrub)}, 80, 35.0,
                               130.0, 3.0, {}, {0.8, 1.6}, 7)});
    t.field("sky", sky(texture::sky_barrens, col(1.0, 0.9, 0.82)));
    return t.finish();
}

// --- dalaran: the sewer ---

/// The two stacks of crates and barrels on the platform.
std::vector<std::string> dalaran_obstacles(Random& r) {
    std::vector<std::string> obstacles;
    // The first stack uses the generator's first six draws and the second the next six, before
    // `dalaran_props` goes on with the same generator.
    for (const std::string_view name : {"north stack", "south stack"}) {
        std::vector<Prop> models;
        for (int i = 0; i < 3; ++i) {
            // Three pieces side by side at x = -0.9, 0 and 0.9, with the barrel in the middle.
            // They stand at 1.8 m, the elevation of the lamp on the platform.
            models.push_back({std::string(i == 1 ? model::barrel : model::crate),
                              {-0.9 + 0.9 * i, r.range(-0.3, 0.3)},
                              r.range(0, 360),
                              1.1,
                              1.8});
        }
        // The fourth piece lies on top of the barrel, 1.1 m above the others' base, and takes no
        // draws.
        models.push_back({std::string(model::crate), {0.0, 0.0}, 30.0, 1.0, 2.9});
        obstacles.push_back(look("obstacle", name, 0.0, std::nullopt, models));
    }
    return obstacles;
}

/// The platform with its great lamp, the six stairs and the pipes' beds and mouths.
std::vector<std::string> dalaran_floors() {
    const Surface platform{
        std::string(texture::brick), std::string(texture::stone_top), {16.0, 0.6}, {}};
    const Surface stairs{
        std::string(texture::brick), std::string(texture::stone_top), {4.0, 0.6}, {}};
    const Surface pipe{std::string(texture::metal), std::string(texture::metal), {6.0, 1.0}, {}};
    // The lamp's base is at 1.8 m and its light has a range of 14 m, wider than the 9 m of the
    // lamps along the wall.
    std::vector<std::string> floors = {look(
        "floor", "platform", std::nullopt, platform,
        {{std::string(model::sewer_lamp), {0.0, 0.0}, 0.0, 1.2, 1.8,
          light(col(0.6, 0.5, 1.0), lumens::great_lamp, 14.0, 4.0)}})};
    for (const std::string_view name : {"east stairs", "north stairs", "northwest stairs",
                                        "west stairs", "south stairs", "southeast stairs"}) {
        floors.push_back(look("floor", name, std::nullopt, stairs, {}));
    }
    for (const std::string_view name : {"southwest pipe bed", "southwest pipe mouth",
                                        "northeast pipe bed", "northeast pipe mouth"}) {
        floors.push_back(look("floor", name, std::nullopt, pipe, {}));
    }
    return floors;
}

/// The low and high walls round the platform and the walls along the pipes.
std::vector<std::string> dalaran_walls() {
    const Surface wall{std::string(texture::brick), std::string(texture::stone_top), {30.0, 2.0},
                       col(0.78, 0.8, 0.86)};
    const Surface high{std::string(texture::brick), std::string(texture::stone_top), {40.0, 6.0},
                       col(0.7, 0.72, 0.8)};
    const auto pipe_wall = [](double sign, double side) {
        // Half the square root of 2, the length of each part of a unit vector on the diagonal. n
        // is thus exactly `side` metres long and stands square to the pipe, which runs along the
        // diagonal.
        const double k = std::sqrt(0.5);
        const P n{-k * side, k * side};
        // Runs from the outer end inward. Sign 1 and side 3.3 give (26.267, 30.933) to (14.467,
        // 19.133); the opposite side makes the pair, 6.6 m apart between middle lines.
        return std::vector<P>{{sign * 28.6 + n.x, sign * 28.6 + n.y},
                              {sign * 16.8 + n.x, sign * 16.8 + n.y}};
    };
    // Angles past 360 let an arc cross east without a break: 234 to 396 ends at 36. With the other
    // arc starting at 54, the gaps are 18 degrees wide and centred on 45 and 225, where the pipes
    // come in.
    return {wall_run(arc(27.8, 54.0, 216.0, 18), 1.2, 3.0, wall),
            wall_run(arc(27.8, 234.0, 396.0, 18), 1.2, 3.0, wall),
            wall_run(arc(34.2, 52.0, 218.0, 18), 4.6, 11.0, high),
            wall_run(arc(34.2, 232.0, 398.0, 18), 4.6, 11.0, high),
            wall_run(arc(37.6, 52.0, 218.0, 20), 1.6, 18.0, high),
            wall_run(arc(37.6, 232.0, 398.0, 20), 1.6, 18.0, high),
            wall_run(pipe_wall(-1.0, 3.3), 0.8, 5.0, wall),
            wall_run(pipe_wall(-1.0, -3.3), 0.8, 5.0, wall),
            wall_run(pipe_wall(1.0, 3.3), 0.8, 5.0, wall),
            wall_run(pipe_wall(1.0, -3.3), 0.8, 5.0, wall)};
}

/// The lamps and lanterns round the sewer, the arcane globe, junk and rubble up to the
/// sewer's count.
std::vector<Prop> dalaran_props(Random& r) {
    std::vector<Prop> props;
    for (int i = 0; i < 8; ++i) {
        const double angle = 22.5 + 45.0 * i;
        // Bearings 22.5 and 202.5 stay empty, which leaves six lamps.
        if (i == 0 || i == 4) {
            continue;  // the pipes
        }
        props.push_back({std::string(model::sewer_lamp), polar(26.6, angle), angle + 180.0, 1.0,
                         0.0, light(col(0.55, 0.75, 1.0), lumens::lamp, 9.0, 3.3)});
    }
    for (int i = 0; i < 12; ++i) {
        const double angle = i * 30.0 + 15.0;
        // `near_bearing` wants a point, so the bearing is turned into one at distance 1. Of the
        // twelve lanterns those at 45 and 225 are dropped and ten remain, on the ledge whose top
        // is at 11 m.
        if (near_bearing(polar(1, angle), 45.0, 10.0) ||
            near_bearing(polar(1, angle), 225.0, 10.0)) {
            continue;
        }
        props.push_back({std::string(model::lantern), polar(31.7, angle), angle + 180.0, 0.9, 11.0,
                         light(col(1.0, 0.78, 0.5), lumens::lantern, 7.0, 3.0)});
    }
    // The arcane globe under the grate, high over the platform, lights the whole sewer.
    props.push_back({std::string(model::arcane_orb), {0.0, 0.0}, 0.0, 2.5, 22.0,
                     light(col(0.72, 0.74, 1.0), lumens::arcane_globe, 60.0, 0.0)});
    const std::vector<std::string_view> junk = {model::crate, model::barrel, model::chest,
                                                model::sack};
    for (const double angle : {100.0, 160.0, 280.0, 340.0}) {
        // The spot is the middle of a small heap; four pieces are strewn up to 1.2 m from it in x
        // and y.
        const P c = polar(23.5, angle);
        for (int i = 0; i < 4; ++i) {
            props.push_back({std::string(junk[r.pick(junk.size())]),
                             {c.x + r.range(-1.2, 1.2), c.y + r.range(-1.2, 1.2)},
                             r.range(0, 360),
                             r.range(0.8, 1.1)});
        }
    }
    // Six lamps, ten lanterns, the globe and sixteen pieces of junk make 33, so four heaps of
    // rubble bring the sewer to 37. Adding a prop above removes a heap here.
    while (props.size() < 37) {
        const double angle = r.range(0, 360);
        if (near_bearing(polar(1, angle), 45.0, 14.0) ||
            near_bearing(polar(1, angle), 225.0, 14.0)) {
            continue;
        }
        props.push_back({std::string(model::rubble), polar(r.range(24.0, 26.5), angle),
                         r.range(0, 360), r.range(0.6, 1.0)});
    }
    return props;
}

/// The rune rings and the sigil on the platform, and the ring round its foot.
std::vector<std::string> dalaran_decals() {
    const auto octagon = [](double r) {
        std::string out = "Polygon([";
        for (int i = 0; i < 8; ++i) {
            // Corners lie at 22.5, 67.5 and so on, which puts flat sides to the east, north, west
            // and south. With r = 8.4 the first corner is (7.761, 3.215).
            out += (i == 0 ? "" : ", ") + pt(polar(r, 22.5 + 45.0 * i));
        }
        return out + "])";
    };
    const std::string_view rune = "war3.w3mod/replaceabletextures/splats/runeringsplat.dds";
    const std::string_view sigil = "war3.w3mod/replaceabletextures/splats/arcanesigilsplat.dds";
    // The heights step up in hundredths: rings at 1.82 lie just over the platform and the sigil at
    // 1.83 over them. Surfaces at one and the same height would flicker through each other.
    return {
        fmt::format(
            "Decal(shape: {}, elevation: 1.82, band: 0.6, texture: {}, tint: (0.7, 0.6, 1.0))",
            octagon(8.4), q(rune)),
        fmt::format(
            "Decal(shape: {}, elevation: 1.82, band: 0.4, texture: {}, tint: (0.7, 0.6, 1.0))",
            octagon(5.2), q(rune)),
        fmt::format(
            "Decal(shape: Circle(center: (0.0, 0.0), radius: 2.6), elevation: 1.83, texture: {}, "
            "tint: (0.8, 0.7, 1.0))",
            q(sigil)),
        fmt::format(
            "Decal(shape: Circle(center: (0.0, 0.0), radius: 21.5), elevation: 0.02, band: 0.5, "
            "texture: {}, tint: (0.6, 0.7, 0.9))",
            q(rune))};
}

std::string dalaran() {
    Text t(
        "Dalaran Sewers: a wet octagonal platform with stairs on six sides, two great pipes "
        "pouring the teams in, ledges and railings for the crowd under a high grate.");
    t.list("tiles", {tile("stone", "war3.w3mod/terrainart/dalaran/dalaran_stone.dds"),
                     tile("moss", "war3.w3mod/terrainart/dalaran/dalaran_mossleaf.dds"),
                     tile("tiles", "war3.w3mod/terrainart/dalaran/dalaran_tile.dds")});
    t.field("extent", num(44.0));
    // The fill comes first and the rings over it; where no ring reaches, as between 14.5 and 17 m,
    // the stone stays.
    t.list("paint",
           {"Fill(\"stone\")", "Ring(tile: \"tiles\", center: (0.0, 0.0), inner: 0.0, outer: 14.5)",
            "Ring(tile: \"moss\", center: (0.0, 0.0), inner: 17.0, outer: 20.0)",
            "Ring(tile: \"moss\", center: (0.0, 0.0), inner: 25.5, outer: 44.0)",
            "Ring(tile: \"tiles\", center: (0.0, 0.0), inner: 21.5, outer: 23.0)"});
    t.field("wet", "true");
    // The obstacles draw before the props, and both use this one generator, so the two calls must
    // stay in this order.
    Random r{83};
    t.list("obstacles", dalaran_obstacles(r));
    t.list("floors", dalaran_floors());

    t.list("walls", dalaran_walls());
    t.list("gates", {gate("southwest grate", model::sewer_grate, 45.0),
                     gate("northeast grate", model::sewer_grate, 225.0)});
    t.list("ready_buttons", {lever(0, model::lever, 45.0), lever(1, model::lever, 225.0)});

    const std::vector<Prop> props = dalaran_props(r);
    t.field("props", placements(props, "    "));
    // The southern tube runs from the outside in, and the northern one is the same mirrored
    // through the middle. Both follow the diagonal on which `dalaran_walls` sets its pipe walls.
    t.list(
        "tubes",
        {"Tube(from: (-31.0, -31.0), to: (-17.0, -17.0), elevation: 7.449, radius: 3.5, texture: " +
             q(texture::metal) +
             ", rim: Some(Rim(width: 0.5, depth: 6.6, texture: " + q(texture::brick) + ")))",
         "Tube(from: (31.0, 31.0), to: (17.0, 17.0), elevation: 7.449, radius: 3.5, texture: " +
             q(texture::metal) +
             ", rim: Some(Rim(width: 0.5, depth: 6.6, texture: " + q(texture::brick) + ")))"});
    t.list("decals", dalaran_decals());
    const std::string railing_color = col(0.1, 0.1, 0.11);
    // The upper pair stands at 11.0, the top of the ledges below, and the lower pair at 3.0, the
    // height of the low wall. The lower railings stop 2 degrees short of that wall's ends.
    t.list(
        "railings",
        {fmt::format("Railing(points: {}, elevation: 11.0, height: 1.0, spacing: 0.45, color: {})",
                     points(arc(30.6, 54.0, 216.0, 24)), railing_color),
         fmt::format("Railing(points: {}, elevation: 11.0, height: 1.0, spacing: 0.45, color: {})",
                     points(arc(30.6, 234.0, 396.0, 24)), railing_color),
         fmt::format("Railing(points: {}, elevation: 3.0, height: 1.0, spacing: 0.45, color: {})",
                     points(arc(27.6, 56.0, 214.0, 24)), railing_color),
         fmt::format("Railing(points: {}, elevation: 3.0, height: 1.0, spacing: 0.45, color: {})",
                     points(arc(27.6, 236.0, 394.0, 24)), railing_color)});
    const Surface ledge{
        std::string(texture::brick), std::string(texture::stone_top), {30.0, 0.5}, {}};
    // A degree longer at each end than the railings above them, so the railings end on the ledge.
    t.list("ledges",
           {fmt::format("Ledge(points: {}, width: 2.5, bottom: 10.0, top: 11.0, surface: {})",
                        points(arc(31.7, 53.0, 217.0, 24)), surface(ledge)),
            fmt::format("Ledge(points: {}, width: 2.5, bottom: 10.0, top: 11.0, surface: {})",
                        points(arc(31.7, 233.0, 397.0, 24)), surface(ledge))});
    t.field("lighting",
            lighting(sun(col(0.8, 0.88, 1.0), 3800.0, 135.0, 70.0),
                     ambient(col(0.45, 0.52, 0.7), 700.0), fog(col(0.02, 0.03, 0.04), 100.0)));
    t.field("grade", grade(0.0, -0.15, 0.04, 0.9, 1.12, -0.05, 1.0));
    // The crater's floor reaches to 38.5 m, just past the outer face of the highest walls at 37.6
    // + 0.8 = 38.4 m, so its slope starts behind them.
    t.field("outskirts", outskirts("stone", 80.0, 0.0, 10.0, 20.0, std::nullopt,
                                   "Crater(floor: 38.5, rim: 46.0, height: 18.0)"));
    t.field("team_color", col(0.25, 0.25, 0.28));
    return t.finish();
}

// --- ashamane: the forest glade ---

/// Ashamane's tiles, with grass blades on the grassy ones.
std::vector<std::string> ashamane_tiles() {
    return {tile("leaves", "war3.w3mod/terrainart/ashenvale/ashen_leaves.dds"),
            tile("grass", "war3.w3mod/terrainart/ashenvale/ashen_grass.dds",
                 grass(col(0.26, 0.42, 0.2), 1.6, 0.17)),
            tile("lushgrass", "war3.w3mod/terrainart/ashenvale/ashen_grasslumpy.dds",
                 grass(col(0.22, 0.4, 0.18), 2.2, 0.2)),
            tile("moss", "war3.w3mod/terrainart/ashenvale/ashen_moss.dds"),
            tile("dirt", "war3.w3mod/terrainart/ashenvale/ashen_dirt.dds"),
            tile("stone", "war3.w3mod/terrainart/ashenvale/ashen_stone.dds"),
            tile("roots", "war3.w3mod/terrainart/ashenvale/ashen_dirtroots.dds"),
            tile("flowers", "war3.w3mod/terrainart/ashenvale/ashen_grassflower.dds",
                 grass(col(0.3, 0.46, 0.24), 1.8, 0.13))};
}

/// Ashamane's ground at `p`.
std::string ashamane_tile(P p) {
    const double r = std::hypot(p.x, p.y);
    const double n = noise(p, 13);
    // Comes first because the strip runs out through the forest, whose test by radius would
    // otherwise claim it. Both sides are covered at once by taking x and y without their signs.
    if (std::abs(p.y) < 3.9 && std::abs(p.x) > 19.0 && std::abs(p.x) < 42.0) {
        return n < 0.2 ? "dirt" : "stone";  // the tunnels and rooms
    }
    // A diamond about the middle. On the 2 m grid it holds the 13 corners whose x and y add up to
    // at most 4.
    if (std::abs(p.x) + std::abs(p.y) < 4.2) {
        return "stone";  // the statue's plinth
    }
    // The edge of the forest wavers between 31.5 and 34.5 m. As the same n picks the tile, the
    // first metre and a half shows leaves only; roots need n of at least 0.55 and so begin past
    // 33.15 m.
    if (r > 31.5 + 3.0 * n) {
        return n < 0.55 ? "leaves" : n < 0.8 ? "roots" : "moss";
    }
    if (r > 23.5) {
        return n < 0.5 ? "moss" : "roots";
    }
    // The rows at y = -2, 0 and 2 become path, since the limit is over 2 wherever n is over 0.
    // Within 19 m of the middle this is what joins the two tunnels.
    if (std::abs(p.y) < 2.0 + 0.8 * n) {
        return "dirt";  // the path between the gates
    }
    if (dist(p, {3.5, 10.0}) < 4.0 || dist(p, {-3.5, -10.0}) < 4.0) {
        return "flowers";
    }
    if (r > 20.0 + 1.5 * n) {
        return "lushgrass";
    }
    // Moss thins out toward the lush border: past 20.18 m a value under 0.12 already counts as
    // lush grass in the test above.
    return n < 0.12 ? "moss" : "grass";
}

/// The statue and the two planters on their plinths.
std::vector<std::string> ashamane_obstacles() {
    const Surface plinth{std::string(texture::stone_wall),
                         std::string(texture::stone_cap),
                         {6.0, 0.6},
                         col(0.8, 0.86, 0.8)};
    // The models stand at 1.7 m, the top of their plinths. The two planters hold the same plants
    // with each facing turned by 180 degrees.
    return {look("obstacle", "statue", 1.7, plinth,
                 {{std::string(model::statue), {0.0, 0.0}, 270.0, 1.3, 1.7}}),
            look("obstacle", "north planter", 1.7, plinth,
                 {{std::string(model::flowers), {-1.4, -0.8}, 0.0, 1.0, 1.7},
                  {std::string(model::bush), {0.0, 0.0}, 40.0, 1.1, 1.7},
                  {std::string(model::flowers), {1.4, 0.8}, 90.0, 1.0, 1.7}}),
            look("obstacle", "south planter", 1.7, plinth,
                 {{std::string(model::flowers), {-1.4, -0.8}, 180.0, 1.0, 1.7},
                  {std::string(model::bush), {0.0, 0.0}, 220.0, 1.1, 1.7},
                  {std::string(model::flowers), {1.4, 0.8}, 270.0, 1.0, 1.7}})};
}

/// The glade's mossy ring wall, open at the gates.
std::string ashamane_edge() {
    const Surface mossy_cap{std::string(texture::stone_wall),
                            std::string(texture::stone_cap),
                            {46.552, 1.0},
                            col(0.72, 0.82, 0.7)};
    // There are no rings of models here, only the wall. The opening at 0 covers 352 to 8 degrees,
    // across the point where bearings start again.
    return "Some(Edge(\n        wall: Some(Wall(radius: 23.276, thickness: 1.2, height: 3.2, "
           "surface: " +
           surface(mossy_cap) +
           ")),\n        openings: [Opening(angle_degrees: 0.0, width_degrees: 16.0), "
           "Opening(angle_degrees: 180.0, width_degrees: 16.0)],\n    ))";
}

/// The terraces, the forest's wall, the tunnels and their rooms.
std::vector<std::string> ashamane_walls() {
    const Surface mossy{std::string(texture::stone_wall),
                        std::string(texture::stone_top),
                        {46.552, 1.0},
                        col(0.72, 0.82, 0.7)};
    const Surface terrace{std::string(texture::stone_wall),
                          std::string(texture::stone_top),
                          {30.0, 0.8},
                          col(0.72, 0.82, 0.7)};
    const RingArena room{3.2, 23.4, 33.25, 40.75, 6.0};
    // The last argument lays the tunnels from east to west. The western run begins at (-23.4,
    // -3.9) and goes round the room to (-23.4, 3.9).
    const std::vector<P> west = tunnel_and_room(room, -1.0, false);
    const std::vector<P> east = tunnel_and_room(room, 1.0, false);
    // Each tunnel-and-room line is split into three runs: the two tunnel sides and the room. They
    // share points 1 and 6, so the walls still meet where the pieces join.
    return {wall_run(arc(28.35, 28.0, 152.0, 16), 5.1, 3.0, terrace),
            wall_run(arc(28.35, 208.0, 332.0, 16), 5.1, 3.0, terrace),
            wall_run(arc(31.5, 28.0, 152.0, 16), 1.2, 5.5, mossy),
            wall_run(arc(31.5, 208.0, 332.0, 16), 1.2, 5.5, mossy),
            wall_run({west[0], west[1]}, 1.0, 4.0, mossy),
            wall_run({west[6], west[7]}, 1.0, 4.0, mossy),
            wall_run({east[0], east[1]}, 1.0, 4.0, mossy),
            wall_run({east[6], east[7]}, 1.0, 4.0, mossy),
            wall_run({west[1], west[2], west[3], west[4], west[5], west[6]}, 1.0, 4.0, mossy),
            wall_run({east[1], east[2], east[3], east[4], east[5], east[6]}, 1.0, 4.0, mossy),
            wall_run(arc(33.5, 14.0, 26.0, 3), 0.8, 2.0, mossy),
            wall_run(arc(33.5, 194.0, 206.0, 3), 0.8, 2.0, mossy)};
}

/// The terraces' lanterns, the forest's trees, undergrowth and floor.
std::vector<Prop> ashamane_props() {
    Random r{97};
    std::vector<Prop> props;
    // Lanterns along the terraces.
    for (int i = 0; i < 24; ++i) {
        // Twelve lanterns on each terrace, 10.5 degrees apart: 32 to 147.5, then 212 to 327.5,
        // inside the terraces' 28 to 152 and 208 to 332. Their elevation of 3.0 is the terraces'
        // height.
        const double angle = (i < 12 ? 32.0 : 212.0) + (i % 12) * 10.5;
        props.push_back({std::string(model::lantern), polar(26.3, angle), angle + 180.0, 0.9, 3.0,
                         light(col(0.75, 1.0, 0.7), lumens::lantern, 7.0, 3.0)});
    }
    const auto clear_of_tunnels = [](P p) {
        // Refuses a strip 18 m wide and 90 m long along the axis, more than the rooms need, so
        // that tree crowns do not hang over them.
        return !(std::abs(p.y) < 9.0 && std::abs(p.x) < 45.0);
    };
    // The forest: rings of trees beyond the terraces, thickening outward.
    const std::vector<std::string_view> trees = {model::oak, model::tree, model::pine};
    for (int ring = 0; ring < 6; ++ring) {
        const double radius = 34.5 + ring * 5.0;
        // The six rings ask for 24, 32, 40, 48, 56 and 64 trees, 264 in all, at radii from 34.5 to
        // 59.5 m.
        const int count = 24 + ring * 8;
        for (int i = 0; i < count; ++i) {
            // A tree strays by at most 0.3 of its slot to either side, so neighbours keep at least
            // 0.4 of a slot between them: 6 degrees in the first ring, where a slot is 15.
            const P at =
                polar(radius + r.range(-1.8, 1.8), (360.0 / count) * (i + r.range(-0.3, 0.3)));
            if (!clear_of_tunnels(at)) {
                // A tree in the strip is given up, not tried elsewhere, which leaves a clean lane
                // through the rings. It has used two draws by then, where a planted tree uses
                // five.
                continue;
            }
            props.push_back(
                {std::string(trees[r.pick(trees.size())]), at, r.range(0, 360), r.range(1.0, 1.9)});
        }
    }
    // Undergrowth between the trees and round the glade's edge.
    const std::vector<std::string_view> undergrowth = {model::fern, model::bush, model::flowers,
                                                       model::shrub};
    // 110 is the number of tries, not of plants: those that fall into the strip are not replaced.
    for (int i = 0; i < 110; ++i) {
        const P at = polar(r.range(32.5, 62.0), r.range(0, 360));
        if (!clear_of_tunnels(at)) {
            continue;
        }
        props.push_back({std::string(undergrowth[r.pick(undergrowth.size())]), at, r.range(0, 360),
                         r.range(0.7, 1.3)});
    }
    for (int i = 0; i < 30; ++i) {
        const P at = polar(r.range(19.5, 22.4), r.range(0, 360));
        // Keeps 12 degrees free on both sides of each gate, which is wider than the 8 degrees of
        // the wall's openings.
        if (near_bearing(at, 0.0, 12.0) || near_bearing(at, 180.0, 12.0)) {
            continue;
        }
        props.push_back({std::string(i % 3 == 0 ? model::flowers : model::fern), at,
                         r.range(0, 360), r.range(0.6, 1.0)});
    }
    // Mossy rocks, stumps and fallen logs fill the forest to its count.
    const std::vector<std::string_view> floor = {model::rock_mossy, model::trunk, model::log,
                                                 model::rock_mossy};
    // At most 428 props exist here: 24 lanterns, 264 trees, 110 plants and 30 at the edge. The
    // loop therefore adds at least 76 pieces and always ends at 504, however many were refused
    // before.
    while (props.size() < 504) {
        const P at = polar(r.range(33.0, 64.0), r.range(0, 360));
        if (!clear_of_tunnels(at)) {
            continue;
        }
        props.push_back(
            {std::string(floor[r.pick(floor.size())]), at, r.range(0, 360), r.range(0.7, 1.4)});
    }
    return props;
}

std::string ashamane() {
    Text t(
        "Ashamane's Fall: a glade in an old forest, a cat statue and two planters, a mossy wall "
        "open to the tunnels, the trees pressing close all round under a green-tinted sky.");
    t.list("tiles", ashamane_tiles());
    t.field("extent", num(70.0));
    // The tile function needs nothing but the point, so it is passed directly; the town has to
    // bind its pond first. Extent 70 gives 71 corners a side.
    t.list("grid", grid(70.0, 2.0, ashamane_tile));
    t.field("paint", "[]");
    t.field("variations", num(0.35));
    t.list("obstacles", ashamane_obstacles());
    t.field("edge", ashamane_edge());
    t.list("walls", ashamane_walls());
    t.list("gates", {gate("west gate", model::gate, 0.0), gate("east gate", model::gate, 180.0)});
    t.list("ready_buttons", {lever(0, model::lever, 270.0), lever(1, model::lever, 90.0)});
    t.field("props", placements(ashamane_props(), "    "));
    t.field("lighting",
            lighting(sun(col(0.96, 1.0, 0.86), 7000.0, 250.0, 50.0),
                     ambient(col(0.6, 0.76, 0.66), 1000.0), fog(col(0.52, 0.66, 0.58), 320.0)));
    t.field("grade", grade(0.0, -0.04, -0.06, 1.08, 1.04, 0.02, 0.96));
    t.field("outskirts", outskirts("leaves", 150.0, 10.0, 30.0, 22.0, P{25.0, 30.0}, std::nullopt));
    t.field("sky", sky(texture::sky_felwood, col(0.75, 0.95, 0.8)));
    t.field("team_color", col(0.25, 0.25, 0.28));
    return t.finish();
}

// --- hollow: the town's second layout ---

/// The hollow's tiles, with grass blades on the grassy ones.
std::vector<std::string> hollow_tiles() {
    // The order here is the order of the tiles in the text. The ids are what `hollow_tile`
    // returns, so each id it can return must stand in this list.
    const std::vector<std::pair<std::string, std::string>> tiles = {
        {"grass", "lords_grass"},
        {"darkgrass", "lords_grassdark"},
        {"drygrass", "lords_grassdry"},
        {"lushgrass", "lords_grasslumpy"},
        {"clover", "lords_grassclover"},
        {"redflowers", "lords_flowerred"},
        {"blueflowers", "lords_bluepetals"},
        {"moss", "lords_moss"},
        {"dirt", "lords_dirt"},
        {"darkdirt", "lords_dirtdark"},
        {"mud", "lords_mud"},
        {"path", "lords_road"},
        {"wornpath", "lords_roadworn"},
        {"cobble", "village_cobble"},
        {"mossycobble", "village_cobblemoss"},
        {"flagstones", "lords_stone"},
        {"gravel", "lords_stonegravel"},
        {"sand", "lords_sand"},
        {"rock", "lords_rock"},
        {"mossyrock", "lords_rockmoss"},
        {"rubble", "lords_rockrubble"},
        {"roots", "lords_dirtroots"},
        {"leaves", "lords_leaves"},
        {"autumnleaves", "lords_leavesautumn"},
        {"ash", "lords_ash"},
        {"oldstone", "lords_stoneold"},
        {"brick", "village_brick"},
        {"wellstone", "village_stonewell"}};
    std::vector<std::string> tile_records;
    for (const auto& [id, file] : tiles) {
        // The folder follows from the start of the file name: "village_cobble" lies under village,
        // the others under lordaeronsummer.
        const std::string folder = file.starts_with("village") ? "village" : "lordaeronsummer";
        const std::string texture = "war3.w3mod/terrainart/" + folder + "/" + file + ".dds";
        // Stays empty for tiles without blades. Dark grass and clover are among those here,
        // although the town gives its dark grass blades.
        std::optional<std::string> blades;
        if (id == "grass") {
            blades = grass(col(0.33, 0.5, 0.22), 1.4, 0.15);
        } else if (id == "lushgrass") {
            blades = grass(col(0.26, 0.46, 0.2), 1.8, 0.2);
        } else if (id == "drygrass") {
            blades = grass(col(0.56, 0.54, 0.3), 1.2, 0.12);
        } else if (id == "redflowers" || id == "blueflowers") {
            blades = grass(col(0.34, 0.5, 0.24), 1.5, 0.12);
        }
        tile_records.push_back(tile(id, texture, blades));
    }
    return tile_records;
}

/// The hollow's ground at `p`.
std::string hollow_tile(P p) {
    const double r = std::hypot(p.x, p.y);
    const double n = noise(p, 17);
    const double a = std::atan2(p.y, p.x) / degrees;
    // The centre is settled by rings of 3, 7 and 8 m before the paths are tested, so the paths
    // begin at the flagstones although their lines start at the origin.
    if (r < 3.0) {
        return "wellstone";
    }
    if (r < 7.0) {
        return n < 0.25 ? "mossycobble" : "cobble";
    }
    if (r < 8.0) {
        return "flagstones";
    }
    // Eight worn paths out to the gaps between the walls, and a ring road.
    for (int k = 0; k < 8; ++k) {
        // The paths lead out at 22.5, 67.5 and so on, 3.6 m wide, and end at 48 m; past 34 m they
        // turn to the worn tile.
        if (segment_distance(p, {0, 0}, polar(48.0, 22.5 + 45.0 * k)) < 1.8) {
            return r > 34.0 ? "wornpath" : (n < 0.2 ? "dirt" : "path");
        }
    }
    // A ring road 3.2 m wide at 30 m. Where it crosses a path the path wins, as it was tested
    // first.
    if (std::abs(r - 30.0) < 1.6) {
        return n < 0.3 ? "gravel" : "path";
    }
    if (std::abs(r - 38.0) < 2.0 && std::fmod(a + 382.5, 45.0) < 20.0) {
        return n < 0.5 ? "rubble" : "oldstone";  // under the broken walls
    }
    for (int k = 0; k < 8; ++k) {
        // The middle of each circle is already path or ring road, so brick and rock show only in
        // its corners, beyond 1.8 m from the path's line and 1.6 m from the road's.
        if (dist(p, polar(30.0, 22.5 + 45.0 * k)) < 2.8) {
            return n < 0.5 ? "brick" : "mossyrock";  // round the columns
        }
    }
    // The border lies between 62 and 68 m, and n picks the tile as well, so rock is seen first: at
    // 63 m only values under 0.17 pass. Ash needs 0.8 and so begins past 66.8 m.
    if (r > 62.0 + 6.0 * n) {
        return n < 0.35 ? "rock" : n < 0.6 ? "mossyrock" : n < 0.8 ? "drygrass" : "ash";
    }
    if (r > 50.0) {
        return n < 0.3 ? "leaves" : n < 0.45 ? "autumnleaves" : n < 0.6 ? "roots" : "lushgrass";
    }
    if (dist(p, {-20.0, -20.0}) < 3.0 || dist(p, {20.0, -20.0}) < 3.0) {
        return "dirt";  // the training yard and the camp
    }
    if (dist(p, {0.0, -20.0}) < 6.0) {
        return n < 0.4 ? "darkdirt" : "dirt";
    }
    if (dist(p, {16.0, 14.0}) < 4.0) {
        return "redflowers";
    }
    if (dist(p, {-16.0, 14.0}) < 4.0) {
        return "blueflowers";
    }
    if (dist(p, {-12.0, 40.0}) < 5.0) {
        return n < 0.5 ? "mud" : "sand";
    }
    if (dist(p, {40.0, 12.0}) < 5.0) {
        return "clover";
    }
    if (r > 40.0) {
        return n < 0.3 ? "darkgrass" : "lushgrass";
    }
    // The shares are steps on one scale: 10 percent clover, 10 dark grass, 5 moss and the rest
    // grass.
    return n < 0.1 ? "clover" : n < 0.2 ? "darkgrass" : n < 0.25 ? "moss" : "grass";
}

/// The hollow's columns, broken walls and well.
std::vector<std::string> hollow_obstacles(Random& r) {
    std::vector<std::string> obstacles;
    for (int k = 1; k <= 8; ++k) {
        // No height is passed, which leaves the field out, unlike the town's trees that write 0.
        // The numbers start at 1 to match the item names, and the third and sixth columns are
        // broken.
        obstacles.push_back(look("obstacle", fmt::format("column {}", k), std::nullopt,
                                 std::nullopt,
                                 {{std::string(k % 3 == 0 ? model::broken_column : model::column),
                                   {0.0, 0.0},
                                   r.range(0, 360),
                                   1.4}}));
    }
    for (int k = 1; k <= 8; ++k) {
        const double rotation = 45.0 * (k - 1);
        // A unit vector at right angles to the wall's bearing, so the pieces are laid across it.
        // For the first wall, at bearing 0, it is (0, 1), and the pieces sit at y = -4.6, 0 and
        // 4.6.
        const P along{-std::sin(rotation * degrees), std::cos(rotation * degrees)};
        std::vector<Prop> pieces;
        for (const double d : {-4.6, 0.0, 4.6}) {
            pieces.push_back({std::string(model::ruined_wall),
                              {along.x * d, along.y * d},
                              rotation + 90.0,
                              d == 0.0 ? 1.3 : 1.1});
        }
        obstacles.push_back(
            look("obstacle", fmt::format("wall {}", k), std::nullopt, std::nullopt, pieces));
    }
    obstacles.push_back(look("obstacle", "well", std::nullopt, std::nullopt,
                             {{std::string(model::stone_well), {0.0, 0.0}, 0.0, 1.25}}));
    return obstacles;
}

/// The hollow's crates, barrels and sacks in the yard, the camp and the gardens.
void add_hollow_goods(std::vector<Prop>& props, Random& r) {
    const std::vector<std::string_view> goods = {model::crate, model::barrel, model::sack};
    // Four heaps of six pieces, five draws each. The first two lie on the patches of dirt that
    // `hollow_tile` puts at the same places.
    for (const P c : {P{-20.0, -20.0}, P{20.0, -20.0}, P{14.0, 24.0}, P{-24.0, 12.0}}) {
        for (int i = 0; i < 6; ++i) {
            props.push_back({std::string(goods[r.pick(goods.size())]),
                             {c.x + r.range(-1.6, 1.6), c.y + r.range(-1.6, 1.6)},
                             r.range(0, 360),
                             r.range(0.8, 1.05)});
        }
    }
}

/// Trees round the hollow's rim, clear of the paths' ends, and plants in the grass.
void add_hollow_greenery(std::vector<Prop>& props, Random& r) {
    const auto tile_at = [](P p) { return hollow_tile(p); };
    int trees = 0;
    for (int i = 0; trees < 40 && i < 400; ++i) {
        const double angle = r.range(0, 360);
        const P at = polar(r.range(43.0, 49.0), angle);
        // True within 10 degrees of a path's bearing. An angle of 30 gives 377.5, a rest of 17.5,
        // and is refused, being 7.5 degrees from 22.5; an angle of 45 gives 32.5 and is kept. The
        // added 360 keeps the sum positive.
        if (std::fmod(angle + 360.0 - 22.5 + 10.0, 45.0) < 20.0) {
            continue;  // keep the paths' ends open
        }
        props.push_back({std::string(trees % 2 == 0 ? model::oak : model::tree), at,
                         r.range(0, 360), r.range(1.0, 1.6)});
        ++trees;
    }
    int plants = 0;
    // Stops after 400 tries even if fewer than 30 plants were placed.
    for (int i = 0; plants < 30 && i < 400; ++i) {
        const P at = polar(r.range(10.0, 42.0), r.range(0, 360));
        const std::string ground = tile_at(at);
        // Matches parts of the id, so "grass" also finds dark, dry and lush grass, and "flowers"
        // both colours. A new tile with either word in its id would take plants too.
        if (ground.find("grass") == std::string::npos &&
            ground.find("flowers") == std::string::npos) {
            continue;
        }
        props.push_back({std::string(ground.find("flowers") != std::string::npos ? model::flowers
                                                                                 : model::bush),
                         at, r.range(0, 360), r.range(0.7, 1.2)});
        ++plants;
    }
}

/// Everything placed in the hollow, in the order the text lists it: the townsfolk, lamps along
/// the paths, banners round the well, goods, greenery and rocks up to the hollow's count.
std::vector<Prop> hollow_props(Random& r) {
    // The places are this layout's own; the records come from the same helper as the town's. The
    // second NPC's patrol moves along with its place, to (10.0, -5.5) and (10.0, -8.5).
    std::vector<Prop> props = town_npcs({{-4.5, 5.0},
                                         {6.0, -5.5},
                                         {-5.0, -7.0},
                                         {-4.0, -17.0},
                                         {10.0, 4.0},
                                         {5.0, 7.5},
                                         {-8.5, 8.5}},
                                        {300.0, 135.0, 45.0, 80.0, 200.0, 240.0, 315.0});
    for (int k = 0; k < 8; ++k) {
        const double angle = 22.5 + 45.0 * k;
        for (const double side : {-2.6, 2.6}) {
            const P at = polar(20.0, angle);
            // Sideways from the path by 2.6 m, on both sides, so the lamps stand clear of its 1.8
            // m half width. Two lamps on each of eight paths make 16.
            const P n{-std::sin(angle * degrees) * side, std::cos(angle * degrees) * side};
            props.push_back({std::string(model::lamp),
                             {at.x + n.x, at.y + n.y},
                             angle + 180.0,
                             1.0,
                             0.0,
                             lamp_light});
        }
    }
    for (int k = 0; k < 8; ++k) {
        // Banners stand at multiples of 45 degrees, halfway between the paths, in turns of blue
        // and red.
        props.push_back({std::string(k % 2 == 0 ? model::banner_blue : model::banner_red),
                         polar(8.6, 45.0 * k), 45.0 * k + 180.0, 1.0});
    }
    add_hollow_goods(props, r);
    add_hollow_greenery(props, r);
    // 125 props stand here if all trees and plants found a place: 7 people, 16 lamps, 8 banners,
    // 24 goods, 40 trees and 30 plants. That leaves 29 rocks to reach 154.
    while (props.size() < 154) {
        const P at = polar(r.range(40.0, 49.0), r.range(0, 360));
        props.push_back({std::string(props.size() % 2 == 0 ? model::rock_mossy : model::boulder),
                         at, r.range(0, 360), r.range(0.7, 1.6)});
    }
    return props;
}

std::string hollow() {
    Text t(
        "The Hollow: the town's second layout, an open hollow ringed by broken walls and old "
        "columns round a well, wild gardens and worn paths, hills rising all round.");
    t.list("tiles", hollow_tiles());
    t.field("extent", num(104.0));
    const auto tile_at = [](P p) { return hollow_tile(p); };
    t.list("grid", grid(104.0, 2.0, tile_at));
    t.field("paint", "[]");
    t.field("variations", num(0.3));
    // The obstacles take the first eight draws, one for each column, and the props go on from
    // there. Changing the number of columns would move the goods, trees and rocks.
    Random r{113};
    t.list("obstacles", hollow_obstacles(r));

    const std::vector<Prop> props = hollow_props(r);
    t.field("props", placements(props, "    "));
    t.field("lighting",
            lighting(sun(col(1.0, 0.86, 0.7), 6500.0, 200.0, 32.0),
                     ambient(col(0.66, 0.72, 0.88), 1000.0), fog(col(0.8, 0.8, 0.86), 700.0)));
    // The crater's floor ends at 51 m, beyond the paths, which stop at 48, and the trees, which
    // stand no further out than 49.
    t.field("outskirts", outskirts("mossyrock", 150.0, 0.0, 10.0, 30.0, std::nullopt,
                                   "Crater(floor: 51.0, rim: 86.0, height: 30.0, walls: Hills)"));
    t.field("sky", sky(texture::sky_summer, col(1.0, 0.94, 0.88)));
    t.field("team_color", col(0.25, 0.25, 0.28));
    return t.finish();
}

}  // namespace

std::optional<std::string> generate_scenery_text(std::string_view name) {
    using Writer = std::string (*)();
    // Adding an arena means a writer above and an entry here. The functions take no arguments, so
    // plain function pointers do.
    constexpr std::pair<std::string_view, Writer> writers[] = {
        {"nagrand", nagrand},   {"ruins", ruins},           {"town", town},
        {"proving", proving},   {"bladesedge", bladesedge}, {"dalaran", dalaran},
        {"ashamane", ashamane}, {"hollow", hollow},
    };
    // Compares the whole name, case included, and runs only the writer that matches.
    for (const auto& [arena, write] : writers) {
        if (arena == name) {
            return write();
        }
    }
    // An unknown name gives nothing, not an empty text, so a caller can tell the two apart.
    return std::nullopt;
}

}  // namespace vornhall::content::scenery
