/*
 * Turns a ring or a scatter group into placements. A ring computes each place from its slot
 * number, while a scatter draws random spots from a seeded generator and keeps the clear ones
 * until it has enough or runs out of tries. The generator starts afresh from the seed on each
 * call, so the same input gives the same layout. A scatter reads its heights from the ground of
 * the scenery so far, so that ground must be filled in before `check_scatter` runs.
 */
#include "content/scenery/check_spread.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "content/scenery/check_items.hpp"
#include "content/scenery/check_support.hpp"
#include "content/zizor/outskirts.hpp"
#include "content/zizor/shape.hpp"

namespace vornhall::content::scenery {

using detail::invalid;
using detail::is_non_negative;
using detail::is_positive;

namespace {

constexpr float radians_per_degree = 0.017453292f;
constexpr float full_turn = 6.2831855f;
/// Tries a scatter group gets per model it asks for.
constexpr std::uint64_t tries_per_model = 50;

// The empty test is needed on its own, since `none_of` is true for an empty list, and both kinds
// of group pick a model by the list's size.
bool are_model_paths(const std::vector<std::string>& models) noexcept {
    return !models.empty() &&
           std::ranges::none_of(models, [](const std::string& path) { return path.empty(); });
}

// A ring needs at least one slot, whereas a scatter group may ask for 0 models.
bool is_ring_within(const Ring& ring) noexcept {
    return are_model_paths(ring.models) && ring.count >= 1 && ring.count <= most_ring_slots &&
           is_positive(ring.radius) && is_positive(ring.scale) && std::isfinite(ring.elevation) &&
           std::isfinite(ring.facing_offset_degrees) && std::isfinite(ring.angle_offset_degrees);
}

bool is_scatter_within(const Scatter& scatter) noexcept {
    // NOTE: an infinite outer radius or largest scale would place models at infinity or
    // at a NaN scale, so both must be finite.
    const bool keep_outs_within = std::ranges::all_of(scatter.keep_out, [](const KeepOut& k) {
        return is_finite(k.center) && is_positive(k.radius);
    });
    // Outer must be strictly past inner so that the band has a width, but the two scales may be
    // equal, which gives every model the same size.
    return are_model_paths(scatter.models) && scatter.count <= most_scattered &&
           is_non_negative(scatter.inner) && std::isfinite(scatter.outer) &&
           scatter.outer > scatter.inner && is_non_negative(scatter.clear) && keep_outs_within &&
           is_positive(scatter.scale.x) && std::isfinite(scatter.scale.y) &&
           scatter.scale.y >= scatter.scale.x;
}

/// The scatter's 32-bit xorshift: the state starts at seed × 0x9E3779B9 with its lowest bit
/// set (so never 0); each draw steps it and takes its upper 24 bits as a float in [0, 1).
struct Xorshift32 {
    std::uint32_t state = 1;

    // From a state of 0 every shift and xor gives 0 again, so the generator would return 0
    // forever. Seed 0 starts at state 1.
    explicit Xorshift32(std::uint32_t seed) noexcept : state((seed * 0x9E3779B9u) | 1u) {}

