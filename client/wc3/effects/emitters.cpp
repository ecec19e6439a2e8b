/*
 * Simulates particle emitters and ribbon trails and turns their live points into textured,
 * coloured quads. `request` collects what each emitter wants, and `settle_budget` turns those
 * entries into a cutoff distance of the kind `distance_factors` tests when it scales emission. A
 * step function first ages and moves what is already alive, then drops the expired and adds new
 * points, keeping its fractions and live points in the emitter's state. The bounds and build
 * functions read that state afterwards, so their results match the last step. Particle randomness
 * comes from one caller-owned generator state, so the order of draws is part of the result.
 */
#include "client/wc3/effects/emitters.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "engine/render/material.hpp"

namespace vornhall::wc3 {

namespace {

/// Node flags read by the emitters.
constexpr std::uint32_t line_emitter_flag = 0x20000;
// When set, head quads are spanned by the space's `flat_right` and `flat_up` instead of `right`
// and `up`; tails ignore it.
constexpr std::uint32_t flat_quad_flag = 0x100000;
/// The smallest lifespan divided by.
constexpr float least_lifespan = 1.1920929e-7f;
/// Distance detail starts beyond this many metres.
constexpr float full_detail_within = 35.0f;
// Floor of the distance detail. Emission can still fall to 0, but only through the cutoff.
constexpr float least_detail = 0.15f;
/// Ranges at most this long are sorted by insertion.
constexpr std::size_t insertion_sort_below = 21;
constexpr float degrees_to_radians = 0.017453292f;

/// Sorts `items` by `less`: by insertion below 21 items, else by the standard sort.
template <class T, class Less>
void sort_items(std::vector<T>& items, Less less);
// The value at `now`: the track's when there is one, with the constant as its fallback argument,
// else the constant itself.
[[nodiscard]] float sample(const AnimatedFloat& value, const SampleTime& now) noexcept;
// An emitter without a visibility track is visible; with one, it shows only while the sampled
// value is above 0.
[[nodiscard]] bool is_visible(const std::optional<Track<float>>& visibility,
                              const SampleTime& now) noexcept;
/// How many particles a squirt emitter bursts this frame.
[[nodiscard]] std::size_t burst_count(EmitterState& state, const ParticleEmitter& emitter,
                                      const SampleTime& now, bool visible, float emission,
                                      std::uint64_t& rng);
// Adds exactly `count` particles and checks no limit, so the caller must clamp the count first.
// `placed` takes node space to the space the live particles are kept in.
void spawn_particles(EmitterState& state, const ParticleEmitter& emitter, const Node& node,
                     const glm::mat4& placed, const SampleTime& now, std::size_t count,
                     std::uint64_t& rng);
// The largest of the three segment scalings, but never below 0, so bounds cannot shrink by it.
[[nodiscard]] float largest_scaling(const Vec3& scaling) noexcept;
// Interpolates over a particle's life: `a` to `b` in the first half, `b` to `c` in the second.
[[nodiscard]] float lerp3(float a, float b, float c, const LifeStage& stage) noexcept;
/// Linear RGBA of an sRGB colour times the multiplier.
[[nodiscard]] glm::vec4 vertex_color(float r, float g, float b, float a,
                                     const glm::vec4& multiplier);
/// Appends one quad's four vertices with the texture cell's corners, unless full.
void append_quad(ParticleBuffers& buffers, const std::array<glm::vec3, 4>& corners,
                 std::uint64_t cell, std::uint32_t rows, std::uint32_t columns,
                 const glm::vec4& color);
// Turns two corners into a centre and half extents, with `grow` added on each side. The corners
// must have taken in at least one point, since callers start them at plus and minus infinity.
[[nodiscard]] render::Aabb box_of(glm::vec3 low, glm::vec3 high, float grow) noexcept;

}  // namespace

// --- Random numbers ---

float next_draw(std::uint64_t& state) noexcept {
    // A xorshift step. A state of 0 stays 0 and would yield 0 on each draw, so the generator must
    // be seeded with a nonzero value.
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // The top 24 bits times 2^-24 give a value from 0 up to but not including 1. A float holds 24
    // bits exactly, so rounding cannot produce 1.
    return static_cast<float>(state >> 40) * 5.9604645e-8f;
}

// --- Budget and distance detail ---

DistanceFactors distance_factors(float distance, float x_axis, const Vec3& segment_scaling,
                                 float cutoff) noexcept {
    // Detail falls with the square of distance beyond 35 m, unless the particles are large enough
    // to keep more of it. At 70 m the distance term is (35/70)² = 0.25; a reach of 1.4 m gives
    // 1.4/70/0.04 = 0.5, and the larger of the two, 0.5, wins.
    DistanceFactors factors;
    if (!(distance <= full_detail_within) && !std::isnan(distance)) {
        const float reach = x_axis * std::max({std::fabs(segment_scaling[0]),
                                               std::fabs(segment_scaling[1]),
                                               std::fabs(segment_scaling[2])});
        const float ratio = full_detail_within / distance;
        const float by_distance = ratio * ratio;
        // Apparent size: particles that reach 4% of the distance or more keep full detail however
        // far away they are.
        const float by_size = reach / distance / 0.04f;
        float detail = std::isnan(by_size) ? by_distance : std::max(by_distance, by_size);
        if (std::isnan(detail)) {
            detail = by_distance;
        }
        factors.detail = std::clamp(detail, least_detail, 1.0f);
    }
    // The cutoff comparison is strict, so an emitter exactly at the cutoff is silenced unless it
    // is within the always-emit range. A NaN distance fails both tests and emits nothing.
    const bool emits = distance <= always_emit_within || distance < cutoff;
    factors.emission = emits ? factors.detail : 0.0f;
    return factors;
}

// Asks for the steady population, lifespan times rate, or for the live count if that is higher,
// because particles already alive take up budget too. With a lifespan of 2 s, a rate of 30 and
// detail 0.5 the ask is 30; with 45 alive it becomes 45.
void request(ParticleBudget& budget, float distance, float lifespan, float rate, float detail,
             std::size_t live) {
    // The cap keeps the value within range for the integer conversion below, which would be
    // undefined for an infinite or huge float.
    const float want = std::fmin(std::fmax(lifespan, 0.0f) * std::fmax(rate * detail, 0.0f), 1e9f);
    const auto wanted = static_cast<std::size_t>(std::ceil(std::fmax(want, 0.0f)));
    budget.requests.push_back(BudgetRequest{
        distance,
        static_cast<std::uint32_t>(std::min(std::max(wanted, live), max_live_particles))});
}

// Walks the requests from nearest to farthest and sets the cutoff at the first one that takes the
// running sum past the budget. If all fit, or there are none, the cutoff stays infinite. Emitters
// at exactly the cutoff distance lose out together, even one whose own request still fitted.
void settle_budget(ParticleBudget& budget) {
    // `std::strong_order` ranks NaN distances as well; a plain `<` would break the ordering that
    // the standard sort requires.
    sort_items(budget.requests, [](const BudgetRequest& a, const BudgetRequest& b) {
        return std::strong_order(a.distance, b.distance) < 0;
    });
    budget.cutoff = std::numeric_limits<float>::infinity();
    std::uint64_t sum = 0;
    for (const BudgetRequest& entry : budget.requests) {
        // Saturates at the 32-bit maximum.
        sum =
            std::min<std::uint64_t>(sum + entry.wanted, std::numeric_limits<std::uint32_t>::max());
        if (sum > particle_budget) {
            // Never closer than the always-emit range, since emitters inside it emit whatever the
            // cutoff is.
            budget.cutoff = std::max(entry.distance, always_emit_within);
            break;
        }
    }
    // Emptied so that the next round of requests starts from nothing; the cutoff is what remains.
    budget.requests.clear();
}

// --- Particle emitters ---

float step_particle_emitter(EmitterState& state, const ParticleEmitter& emitter, const Node& node,
                            const glm::mat4& node_matrix, const EmitterSpace& space,
                            const InstanceFrame& frame, const DistanceFactors& factors,
                            std::uint64_t& rng) {
    // Existing particles are moved and expired before new ones are spawned, so a new particle
    // keeps its spawn position until the next step and expired ones free room under the live
    // limit. The returned rate is the sampled one for a visible continuous emitter, and 0 for a
    // hidden or squirt emitter.
    const float dt = frame.dt;
    // Only particles kept outside model space need the tow added; those in model space are left
    // alone.
    const bool towed = !state.model_space && frame.tow != glm::vec3(0.0f);
    for (Particle& particle : state.live) {
        if (towed) {
            particle.position += frame.tow;
        }
        // Velocity is updated before position, so this frame's gravity already counts in this
        // frame's movement.
        particle.velocity += space.down * (particle.gravity * dt);
        particle.age += dt;
        particle.position += particle.velocity * dt;
    }
    // Written as a negated less-than so that a particle with a NaN age or an emitter with a NaN
    // lifespan is removed too.
    std::erase_if(state.live,
                  [&](const Particle& particle) { return !(particle.age < emitter.lifespan); });

    const bool visible = is_visible(emitter.visibility, frame.now);
    std::size_t count = 0;
    float rate = 0.0f;
    if (emitter.squirt) {
        count = burst_count(state, emitter, frame.now, visible, factors.emission, rng);
    } else if (!visible) {
        // Hidden time leaves no fraction behind, so the emitter starts from zero when it shows
        // again.
        state.carry = 0.0f;
    } else {
        rate = std::fmax(sample(emitter.emission_rate, frame.now), 0.0f);
        // Carries the fraction of a particle from frame to frame so that low rates still emit. At
        // 30 per second and 0.016 s frames with full emission, the sum goes 0.48, 0.96, 1.44: the
        // third frame spawns one particle and keeps 0.44.
        const float wanted = factors.emission * dt * rate + state.carry;
        const float whole = std::floor(wanted);
        state.carry = wanted - whole;
        count = whole >= 1.0f ? static_cast<std::size_t>(std::fmin(whole, 1e6f)) : 0;
    }
    // The inner minimum keeps the unsigned subtraction from wrapping if the live count is already
    // above the limit.
    count = std::min(count, max_live_particles - std::min(state.live.size(), max_live_particles));
    if (count > 0) {
        spawn_particles(state, emitter, node, space.transform * node_matrix, frame.now, count, rng);
    }
    return rate;
}

// Boxes the particle centres, then grows the box by the farthest any quad can reach from its
// centre. No live particles means no box.
std::optional<render::Aabb> particle_bounds(const EmitterState& state,
                                            const ParticleEmitter& emitter) {
    if (state.live.empty()) {
        return std::nullopt;
    }
    const float scaling = largest_scaling(emitter.segment_scaling);
    const bool tails = emitter.head_or_tail != HeadOrTail::Head;
    const float tail = std::fabs(emitter.tail_length);
    glm::vec3 low(std::numeric_limits<float>::infinity());
    glm::vec3 high(-std::numeric_limits<float>::infinity());
    float radius = 0.0f;
    for (const Particle& particle : state.live) {
        low = glm::min(low, particle.position);
        high = glm::max(high, particle.position);
        float reach = particle.scale * scaling;
        if (tails) {
            // A tail ends at velocity times tail length from the particle, so that distance is
            // added to the half size.
            reach += glm::length(particle.velocity) * tail;
        }
        radius = std::max(radius, reach);
    }
    // A quad reaches its size along two perpendicular axes, which puts its corners √2 times the
    // size from the centre.
    return box_of(low, high, std::sqrt(2.0f) * radius);
}

// Writes a head quad, a tail quad or both for each live particle. It takes the state as mutable
// because blended emitters have their live particles reordered here.
ParticleBuffers build_particle_quads(EmitterState& state, const ParticleEmitter& emitter,
                                     const Node& node, const EmitterSpace& space,
                                     const glm::vec4& multiplier) {
    const auto shape = static_cast<std::uint8_t>(emitter.head_or_tail);
    const bool heads = shape != static_cast<std::uint8_t>(HeadOrTail::Tail);
    const bool tails = shape != static_cast<std::uint8_t>(HeadOrTail::Head);
    ParticleBuffers buffers =
        new_particle_buffers(state.live.size() * ((heads ? 1 : 0) + (tails ? 1 : 0)));
    // Alpha blending depends on draw order, so these particles go farthest first. Squared
    // distances rank the same as distances and save the square root.
    if (emitter.filter_mode == EmitterFilterMode::Blend) {
        const glm::vec3 camera = space.camera;
        sort_items(state.live, [camera](const Particle& a, const Particle& b) {
            const glm::vec3 da = a.position - camera;
            const glm::vec3 db = b.position - camera;
            return glm::dot(da, da) > glm::dot(db, db);
        });
    }
    const bool flat = (node.flags & flat_quad_flag) != 0;
    const glm::vec3 right = flat ? space.flat_right : space.right;
    const glm::vec3 up = flat ? space.flat_up : space.up;
    const std::uint32_t rows = std::max(emitter.rows, 1u);
    const std::uint32_t columns = std::max(emitter.columns, 1u);
    // Three RGB triples in a row, one each for the start, middle and end of life, which is why the
    // channels are read 3 apart.
    const std::array<float, 9>& colors = emitter.segment_colors;
    const std::array<std::uint8_t, 3>& alphas = emitter.segment_alphas;
    for (const Particle& particle : state.live) {
        const LifeStage stage = life_stage(emitter, particle.age);
        const float size =
            lerp3(emitter.segment_scaling[0], emitter.segment_scaling[1],
                  emitter.segment_scaling[2], stage) *
            particle.scale;
        const glm::vec4 color = vertex_color(
            lerp3(colors[0], colors[3], colors[6], stage),
            lerp3(colors[1], colors[4], colors[7], stage),
            lerp3(colors[2], colors[5], colors[8], stage),
            lerp3(alphas[0], alphas[1], alphas[2], stage) / 255.0f, multiplier);
        const glm::vec3 p = particle.position;
        if (heads) {
            const auto& intervals =
                stage.first_half ? emitter.head_frames : emitter.head_decay_frames;
            const glm::vec3 r = right * size;
            const glm::vec3 u = up * size;
            // Corners go top left, top right, bottom right, bottom left, the order in which
            // `append_quad` assigns texture coordinates.
            append_quad(buffers, {p - r + u, p + r + u, p + r - u, p - r - u},
                        texture_cell(intervals, stage.fraction, rows, columns), rows, columns,
                        color);
        }
        if (tails) {
            const glm::vec3 end = p - particle.velocity * emitter.tail_length;
            // Perpendicular both to the tail and to the line towards the camera, so widening along
            // it turns the quad to face the viewer.
            const glm::vec3 across = glm::cross(end - p, space.camera - p);
            const float length = glm::length(across);
            // A particle at rest, or a tail pointing straight at the camera, gives a zero cross
            // product; the tail is skipped rather than divided by zero.
            if (length > 0.0f && std::isfinite(length)) {
                const glm::vec3 s = across / length * size;
                const auto& intervals =
                    stage.first_half ? emitter.tail_frames : emitter.tail_decay_frames;
                append_quad(buffers, {p + s, p - s, end - s, end + s},
                            texture_cell(intervals, stage.fraction, rows, columns), rows,
                            columns, color);
            }
        }
    }
    return buffers;
}

// Splits life at the emitter's `time` and gives the progress within the current half. With a
// lifespan of 4, `time` 0.25 and age 2, `t` is 0.5, so the particle is (0.5 - 0.25)/0.75 = 1/3
// through the second half.
LifeStage life_stage(const ParticleEmitter& emitter, float age) noexcept {
    LifeStage stage;
    stage.t = std::clamp(age / std::max(emitter.lifespan, least_lifespan), 0.0f, 1.0f);
    if (std::isnan(stage.t)) {
        stage.t = 0.0f;
    }
    const float middle = std::clamp(emitter.time, 0.0f, 1.0f);
    // A middle of 0 never enters this branch, so the division is by a positive number.
    if (stage.t < middle) {
        stage.fraction = stage.t / middle;
        return stage;
    }
    stage.first_half = false;
    // With the middle at 1 the second half has no length; only `t` = 1 gets here, and it counts as
    // finished.
    stage.fraction = middle >= 1.0f ? 1.0f : std::min((stage.t - middle) / (1.0f - middle), 1.0f);
    return stage;
}

std::uint32_t texture_cell(const std::array<std::uint32_t, 3>& intervals, float fraction,
                           std::uint32_t rows, std::uint32_t columns) noexcept {
    const std::uint64_t first = intervals[0];
    const std::uint64_t last = intervals[1];
    const std::uint32_t repeat = intervals[2];
    std::uint64_t cell = first;
    if (last > first) {
        float g = fraction;
        if (repeat >= 2) {
            const float turns = static_cast<float>(repeat) * fraction;
            // Repeats the range within the half: with a repeat of 2, fraction 0.75 makes 1.5 turns
            // and plays as 0.5. At fraction 1 the turns are whole, so it is back on the first
            // cell.
            g = turns - std::floor(turns);
        }
        // Computed in double because a float cannot hold every 32-bit span exactly.
        const double span = static_cast<double>(last - first);
        const float within = g >= 0.0f ? std::min(g, 1.0f) : 0.0f;
        const double step = std::floor(static_cast<double>(within) * span);
        cell = first + std::min(last - first, static_cast<std::uint64_t>(step));
    }
    // NOTE: in 64 bits, so 65536 × 65536 cells cannot wrap to a modulo by zero.
    const std::uint64_t cells =
        static_cast<std::uint64_t>(std::max(rows, 1u)) * std::max(columns, 1u);
    // Cells beyond the grid wrap round instead of sampling outside the texture.
    return static_cast<std::uint32_t>(cell % cells);
}

// --- Ribbon emitters ---

std::optional<RibbonHead> step_ribbon(RibbonState& state, const RibbonEmitter& ribbon,
                                      const Node& node, const glm::mat4& placed,
                                      const InstanceFrame& frame) {
    // Points run from newest at the front to oldest at the back. Existing points age and fall even
    // while the ribbon is hidden, so a trail fades out naturally; a hidden ribbon only stops
    // adding points and returns no head.
    const float dt = frame.dt;
    // Gravity is scaled by the length of the placement's third axis, so a scaled model's trail
    // falls in proportion.
    const float fall = ribbon.gravity * glm::length(glm::vec3(placed[2])) * dt;
    for (RibbonPoint& point : state.points) {
        point.age += dt;
        point.fall_speed += fall;
        const glm::vec3 drop(0.0f, -point.fall_speed * dt, 0.0f);
        point.above += drop;
        point.below += drop;
    }
    // The back holds the oldest point, so expiry can stop at the first one still young enough.
    while (!state.points.empty() && state.points.back().age >= ribbon.lifespan) {
        state.points.pop_back();
    }
    if (!is_visible(ribbon.visibility, frame.now)) {
        state.carry = 0.0f;
        return std::nullopt;
    }
    const glm::vec3 pivot(node.pivot[0], node.pivot[1], node.pivot[2]);
    const float above = sample(ribbon.height_above, frame.now);
    const float below = sample(ribbon.height_below, frame.now);
    // The head is the ribbon's live edge at the node's current position. It is returned rather
    // than stored, and must be handed to the bounds and strip builders for the trail to reach the
    // node.
    const RibbonHead head{
        glm::vec3(placed * glm::vec4(pivot + glm::vec3(0.0f, above, 0.0f), 1.0f)),
        glm::vec3(placed * glm::vec4(pivot - glm::vec3(0.0f, below, 0.0f), 1.0f))};
    state.carry += static_cast<float>(ribbon.emission_rate) * dt;
    if (state.carry >= 1.0f) {
        const float whole = std::floor(state.carry);
        state.carry -= whole;
        // More points than the limit would be trimmed straight away, so the count is capped at one
        // above it, which also keeps the conversion in range.
        const std::size_t added = static_cast<std::size_t>(
            std::fmin(whole, static_cast<float>(max_ribbon_points + 1)));
        for (std::size_t i = 0; i < added; ++i) {
            // All points added in one frame share the head's position and age 0; they are not
            // spread along the path travelled.
            state.points.push_front(RibbonPoint{head.above, head.below, 0.0f, 0.0f});
        }
        state.emitted += added;
    }
    while (state.points.size() > max_ribbon_points) {
        state.points.pop_back();
    }
    return head;
}

std::optional<render::Aabb> ribbon_bounds(const RibbonState& state,
                                          const std::optional<RibbonHead>& head) {
    // One edge alone spans no surface, so this matches the case in which `build_ribbon_strip`
    // makes no quads.
    if (state.points.size() + (head ? 1 : 0) < 2) {
        return std::nullopt;
    }
    glm::vec3 low(std::numeric_limits<float>::infinity());
    glm::vec3 high(-std::numeric_limits<float>::infinity());
    const auto take = [&](glm::vec3 a, glm::vec3 b) {
        low = glm::min(low, glm::min(a, b));
        high = glm::max(high, glm::max(a, b));
    };
    if (head) {
        take(head->above, head->below);
    }
    for (const RibbonPoint& point : state.points) {
        take(point.above, point.below);
    }
    return box_of(low, high, 0.0f);
}

// Joins each pair of neighbouring edges, newest to oldest, with one quad, counting the head as an
// edge of age 0. The whole strip shares one colour and one texture cell, sampled at the current
// time.
ParticleBuffers build_ribbon_strip(const RibbonState& state, const RibbonEmitter& ribbon,
                                   const std::optional<RibbonHead>& head,
                                   const InstanceFrame& frame) {
    const std::size_t strip = state.points.size() + (head ? 1 : 0);
    if (strip < 2) {
        return new_particle_buffers(0);
    }
    ParticleBuffers buffers = new_particle_buffers(strip - 1);
    const Vec3 tint = ribbon.color_track
                          ? sample_vec3_track(*ribbon.color_track, frame.now, ribbon.color)
                          : ribbon.color;
    const float alpha = std::clamp(sample(ribbon.alpha, frame.now), 0.0f, 1.0f);
    const glm::vec4 color = vertex_color(tint[0], tint[1], tint[2], alpha, frame.multiplier);
    const std::uint32_t slot =
        ribbon.texture_slot_track
            ? sample_index_track(*ribbon.texture_slot_track, frame.now, ribbon.texture_slot)
            : ribbon.texture_slot;
    const std::uint32_t rows = std::max(ribbon.rows, 1u);
    const std::uint32_t columns = std::max(ribbon.columns, 1u);
    // Multiplied in 64 bits so that a huge grid cannot overflow to a zero divisor.
    const std::uint64_t cell = slot % (static_cast<std::uint64_t>(rows) * columns);
    const auto row = static_cast<float>(cell / columns);
    const auto column = static_cast<float>(cell % columns);
    const float lifespan = std::max(ribbon.lifespan, least_lifespan);
    const float top = row / static_cast<float>(rows);
    const float bottom = (row + 1.0f) / static_cast<float>(rows);
    // Age slides the texture across the cell's width. In column 1 of 4 with a lifespan of 2, a
    // point aged 1 gets 0.25 + 0.5/4 = 0.375.
    const auto u_of = [&](float age) {
        return column / static_cast<float>(columns) +
               std::min(age / lifespan, 1.0f) / static_cast<float>(columns);
    };
    RibbonPoint newer = head ? RibbonPoint{head->above, head->below, 0.0f, 0.0f}
                             : state.points.front();
    // Without a head the first point is already `newer`, so pairing starts at the second.
    for (std::size_t i = head ? 0 : 1; i < state.points.size(); ++i) {
        const RibbonPoint& older = state.points[i];
        if (buffers.positions.size() + 4 <= 4 * max_emitter_quads) {
            const float u_newer = u_of(newer.age);
            const float u_older = u_of(older.age);
            buffers.positions.insert(buffers.positions.end(),
                                     {newer.above, older.above, older.below, newer.below});
            buffers.uvs.insert(buffers.uvs.end(), {glm::vec2(u_newer, top), glm::vec2(u_older, top),
                                                   glm::vec2(u_older, bottom),
                                                   glm::vec2(u_newer, bottom)});
            buffers.colors.insert(buffers.colors.end(), 4, color);
        }
        newer = older;
    }
    return buffers;
}

namespace {

// Insertion keeps items that compare equal in their existing order, while `std::sort` gives no
// such promise, so code must not rely on the order of ties.
template <class T, class Less>
void sort_items(std::vector<T>& items, Less less) {
    if (items.size() >= insertion_sort_below) {
        std::sort(items.begin(), items.end(), less);
        return;
    }
    for (std::size_t i = 1; i < items.size(); ++i) {
        T item = items[i];
        std::size_t at = i;
        while (at > 0 && less(item, items[at - 1])) {
            items[at] = items[at - 1];
            --at;
        }
        items[at] = item;
    }
}

float sample(const AnimatedFloat& value, const SampleTime& now) noexcept {
    return value.track ? sample_scalar_track(*value.track, now, value.value) : value.value;
}

bool is_visible(const std::optional<Track<float>>& visibility, const SampleTime& now) noexcept {
    return !visibility || sample_scalar_track(*visibility, now, 1.0f) > 0.0f;
}

// A squirt emitter fires once on reaching each key of its emission rate track, with the key's
// value as the burst size. The key last reached is remembered in `burst_key`, so later frames on
// the same key add nothing. Without a track there are no bursts.
std::size_t burst_count(EmitterState& state, const ParticleEmitter& emitter,
                        const SampleTime& now, bool visible, float emission, std::uint64_t& rng) {
    if (!emitter.emission_rate.track) {
        return 0;
    }
    const Track<float>& track = *emitter.emission_rate.track;
    std::uint64_t low = now.start;
    std::uint64_t high = std::min(now.end, now.time);
    if (track.global_sequence) {
        // A sequence index out of range counts as duration 0, which holds the time at 0 and avoids
        // a modulo by zero.
        const std::uint64_t duration = *track.global_sequence < now.global_sequences.size()
                                           ? now.global_sequences[*track.global_sequence]
                                           : 0;
        low = 0;
        high = duration == 0 ? 0 : now.global_time % duration;
    }
    // Finds the last key at or before the current time; the keys must be sorted by time for the
    // binary search.
    const auto after = std::upper_bound(
        track.keys.begin(), track.keys.end(), high,
        [](std::uint64_t at, const Key<float>& key) { return at < key.time; });
    if (after == track.keys.begin() || std::prev(after)->time < low) {
        // Before the first key of the window nothing has been reached, and forgetting the old key
        // lets it fire again on the next pass.
        state.burst_key.reset();
        return 0;
    }
    const auto key = static_cast<std::uint64_t>(std::prev(after) - track.keys.begin());
    if (state.burst_key == key) {
        return 0;
    }
    // Recorded before the visibility test, so a key passed while hidden is used up and does not
    // burst late when the emitter appears.
    state.burst_key = key;
    if (!visible) {
        return 0;
    }
    const float size = std::fmin(std::fmax(std::prev(after)->value, 0.0f), 1e6f);
    if (emission >= 1.0f) {
        return static_cast<std::size_t>(size);
    }
    const float wanted = std::fmax(emission, 0.0f) * size;
    const float whole = std::floor(wanted);
    // Rounds up at random by the fraction, so the average matches the reduced emission. A burst of
    // 10 at emission 0.25 wants 2.5 and gives 2 or 3 with equal chance.
    const bool one_more = next_draw(rng) < wanted - whole;
    return static_cast<std::size_t>(whole) + (one_more ? 1 : 0);
}

void spawn_particles(EmitterState& state, const ParticleEmitter& emitter, const Node& node,
                     const glm::mat4& placed, const SampleTime& now, std::size_t count,
                     std::uint64_t& rng) {
    const float speed = sample(emitter.speed, now);
    const float variation = sample(emitter.variation, now);
    const float latitude = sample(emitter.latitude, now) * degrees_to_radians;
    const float gravity = sample(emitter.gravity, now) * glm::length(glm::vec3(placed[2]));
    const float half_width = sample(emitter.width, now) / 2.0f;
    const float half_length = sample(emitter.length, now) / 2.0f;
    const float scale = glm::length(glm::vec3(placed[0]));
    const glm::mat3 axes(placed);
    const glm::vec3 pivot(node.pivot[0], node.pivot[1], node.pivot[2]);
    const bool line = (node.flags & line_emitter_flag) != 0;
    state.live.reserve(state.live.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        const float r1 = next_draw(rng);
        const float r2 = next_draw(rng);
        const float r3 = next_draw(rng);
        const float theta1 = (2.0f * r3 - 1.0f) * latitude;
        // A line emitter has no second angle, so its particles fan out only in the node's YZ
        // plane. It also takes one draw fewer per particle, which shifts the random sequence for
        // everything after it.
        const float theta2 = line ? 0.0f : (2.0f * next_draw(rng) - 1.0f) * latitude;
        const glm::vec3 offset((2.0f * r1 - 1.0f) * half_width, (2.0f * r2 - 1.0f) * half_length,
                               0.0f);
        const float r5 = next_draw(rng);
        // Varies the speed to either side: with a variation of 0.2, a draw of 0.75 gives 1 + 0.5 ×
        // 0.2 = 1.1 times the speed.
        const float launch = (1.0f + (2.0f * r5 - 1.0f) * variation) * speed;
        // A unit vector around the node's Z axis; both angles at 0 launch straight along it.
        const glm::vec3 direction(std::sin(theta2), std::sin(theta1) * std::cos(theta2),
                                  std::cos(theta1) * std::cos(theta2));
        Particle particle;
        particle.position = glm::vec3(placed * glm::vec4(pivot + offset, 1.0f));
        // The axes are not normalised, so the placement's scale speeds particles up along with
        // their size.
        particle.velocity = axes * direction * launch;
        particle.gravity = gravity;
        particle.scale = scale;
        state.live.push_back(particle);
    }
}

float largest_scaling(const Vec3& scaling) noexcept {
    return std::max({scaling[0], scaling[1], scaling[2], 0.0f});
}

float lerp3(float a, float b, float c, const LifeStage& stage) noexcept {
    return stage.first_half ? a + (b - a) * stage.fraction : b + (c - b) * stage.fraction;
}

glm::vec4 vertex_color(float r, float g, float b, float a, const glm::vec4& multiplier) {
    // The multiplier is applied to the sRGB values, before conversion; applying it to the linear
    // result would give a different brightness.
    return render::srgb_color(r * multiplier.r, g * multiplier.g, b * multiplier.b,
                              a * multiplier.a);
}

void append_quad(ParticleBuffers& buffers, const std::array<glm::vec3, 4>& corners,
                 std::uint64_t cell, std::uint32_t rows, std::uint32_t columns,
                 const glm::vec4& color) {
    // A quad that does not fit is dropped whole, so positions, texture coordinates and colours
    // keep equal lengths.
    if (buffers.positions.size() + 4 > 4 * max_emitter_quads) {
        return;
    }
    // Cells count along each row. Cell 5 of a grid of 2 rows and 4 columns is row 1, column 1:
    // 0.25 to 0.5 across and 0.5 to 1 down. Both grid sizes must be at least 1, which the callers
    // ensure.
    const auto row = static_cast<float>(cell / columns);
    const auto column = static_cast<float>(cell % columns);
    const float left = column / static_cast<float>(columns);
    const float right = (column + 1.0f) / static_cast<float>(columns);
    const float top = row / static_cast<float>(rows);
    const float bottom = (row + 1.0f) / static_cast<float>(rows);
    buffers.positions.insert(buffers.positions.end(), corners.begin(), corners.end());
    buffers.uvs.insert(buffers.uvs.end(), {glm::vec2(left, top), glm::vec2(right, top),
                                           glm::vec2(right, bottom), glm::vec2(left, bottom)});
    buffers.colors.insert(buffers.colors.end(), 4, color);
}

render::Aabb box_of(glm::vec3 low, glm::vec3 high, float grow) noexcept {
    return render::Aabb{(low + high) * 0.5f, (high - low) * 0.5f + glm::vec3(grow)};
}

}  // namespace

}  // namespace vornhall::wc3
