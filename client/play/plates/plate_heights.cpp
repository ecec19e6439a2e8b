#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "engine/asset/assets.hpp"

#include "client/play/plates/plates_internal.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

namespace heights {
/// World units per model unit.
constexpr float per_model_unit = 0.015625f;
// Added after all scaling, so the gap over the head is the same for small and large models.
constexpr float headroom = 0.25f;
// Both bounds apply to the sum with the headroom already in it.
constexpr float least = 0.8f;
constexpr float greatest = 6.0f;
/// Seconds: the time constant of the easing between two measured heights.
constexpr float time_constant = 0.12f;
}  // namespace heights

bool is_white_space(char32_t c) noexcept;
/// Decodes one UTF-8 scalar at `at` and moves `at` past it (an invalid byte counts as one).
char32_t next_scalar(std::string_view text, std::size_t& at) noexcept;
/// The least positive finite extent top among the sequences whose names pass `exact`.
std::optional<float> least_stand_top(const wc3::ModelAsset& model, bool exact);

}  // namespace

// Works on a trimmed view, so the caller's text is untouched. " Stand - 2 " passes either way;
// "Stand Ready" and "Standard" pass only when `exact` is false.
bool is_stand_sequence_name(bool exact, std::string_view name) {
    const auto is_space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!name.empty() && is_space(name.front())) {
        name.remove_prefix(1);
    }
    while (!name.empty() && is_space(name.back())) {
        name.remove_suffix(1);
    }
    constexpr std::string_view stand = "stand";
    if (name.size() < stand.size()) {
        return false;
    }
    for (std::size_t i = 0; i < stand.size(); ++i) {
        const char c = name[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != stand[i]) {
            return false;
        }
    }
    if (!exact) {
        return true;
    }
    // A bare "stand" leaves nothing to read here and passes. Each call of `next_scalar` moves `at`
    // by at least one byte, so the loop ends even on malformed text.
    std::size_t at = stand.size();
    while (at < name.size()) {
        const char32_t c = next_scalar(name, at);
        if (!(c >= U'0' && c <= U'9') && c != U'-' && !is_white_space(c)) {
            return false;
        }
    }
    return true;
}

std::optional<float> model_stand_height(const wc3::Wc3Model& request,
                                        const wc3::ModelInstance* instance,
                                        const transform::GlobalTransform& global,
                                        const asset::Assets<wc3::ModelAsset>& models) {
    if (instance == nullptr) {
        return std::nullopt;
    }
    const wc3::ModelAsset* model = models.get(instance->model);
    if (model == nullptr) {
        return std::nullopt;
    }
    // The strict pass goes first, so a variant such as "Stand Ready" counts only when no plain
    // standing sequence has a usable extent.
    std::optional<float> top = least_stand_top(*model, true);
    if (!top) {
        top = least_stand_top(*model, false);
    }
    if (!top) {
        return std::nullopt;
    }
    // The length of the matrix's Y column is the entity's vertical scale, whatever its rotation.
    // With a top of 128 and both scales 1, the height is 128 × 0.015625 = 2.0, and 2.25 with the
    // headroom.
    const float vertical = glm::length(glm::vec3(global.matrix[1]));
    const float height = *top * request.scale * vertical * heights::per_model_unit;
    // Tested before the clamp because `std::clamp` lets a NaN through, and a NaN once stored would
    // survive every later easing step.
    if (!std::isfinite(height)) {
        return plate_look::default_height;
    }
    return std::clamp(height + heights::headroom, heights::least, heights::greatest);
}