    // The upper 24 bits fit a float exactly, so the result can't round up to 1. From state 1 the
    // steps give 8193, 8193 and 270369; shifted right by 8 that is 1056, and the draw is about
    // 0.000063.
    float next() noexcept {
        std::uint32_t x = state;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        state = x;
        return static_cast<float>(x >> 8) * 0x1.0p-24f;
    }
};

// Whether a spot keeps its distance from the arena's walkable ground and out of the
// keep-outs. Every test is false for NaN, so a NaN distance rejects.
bool is_clear_spot(const Scatter& scatter, const ZizorGeometry& map, Vec2 p) noexcept {
    // The area's distance is negative inside it, so a spot on the arena's ground fails even with a
    // clear distance of 0.
    if (!(shape_distance(map.area, p) >= scatter.clear)) {
        return false;
    }
    for (const CheckedRoom& room : map.rooms) {
        const float outside = shape_distance(room.shape, p);
        // NOTE: a room's distance is 0 anywhere inside it, not negative as the area's is.
        if (!(std::max(outside, 0.0f) >= scatter.clear)) {
            return false;
        }
    }
    return std::ranges::all_of(scatter.keep_out, [p](const KeepOut& keep_out) {
        return length(p - keep_out.center) >= keep_out.radius;
    });
}

}  // namespace

std::expected<std::vector<Placement>, ContentError> check_ring(const Ring& ring,
                                                               std::span<const Opening> openings) {
    constexpr std::string_view what = "scenery ring";
    if (!is_ring_within(ring)) {
        return invalid(what, fmt::format("{} x{}", ring.models, ring.count));
    }
    auto light = check_light(ring.light, what);
    // The light is checked once here, and every placement then gets that checked light.
    if (!light) {
        return std::unexpected(std::move(light.error()));
    }
    return ring_placements(ring, *light, openings, 0, ring.count);
}

std::vector<Placement> ring_placements(const Ring& ring, const std::optional<Light>& light,
                                       std::span<const Opening> openings, std::uint32_t first,
                                       std::uint32_t end) {
    std::vector<Placement> placed;
    // Must come before the reserve and the loop: `end - first` is unsigned and would wrap to a
    // huge number, and an empty model list would make the remainder divide by 0.
    if (ring.models.empty() || first >= end) {
        return placed;
    }
    placed.reserve(end - first);
    // Each placement depends on its slot number alone, so a call for part of the range gives the
    // same placements as that part of the full ring.
    for (std::uint32_t slot = first; slot < end; ++slot) {
        const float bearing = ring_slot_angle(ring, slot);
        // A slot in an opening is left out and the others keep their places. Models go by slot,
        // not by how many are placed: with models A and B and slot 1 skipped, slot 2 is still A.
        if (inside_openings(bearing, openings)) {
            continue;
        }
        // The ring is centred on the origin. At bearing 90 and radius 10 the model stands at about
        // (0, 10), with a facing of 270 before the offset.
        const float radians = bearing * radians_per_degree;
        placed.push_back(Placement{
            .model = ring.models[slot % ring.models.size()],
            .position = Vec2{std::cos(radians), std::sin(radians)} * ring.radius,
            .elevation = ring.elevation,
            .facing_degrees = bearing + 180.0f + ring.facing_offset_degrees,
            .scale = ring.scale,
            .light = light,
            .npc = std::nullopt,
            .bakes = true,
        });
    }
    return placed;
}

std::expected<std::vector<Placement>, ContentError> check_scatter(const Scatter& scatter,
                                                                  const CheckedScenery& so_far,
                                                                  const ZizorGeometry& map) {
    if (!is_scatter_within(scatter)) {
        return invalid("scenery scatter",
                       "models, at most 2000 of them, a ring with outer past inner, positive "
                       "keep-out radii, and scales from smallest to largest");
    }
    std::vector<Placement> placed;
    placed.reserve(scatter.count);
    Xorshift32 random(scatter.seed);
    const float inner_squared = scatter.inner * scatter.inner;
    const float ring_area = scatter.outer * scatter.outer - inner_squared;
    const float smallest = scatter.scale.x;
    const float scale_span = scatter.scale.y - scatter.scale.x;
    const std::size_t models = scatter.models.size();
    // The cap ends the search when little clear ground is left: 2000 models get 100000 tries.
    // Running out is no error; the group just comes back smaller.
    const std::uint64_t tries = tries_per_model * scatter.count;
    for (std::uint64_t attempt = 0; attempt < tries && placed.size() < scatter.count; ++attempt) {
        // The order of draws is part of the result. A rejected spot uses two and a kept one five,
        // so adding, removing or swapping a draw changes the layout of existing seeds.
        const float u1 = random.next();
        const float u2 = random.next();
        // The square root spreads spots evenly by area; a plain random radius would crowd them
        // near the centre. With inner 6 and outer 10 the ring area is 64, so u1 = 0.5 gives √68,
        // about 8.25, with half the area on each side.
        const float r = std::sqrt(u1 * ring_area + inner_squared);
        const float a = u2 * full_turn;
        const Vec2 spot{r * std::cos(a), r * std::sin(a)};
        if (!is_clear_spot(scatter, map, spot)) {
            continue;
        }
        const float u3 = random.next();
        // With 3 models, u3 = 0.7 gives 2.1 and so index 2; the minimum caps the index at the last
        // model.
        const auto pick =
            std::min(static_cast<std::size_t>(u3 * static_cast<float>(models)), models - 1);
        const float elevation = outskirts_height_at(so_far.ground, spot);
        const float facing = random.next() * 360.0f;
        // The draw stays below 1 and the span is 0 for equal scales, so a fixed scale comes out
        // exactly.
        const float scale = smallest + random.next() * scale_span;
        placed.push_back(Placement{
            .model = scatter.models[pick],
            .position = spot,
            .elevation = elevation,
            .facing_degrees = facing,
            .scale = scale,
            .light = std::nullopt,
            .npc = std::nullopt,
            .bakes = false,
        });
    }
    return placed;
}

}  // namespace vornhall::content::scenery
