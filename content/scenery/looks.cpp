/*
 * Reads the obstacle and floor looks from text, and finds the point their models are offset from.
 * Both readers pass a constant field table to the shared record reader and return its status. The
 * anchor is separate from reading and works on the shape alone.
 */
#include "content/scenery/looks.hpp"

#include "engine/ron/record.hpp"

namespace vornhall::content::scenery {

namespace {

constexpr ron::Field<ObstacleLook> obstacle_look_fields[] = {
    ron::required<&ObstacleLook::obstacle>("obstacle"),
    ron::with_default<&ObstacleLook::height>("height"),
    ron::with_default<&ObstacleLook::surface>("surface"),
    ron::with_default<&ObstacleLook::models>("models"),
};
constexpr ron::RecordDesc<ObstacleLook> obstacle_look_desc{"ObstacleLook", obstacle_look_fields};

constexpr ron::Field<FloorLook> floor_look_fields[] = {
    ron::required<&FloorLook::floor>("floor"),
    ron::with_default<&FloorLook::surface>("surface"),
    ron::with_default<&FloorLook::models>("models"),
};
constexpr ron::RecordDesc<FloorLook> floor_look_desc{"FloorLook", floor_look_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, ObstacleLook& out) {
    return ron::read_record(reader, obstacle_look_desc, out);
}

ron::Status read_value(ron::Reader& reader, FloorLook& out) {
    return ron::read_record(reader, floor_look_desc, out);
}

Vec2 shape_anchor(const ConvexShape& shape) noexcept {
    if (const auto* circle = std::get_if<convex::Circle>(&shape)) {
        return circle->center;
    }
    const auto& points = std::get<convex::Polygon>(shape).points;
    // Without this exit the mean below would divide 0 by 0 and give NaN coordinates.
    if (points.empty()) {
        return Vec2{};
    }
    // Points weigh equally, whatever the edge lengths: (0, 0), (4, 0), (4, 2) and (0, 2) sum to
    // (8, 4) and give (2, 1).
    Vec2 sum;
    for (const Vec2 p : points) {
        sum = sum + p;
    }
    const auto count = static_cast<float>(points.size());
    return Vec2{sum.x / count, sum.y / count};
}

}  // namespace vornhall::content::scenery
