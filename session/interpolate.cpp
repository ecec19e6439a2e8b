/*
 * Stores unit positions per snapshot and samples them at a fractional tick. The caller begins an
 * entry with begin_history_entry and fills it in id order; sample_unit_at_tick then finds the two
 * entries around the wanted tick that hold the unit and runs a cubic curve between them, or
 * projects the last motion once the tick reaches the newest entry. The lookups are binary
 * searches, so ticks must increase along the ring and ids within an entry.
 */
#include "session/interpolate.hpp"

#include <algorithm>
#include <cmath>

namespace vornhall::session {
namespace {

/// Farther than this many metres per tick is a jump (a teleport), never smoothed.
constexpr float jump_per_tick = 2.0f;
/// How many ticks past the newest snapshot a position is projected at most.
constexpr double extrapolation_cap = 6.0;

struct Point {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

Point point_of(const UnitSample& s) { return {s.x, s.y, s.height}; }
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point operator*(Point a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float distance(Point a, Point b) {
    const Point d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

/// Whether a move between two samples `gap` ticks apart is a jump.
bool is_jump(Point a, Point b, double gap) {
    // The gap counts as at least one tick. Samples 3 ticks apart may lie up to 6 m apart, height
    // included, before the move is a jump.
    const auto limit = static_cast<float>(std::max(gap, 1.0)) * jump_per_tick;
    return distance(a, b) > limit;
}

UnitSample with_position(UnitSample s, Point p) {
    s.x = p.x;
    s.y = p.y;
    s.height = p.z;
    return s;
}

/// The tangent from neighbour `n` (at tick tn) across to the far end `far` (at tick tfar),
/// scaled to the interval [tA, tB]; `fallback` when the neighbour cannot be used.
Point tangent(const UnitSample* n, double tn, Point far, double tfar, double interval,
              Point fallback) {
    if (n == nullptr) {
        return fallback;
    }
    const double span = std::fabs(tfar - tn);
    // A neighbour on the other side of a jump would bend the curve towards a place the unit did
    // not glide from, so it is ignored.
    if (!(span > 0.0) || is_jump(point_of(*n), far, span)) {
        return fallback;
    }
    // Points forward in time whichever side the neighbour is on. With the neighbour at tick 8, the
    // far end at 12 and an interval of 2, the chord is scaled by 2 / 4.
    const Point chord = tfar > tn ? far - point_of(*n) : point_of(*n) - far;
    return chord * static_cast<float>(interval / span);
}

}  // namespace

UnitSample sample_from_wire(std::int16_t x_cm, std::int16_t y_cm, std::int16_t height_cm,
                            std::int8_t facing_x, std::int8_t facing_y) {
    return UnitSample{static_cast<float>(x_cm) / 100.0f, static_cast<float>(y_cm) / 100.0f,
                      static_cast<float>(height_cm) / 100.0f, static_cast<float>(facing_x) / 127.0f,
                      static_cast<float>(facing_y) / 127.0f};
}

std::vector<HistoryUnit>* begin_history_entry(UnitHistory& history, std::uint64_t tick) {
    const auto t = static_cast<double>(tick);
    // Refuses repeated and late ticks, which would break the increasing order that the search in
    // sample_unit_at_tick needs.
    if (!history.entries.empty() && !(history.entries.back().tick < t)) {
        return nullptr;
    }
    HistoryEntry& entry = history.entries.push_slot();
    entry.tick = t;
    entry.units.clear();
    return &entry.units;
}

const UnitSample* find_unit(const HistoryEntry& entry, std::uint16_t id) {
    const auto it =
        std::lower_bound(entry.units.begin(), entry.units.end(), id,
                         [](const HistoryUnit& u, std::uint16_t v) { return u.id < v; });
    if (it == entry.units.end() || it->id != id) {
        return nullptr;
    }
    return &it->sample;
}

std::optional<UnitSample> sample_unit_at_tick(const UnitHistory& history, std::uint16_t id,
                                              double x) {
    const Ring<HistoryEntry>& ring = history.entries;
    const std::size_t n = ring.size();
    if (n == 0) {
        return std::nullopt;
    }
    const HistoryEntry& newest = ring.back();
    const UnitSample* newest_unit = find_unit(newest, id);
    // The newest entry alone decides presence: a unit missing there is gone at once, even if `x`
    // is at a tick where it still stood.
    if (newest_unit == nullptr) {
        return std::nullopt;
    }
    if (!(x < newest.tick)) {
        if (n < 2) {
            return *newest_unit;
        }
        const HistoryEntry& before = ring[n - 2];
        const UnitSample* before_unit = find_unit(before, id);
        const double gap = newest.tick - before.tick;
        if (before_unit == nullptr || !(gap > 0.0) ||
            is_jump(point_of(*before_unit), point_of(*newest_unit), gap)) {
            return *newest_unit;
        }
        // With entries at ticks 10 and 12 and x = 20, `ahead` is 6 instead of 8 and the last
        // motion is added 3 times; the position then holds still until a new entry comes.
        const double ahead = std::min(x - newest.tick, extrapolation_cap);
        const Point motion = point_of(*newest_unit) - point_of(*before_unit);
        const Point projected = point_of(*newest_unit) + motion * static_cast<float>(ahead / gap);
        return with_position(*newest_unit, projected);
    }
    // NOTE: binary search for A, the last entry whose tick is not above x.
    std::size_t lo = 0;
    std::size_t hi = n;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (ring[mid].tick <= x) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo == 0) {
        const UnitSample* oldest = find_unit(ring[0], id);
        return oldest ? std::optional<UnitSample>(*oldest) : std::nullopt;
    }
    const std::size_t a = lo - 1;
    const UnitSample* unit_a = find_unit(ring[a], id);
    // Without the unit in A there is no place to start from, so it has no sample until `x` reaches
    // an entry that has it.
    if (unit_a == nullptr) {
        return std::nullopt;
    }
    std::size_t b = a + 1;
    const UnitSample* unit_b = nullptr;
    // Skips entries that lack the unit. The newest entry has it and lies after A, since `x` is
    // below its tick, so the search ends there at the latest.
    for (; b < n; ++b) {
        unit_b = find_unit(ring[b], id);
        if (unit_b != nullptr) {
            break;
        }
    }
    if (unit_b == nullptr) {
        return *unit_a;
    }
    const double ta = ring[a].tick;
    const double tb = ring[b].tick;
    const Point pa = point_of(*unit_a);
    const Point pb = point_of(*unit_b);
    // Across a jump the unit is shown at its destination for the whole interval, facing included.
    if (is_jump(pa, pb, tb - ta)) {
        return *unit_b;
    }
    const double interval = tb - ta;
    const Point chord = pb - pa;
    const UnitSample* before = a > 0 ? find_unit(ring[a - 1], id) : nullptr;
    const double t0 = a > 0 ? ring[a - 1].tick : ta;
    const Point ma = tangent(before, t0, pb, tb, interval, chord);
    const UnitSample* after = b + 1 < n ? find_unit(ring[b + 1], id) : nullptr;
    const double t3 = b + 1 < n ? ring[b + 1].tick : tb;
    const Point mb = tangent(after, t3, pa, ta, interval, chord);

    const auto s = static_cast<float>((x - ta) / interval);
    const float s2 = s * s;
    const float s3 = s2 * s;
    // At s = 0.5 the weights are h10 = 0.125, h01 = 0.5 and h11 = -0.125, so equal tangents cancel
    // and the unit is at the middle.
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // NOTE: pa × h00 + pb × h01 written as pa + chord × h01 (h00 = 1 − h01): a unit that stands
    // still samples to exactly its place, so a standing unit is placed the same every frame.
    const Point p = pa + chord * h01 + ma * h10 + mb * h11;

    UnitSample out = with_position(*unit_b, p);
    const float fx = unit_a->facing_x + (unit_b->facing_x - unit_a->facing_x) * s;
    const float fy = unit_a->facing_y + (unit_b->facing_y - unit_a->facing_y) * s;
    const float len = std::sqrt(fx * fx + fy * fy);
    // Opposite facings cancel halfway, (1, 0) and (-1, 0) giving length 0; the facing of B,
    // already in `out`, is kept then.
    if (std::isfinite(len) && len > 0.0f && std::isfinite(fx / len) && std::isfinite(fy / len)) {
        out.facing_x = fx / len;
        out.facing_y = fy / len;
    }
    return out;
}

}  // namespace vornhall::session
