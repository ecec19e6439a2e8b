/*
 * Reads an arena's edge from its text and works out the bearings that place ring slots and cut
 * gaps. Each record type has a table tying field names to members and one description built on it,
 * which its `read_value` uses; `visit_edge` shares the `Edge` description for callers that have
 * already read the name. Nothing here checks ranges. Slot bearings from `ring_slot_angle` go as
 * they are to `inside_openings`, which needs no wrapping beforehand.
 */
#include "content/scenery/edge.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ron/record.hpp"

namespace vornhall::content::scenery {

namespace {

constexpr ron::Field<Wall> wall_fields[] = {
    ron::required<&Wall::radius>("radius"),
    ron::required<&Wall::thickness>("thickness"),
    ron::required<&Wall::height>("height"),
    ron::required<&Wall::surface>("surface"),
};
constexpr ron::RecordDesc<Wall> wall_desc{"Wall", wall_fields};

constexpr ron::Field<Ring> ring_fields[] = {
    ron::required<&Ring::models>("models"),
    ron::required<&Ring::radius>("radius"),
    ron::required<&Ring::count>("count"),
    ron::with_default<&Ring::scale>("scale"),
    ron::with_default<&Ring::elevation>("elevation"),
    ron::with_default<&Ring::facing_offset_degrees>("facing_offset_degrees"),
    ron::with_default<&Ring::angle_offset_degrees>("angle_offset_degrees"),
    ron::with_default<&Ring::light>("light"),
};
constexpr ron::RecordDesc<Ring> ring_desc{"Ring", ring_fields};

constexpr ron::Field<Opening> opening_fields[] = {
    ron::required<&Opening::angle_degrees>("angle_degrees"),
    ron::required<&Opening::width_degrees>("width_degrees"),
};
constexpr ron::RecordDesc<Opening> opening_desc{"Opening", opening_fields};

constexpr ron::Field<Edge> edge_fields[] = {
    ron::with_default<&Edge::wall>("wall"),
    ron::with_default<&Edge::rings>("rings"),
    ron::with_default<&Edge::openings>("openings"),
};
constexpr ron::RecordDesc<Edge> edge_desc{"Edge", edge_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, Wall& out) {
    return ron::read_record(reader, wall_desc, out);
}

ron::Status read_value(ron::Reader& reader, Ring& out) {
    return ron::read_record(reader, ring_desc, out);
}

ron::Status read_value(ron::Reader& reader, Opening& out) {
    return ron::read_record(reader, opening_desc, out);
}

ron::Status read_value(ron::Reader& reader, Edge& out) {
    return ron::read_record(reader, edge_desc, out);
}

ron::Result<Edge> visit_edge(ron::Reader& reader) {
    Edge edge;
    if (ron::Status s = ron::read_fields(reader, edge_desc, edge); !s) {
        return std::unexpected(s.error());
    }
    return edge;
}

ron::Result<Edge> read_edge(ron::Reader& reader) { return ron::read<Edge>(reader); }

bool inside_opening(float angle_degrees, const Opening& opening) noexcept {
    // `fmod` keeps the sign of its first operand, so a negative rest is lifted into the range from
    // 0 to 360. Bearing 355 against an opening at 0 gives d = 355 and m = 5, inside a width of 16.
    float d = std::fmod(angle_degrees - opening.angle_degrees, 360.0f);
    if (d < 0.0f) {
        d += 360.0f;
    }
    // NOTE: std::min keeps its first argument when the comparison is NaN.
    const float m = std::min(d, 360.0f - d);
    // A NaN on either side makes the comparison false, so the bearing counts as outside.
    return opening.width_degrees * 0.5f > m;
}

bool inside_openings(float angle_degrees, std::span<const Opening> openings) noexcept {
    return std::ranges::any_of(openings, [angle_degrees](const Opening& opening) {
        return inside_opening(angle_degrees, opening);
    });
}

float ring_slot_angle(const Ring& ring, std::uint32_t slot) noexcept {
    // Slot 3 of 16 with offset 11.25 gives 1080 / 16 + 11.25 = 78.75. The count must not be 0, and
    // the result may pass 360.
    return static_cast<float>(slot) * 360.0f / static_cast<float>(ring.count) +
           ring.angle_offset_degrees;
}

}  // namespace vornhall::content::scenery
