/*
 * Compares what the session converts out of a content pack with the pack itself: class numbers,
 * aura modifiers, arenas and collision maps. The tests share one built-in pack that is assembled
 * on first use. The map test sends the same points through the content geometry and the simulation
 * geometry, so a difference in conversion shows up as a difference in floor height, clearance or
 * containment.
 */
#include "session/content.hpp"

#include <memory>
#include <variant>

#include <gtest/gtest.h>

#include "content/pack/build.hpp"
#include "content/pack/lookups.hpp"
#include "content/zizor/shape.hpp"
#include "sim/geometry.hpp"

namespace vornhall::session {
namespace {

const content::Pack& builtin_pack() {
    // The static is filled by the first call and shared by later ones, so tests treat the pack as
    // read-only. If assembly fails, the expectation records it and an empty pack comes back, so
    // callers still get a valid reference.
    static const content::Pack pack = [] {
        std::expected<content::Pack, content::ContentError> made =
            content::assemble_builtin_content();
        EXPECT_TRUE(made.has_value());
        return made ? std::move(*made) : content::Pack{};
    }();
    return pack;
}

sim::Vec2 to_sim(content::Vec2 p) { return {p.x, p.y}; }

/// A point well inside a checked shape: a circle's centre, a polygon's vertex average.
content::Vec2 inner_point(const content::ConvexShape& shape) {
    if (const auto* circle = std::get_if<content::convex::Circle>(&shape)) {
        return circle->center;
    }
    // The vertex average of a convex polygon lies inside it, so no containment test is needed. The
    // polygon must have at least one point, because the sum is divided by the count.
    content::Vec2 sum;
    const auto& points = std::get<content::convex::Polygon>(shape).points;
    for (const content::Vec2 p : points) {
        sum.x += p.x;
        sum.y += p.y;
    }
    return {sum.x / static_cast<float>(points.size()), sum.y / static_cast<float>(points.size())};
}

TEST(SessionContent, CarriesTheBuiltInPacksHashArenasAndBodies) {
    const content::Pack& pack = builtin_pack();
    const SessionContent made = session_content_of(pack);
    EXPECT_EQ(made.content_hash, pack.content_hash);
    // The number is written out, so adding or removing a built-in arena means changing it here
    // too.
    ASSERT_EQ(made.arenas.size(), 8u);
    ASSERT_EQ(made.classes.size(), pack.classes.size());
    // Classes are matched by index, which requires the conversion to keep the pack's order.
    for (std::size_t i = 0; i < pack.classes.size(); ++i) {
        EXPECT_EQ(made.classes[i].radius, pack.classes[i].radius) << pack.classes[i].id;
        EXPECT_EQ(made.classes[i].move_speed, pack.classes[i].move_speed) << pack.classes[i].id;
    }
    EXPECT_EQ(made.auras.auras.size(), pack.auras.size());
}

TEST(SessionContent, ArenasStandOnTheSameFloorsAndGatesAsTheMaps) {
    const content::Pack& pack = builtin_pack();
    for (const content::ZizorGeometry& geometry : pack.maps) {
        SCOPED_TRACE(geometry.name);
        const sim::ZizorMap map = zizor_map_of(geometry);
        // The sizes are asserted rather than expected because the loops below use one index for
        // both sides.
        ASSERT_EQ(map.rooms.size(), geometry.rooms.size());
        ASSERT_EQ(map.obstacles.size(), geometry.obstacles.size());
        ASSERT_EQ(map.gates.size(), geometry.gates.size());
        ASSERT_EQ(map.floors.size(), geometry.floors.size());
        const sim::ZizorShapes shapes = sim::build_zizor_shapes(map);
        for (std::size_t i = 0; i < geometry.floors.size(); ++i) {
            const content::CheckedFloor& floor = geometry.floors[i];
            const content::Vec2 p = inner_point(floor.shape);
            EXPECT_FLOAT_EQ(sim::floor_height_at(shapes.floors[i], to_sim(p)),
                            content::floor_height_at(floor, p))
                << floor.name;
            // A content floor with an underside has to become the slab alternative, and one
            // without must become something else.
            EXPECT_EQ(std::holds_alternative<sim::SlabUnderside>(map.floors[i].underside),
                      floor.underside.has_value())
                << floor.name;
            EXPECT_EQ(map.floors[i].flush.has_value(), floor.flush.has_value()) << floor.name;
            if (floor.flush) {
                EXPECT_TRUE(map.floors[i].flush->carries_units);
            }
        }
        for (std::size_t i = 0; i < geometry.gates.size(); ++i) {
            const sim::Vec2 p = to_sim(inner_point(geometry.gates[i].shape));
            // The last argument says whether the gates are open. With false the middle of each
            // gate is blocked.
            EXPECT_FALSE(sim::position_is_clear(shapes, p, 0.1f, 0.0f, 0.0f, false))
                << geometry.gates[i].name;
            // The gate itself counts and covers the point, so the blocked result above cannot come
            // from a neighbouring obstacle alone.
            EXPECT_TRUE(sim::obstacle_counts(shapes.gates[i], 0.0f));
            EXPECT_TRUE(sim::shape_contains(shapes.gates[i].shape, p));
        }
        // Once the gates are open a gate's ground is as clear as if the map had no gates.
        sim::ZizorMap gateless = map;
        gateless.gates.clear();
        const sim::ZizorShapes without_gates = sim::build_zizor_shapes(gateless);
        for (const content::CheckedObstacle& gate : geometry.gates) {
            const sim::Vec2 p = to_sim(inner_point(gate.shape));
            // The two results are compared with each other, not with true, because another
            // obstacle may still cover the gate's ground.
            EXPECT_EQ(sim::position_is_clear(shapes, p, 0.1f, 0.0f, 0.0f, true),
                      sim::position_is_clear(without_gates, p, 0.1f, 0.0f, 0.0f, true))
                << gate.name;
        }
    }
}

TEST(SessionContent, KeepsTheModifiersTheMovementReads) {
    const content::Pack& pack = builtin_pack();
    const AuraModifierTable table = aura_modifiers_of(pack);
    const std::optional<content::AuraId> stun =
        content::find_aura_by_name(pack, "hunter.intimidation");
    ASSERT_TRUE(stun.has_value());
    const ControlKind kinds[] = {ControlKind::Stun};
    EXPECT_TRUE(aura_has_control(table, *stun, kinds));

    const std::optional<content::AuraId> chilled = content::find_aura_by_name(pack, "mage.chilled");
    ASSERT_TRUE(chilled.has_value());
    // The size is asserted first because the next line reads element 0.
    ASSERT_EQ(aura_modifiers(table, *chilled).size(), 1u);
    const auto* slow = std::get_if<modifier::Slow>(&aura_modifiers(table, *chilled)[0]);
    ASSERT_NE(slow, nullptr);
    EXPECT_FLOAT_EQ(slow->value, 0.3f);

    // Kinds the session does not read keep their place as `Other`.
    const std::optional<content::AuraId> polymorph =
        content::find_aura_by_name(pack, "mage.polymorph");
    ASSERT_TRUE(polymorph.has_value());
    for (const Modifier& m : aura_modifiers(table, *polymorph)) {
        // The alternative is tested before the get, which would throw on a modifier of another
        // kind.
        EXPECT_FALSE(std::holds_alternative<modifier::Control>(m) &&
                     std::get<modifier::Control>(m).kind == ControlKind::Stun);
    }
    // Equal counts show that unread kinds are replaced in place and not dropped.
    EXPECT_EQ(aura_modifiers(table, *polymorph).size(), pack.auras[*polymorph].modifiers.size());
}

}  // namespace
}  // namespace vornhall::session
