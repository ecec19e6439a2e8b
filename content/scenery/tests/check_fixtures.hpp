#pragma once
// Small fixtures of the scenery check tests: a scenery with only its required ground, a
// hand-made arena map, and the text of a check's outcome.

#include <cmath>
#include <expected>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "content/error.hpp"
#include "content/scenery/scenery.hpp"
#include "content/zizor/geometry.hpp"

namespace vornhall::content::scenery::testing {

/// "ok", or the displayed error ("invalid {what}: {needs}").
template <typename T>
[[nodiscard]] std::string outcome(const std::expected<T, ContentError>& result) {
    return result ? std::string("ok") : fmt_content_error(result.error());
}

/// One case of a table: a change to a base scenery and the outcome it should give.
struct SceneryCase {
    std::string name;
    std::function<void(Scenery&)> change;
    std::string expected;
};

/// Runs `check` on a copy of `base` changed by each case and compares its outcome.
inline void expect_outcomes(const Scenery& base, const std::function<std::string(Scenery)>& check,
                            std::initializer_list<SceneryCase> cases) {
    for (const SceneryCase& c : cases) {
        Scenery scenery = base;
        c.change(scenery);
        EXPECT_EQ(check(std::move(scenery)), c.expected) << c.name;
    }
}

/// Whether two point lists agree within `tolerance` metres a coordinate; the failure names
/// the first point that differs.
[[nodiscard]] inline ::testing::AssertionResult points_near(std::span<const Vec2> got,
                                                            std::span<const Vec2> want,
                                                            float tolerance = 1e-5f) {
    if (got.size() != want.size()) {
        return ::testing::AssertionFailure() << got.size() << " points, not " << want.size();
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (!(std::fabs(got[i].x - want[i].x) <= tolerance) ||
            !(std::fabs(got[i].y - want[i].y) <= tolerance)) {
            return ::testing::AssertionFailure()
                   << fmt::format("point {} is ({}, {}), not ({}, {})", i, got[i].x, got[i].y,
                                  want[i].x, want[i].y);
        }
    }
    return ::testing::AssertionSuccess();
}

/// Tiles dirt, rock and grass (in that order), extent 8 with 2 m cells (9 corners a side),
/// painted by one Fill of dirt; everything else left at its default.
[[nodiscard]] inline Scenery small_scenery() {
    Scenery scenery;
    scenery.tiles = {Tile{"dirt", "dirt.dds", std::nullopt}, Tile{"rock", "rock.dds", std::nullopt},
                     Tile{"grass", "grass.dds", std::nullopt}};
    scenery.extent = 8.0f;
    scenery.paint = {paint::Fill{"dirt"}};
    return scenery;
}

/// A square polygon from `min` to `max`, counter-clockwise.
[[nodiscard]] inline ConvexShape square(Vec2 min, Vec2 max) {
    return convex::Polygon{{min, {max.x, min.y}, max, {min.x, max.y}}};
}

/// An arena map of radius 30 with:
///   obstacles  "pillar" (0, 0)–(2, 2), "column" a circle at (-10, 5), radius 1
///   floors     "ramp" (10, -2)–(24, 2) rising from 1 m at x = 10 to 3 m at x = 20,
///              "bridge" a 4 m slab over (-4, -20)–(4, -16)
///   rooms      "tunnel" (-2, 30)–(2, 36), "vault" a circle at (0, -40), radius 5
///   gates      "south gate" (-2, -30)–(2, -29)
///   ready buttons (15, 0), (22, 0), (0, -18)
[[nodiscard]] inline ZizorGeometry small_map() {
    ZizorGeometry map;
    map.name = "small";
    map.area = make_circle({}, 30.0f);
    map.obstacles = {
        CheckedObstacle{"pillar", square({0, 0}, {2, 2}), std::nullopt, 0.0f, true},
        CheckedObstacle{"column", make_circle({-10, 5}, 1.0f), std::nullopt, 0.0f, true},
    };
    map.floors = {
        CheckedFloor{"ramp", square({10, -2}, {24, 2}), std::nullopt,
                     height::Ramp{{10, 0}, {20, 0}, 1.0f, 3.0f}, std::nullopt},
        CheckedFloor{"bridge", square({-4, -20}, {4, -16}), 0.5f, height::Flat{4.0f}, std::nullopt},
    };
    map.rooms = {
        CheckedRoom{"tunnel", square({-2, 30}, {2, 36}), std::nullopt},
        CheckedRoom{"vault", make_circle({0, -40}, 5.0f), std::nullopt},
    };
    map.gates = {
        CheckedObstacle{"south gate", square({-2, -30}, {2, -29}), std::nullopt, 0.0f, true}};
    map.spawns = {{{0, -10}}, {{0, 10}}};
    map.ready_buttons = {{15, 0}, {22, 0}, {0, -18}};
    return map;
}

}  // namespace vornhall::content::scenery::testing
