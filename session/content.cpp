/*
 * Copies a checked content pack into the plain values that the simulation and the session work
 * with. The small overloads in the unnamed namespace each convert one piece of geometry or one
 * modifier; the public functions loop over the pack's lists and call them, and
 * `session_content_of` joins the results. Lists are filled in the order they are read, so an index
 * into the pack stays valid for the converted list. Nothing is validated here and no state is kept
 * between calls.
 */
#include "session/content.hpp"

#include <type_traits>
#include <utility>
#include <variant>

namespace vornhall::session {

namespace {

sim::Vec2 to_sim(content::Vec2 p) { return sim::Vec2{p.x, p.y}; }

// Whatever is not a circle is taken to be a polygon; `std::get` would throw
// `std::bad_variant_access` on a third kind. The points keep their order.
sim::Shape to_sim(const content::ConvexShape& shape) {
    if (const auto* circle = std::get_if<content::convex::Circle>(&shape)) {
        return sim::CircleShape{to_sim(circle->center), circle->radius};
    }
    sim::PolygonShape polygon;
    for (const content::Vec2 point : std::get<content::convex::Polygon>(shape).points) {
        polygon.points.push_back(to_sim(point));
    }
    return polygon;
}

sim::Obstacle to_sim(const content::CheckedObstacle& obstacle) {
    // The fields are filled by position, so `bottom` and `top` have to stay in the order
    // `sim::Obstacle` declares them.
    return sim::Obstacle{to_sim(obstacle.shape), obstacle.blocks_sight, obstacle.bottom,
                         obstacle.top};
}

sim::FloorHeight to_sim(const content::Height& height) {
    if (const auto* flat = std::get_if<content::height::Flat>(&height)) {
        return sim::FlatHeight{flat->height};
    }
    // As with shapes, a height that is neither flat nor a ramp would throw here.
    const auto& ramp = std::get<content::height::Ramp>(height);
    return sim::RampHeight{to_sim(ramp.from), to_sim(ramp.to), ramp.low, ramp.high};
}

sim::Floor to_sim(const content::CheckedFloor& floor) {
    sim::Floor out;
    out.shape = to_sim(floor.shape);
    out.height = to_sim(floor.height);
    if (floor.underside) {
        out.underside = sim::SlabUnderside{*floor.underside};
    }
    if (floor.flush) {
        // NOTE: a checked floor's flush is the velocity at which it carries units.
        out.flush = sim::Flush{to_sim(*floor.flush), true};
    }
    return out;
}

Modifier to_session(const content::Modifier& modifier) {
    return std::visit(
        [](const auto& m) -> Modifier {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, content::checked_modifier::Control>) {
                // The cast carries the number over unchecked, so the content's control kinds and
                // `ControlKind` have to use the same values.
                return modifier::Control{static_cast<ControlKind>(m.value)};
            } else if constexpr (std::is_same_v<M, content::checked_modifier::Slow>) {
                return modifier::Slow{m.value};
            } else if constexpr (std::is_same_v<M, content::checked_modifier::FadingSlow>) {
                return modifier::FadingSlow{m.value};
            } else if constexpr (std::is_same_v<M, content::checked_modifier::Speed>) {
                return modifier::Speed{m.value};
            } else if constexpr (std::is_same_v<M, content::checked_modifier::ImmuneSlow>) {
                return modifier::ImmuneSlow{};
            } else if constexpr (std::is_same_v<M, content::checked_modifier::SpeedPerDose>) {
                return modifier::SpeedPerDose{m.value};
            } else if constexpr (std::is_same_v<M, content::checked_modifier::GlobalHaste>) {
                return modifier::GlobalHaste{m.value};
            } else if constexpr (std::is_same_v<M, content::checked_modifier::AttackSpeedPerDose>) {
                return modifier::AttackSpeedPerDose{m.value};
            } else if constexpr (std::is_same_v<M, content::checked_modifier::AttackSpeed>) {
                return modifier::AttackSpeed{m.value};
            } else {
                // A kind newly added to the content compiles without an error and lands here until
                // it gets its own branch. It still takes a place in the aura's list.
                return modifier::Other{};
            }
        },
        modifier);
}

}  // namespace

sim::ZizorMap zizor_map_of(const content::ZizorGeometry& geometry) {
    sim::ZizorMap map;
    map.area = to_sim(geometry.area);
    for (const content::CheckedRoom& room : geometry.rooms) {
        // A room without an exit is kept, with its exit left unset.
        std::optional<sim::Vec2> exit;
        if (room.exit) {
            exit = to_sim(*room.exit);
        }
        map.rooms.push_back(sim::Room{to_sim(room.shape), exit});
    }
    for (const content::CheckedObstacle& obstacle : geometry.obstacles) {
        map.obstacles.push_back(to_sim(obstacle));
    }
    // Gates convert just like obstacles but stay in a list of their own, so the two can still be
    // told apart.
    for (const content::CheckedObstacle& gate : geometry.gates) {
        map.gates.push_back(to_sim(gate));
    }
    for (const content::CheckedFloor& floor : geometry.floors) {
        map.floors.push_back(to_sim(floor));
    }
    return map;
}

AuraModifierTable aura_modifiers_of(const content::Pack& pack) {
    AuraModifierTable table;
    table.auras.reserve(pack.auras.size());
    for (const content::AuraEntry& aura : pack.auras) {
        // Every aura gets an entry, even one without modifiers, because the table is looked up by
        // position: skipping an empty aura 3 would make aura 4 answer for it. The reference is
        // used only until the next `emplace_back`.
        std::vector<Modifier>& modifiers = table.auras.emplace_back();
        modifiers.reserve(aura.modifiers.size());
        for (const content::Modifier& modifier : aura.modifiers) {
            modifiers.push_back(to_session(modifier));
        }
    }
    return table;
}

SessionContent session_content_of(const content::Pack& pack) {
    SessionContent content;
    content.content_hash = pack.content_hash;
    for (const content::ZizorGeometry& geometry : pack.maps) {
        content.arenas.push_back(zizor_map_of(geometry));
    }
    content.auras = aura_modifiers_of(pack);
    for (const content::ClassEntry& entry : pack.classes) {
        // Radius comes first and speed second; the two are matched by position alone.
        content.classes.push_back(ClassMovement{entry.radius, entry.move_speed});
    }
    return content;
}

}  // namespace vornhall::session