void measure_plate_heights(
    Res<Time> time, Res<UnitEntities> units, OptRes<asset::Assets<wc3::ModelAsset>> models,
    ResMut<PlateHeights> heights,
    Query<const wc3::Wc3Model&, const wc3::ModelInstance*, const transform::GlobalTransform&,
          Has<Transformed>, Without<StandIn>>
        bodies,
    Query<const wc3::Wc3Model&, const wc3::ModelInstance*, const transform::GlobalTransform&,
          const StandIn&>
        stand_ins) {
    std::unordered_map<std::uint16_t, std::optional<float>> substitutes;
    if (models) {
        for (auto [request, instance, global, stand_in] : stand_ins) {
            substitutes[stand_in.unit] = model_stand_height(request, instance, global, *models);
        }
    }
    // Looks before erasing, so a frame in which nobody left writes nothing to the resource.
    const bool has_departed = std::any_of(
        heights.get().heights.begin(), heights.get().heights.end(),
        [&](const auto& entry) { return !units->units.contains(entry.first); });
    if (has_departed) {
        std::erase_if(heights->heights,
                      [&](const auto& entry) { return !units->units.contains(entry.first); });
    }
    // Comes after the erasing, so departed units are forgotten even while there is no model store.
    if (!models) {
        return;
    }
    // The exponential makes the easing independent of the frame rate: two short frames move a
    // height as far as one long one. After 0.12 s, a stored 2.0 with a measured 3.0 has reached
    // about 2.63.
    const float blend = 1.0f - std::exp(-time->delta_secs() / heights::time_constant);
    for (const auto& [unit, entity] : units->units) {
        auto body = bodies.get(entity);
        if (!body) {
            continue;
        }
        auto [request, instance, global, is_transformed] = *body;
        std::optional<float> measured;
        if (is_transformed) {
            const auto found = substitutes.find(unit);
            if (found != substitutes.end()) {
                measured = found->second;
            }
        } else {
            measured = model_stand_height(request, instance, global, *models);
        }
        if (!measured) {
            continue;
        }
        const auto old = heights.get().heights.find(unit);
        // The first measure is taken whole, so a new plate does not slide up or down from the
        // default height.
        const float next = old != heights.get().heights.end()
                               ? old->second + (*measured - old->second) * blend
                               : *measured;
        if (old == heights.get().heights.end() || old->second != next) {
            heights->heights[unit] = next;
        }
    }
}

void reset_plate_heights(ResMut<PlateHeights> heights) {
    if (!heights.get().heights.empty()) {
        heights->heights.clear();
    }
}

namespace {

// Wider than the six ASCII characters trimmed from the ends, so a no-break space between "Stand"
// and its number still passes the exact test.
bool is_white_space(char32_t c) noexcept {
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f ||
           c == 0x205f || c == 0x3000;
}

// `at` must be below `text.size()` on entry, since the lead byte is read without a check.
char32_t next_scalar(std::string_view text, std::size_t& at) noexcept {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80u) {
        ++at;
        return lead;
    }
    // The count of following bytes also sets the mask for the lead's payload bits. For C2 A0 it is
    // 1: the lead gives 2, and (2 << 6) | 0x20 is 0xA0.
    const int extra = lead >= 0xf0u ? 3 : lead >= 0xe0u ? 2 : lead >= 0xc0u ? 1 : 0;
    char32_t value = lead & (0x3fu >> extra);
    ++at;
    for (int i = 0; i < extra && at < text.size(); ++i, ++at) {
        value = (value << 6) | (byte(at) & 0x3fu);
    }
    // NOTE: a stray continuation byte is no character this test accepts.
    return extra == 0 ? char32_t{0xfffd} : value;
}

std::optional<float> least_stand_top(const wc3::ModelAsset& model, bool exact) {
    std::optional<float> least;
    for (const wc3::Sequence& sequence : model.sequences) {
        const float top = sequence.extent.max[2];
        // Written as a negated comparison so that a NaN top is rejected together with zero and
        // negative ones.
        if (!(top > 0.0f) || !std::isfinite(top) ||
            !is_stand_sequence_name(exact, sequence.name)) {
            continue;
        }
        if (!least || top < *least) {
            least = top;
        }
    }
    return least;
}

}  // namespace
}  // namespace vornhall::play
