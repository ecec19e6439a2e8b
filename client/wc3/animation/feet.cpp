/*
 * Finds the moments at which a walking model's feet come down and reports them as its animation
 * passes them. `find_plants` samples the walk's poses, keeps the bones that move like feet, pairs
 * them with footprint events by position and reads the plants off each foot's height curve.
 * `plant_feet` keeps that result in `Plants` and each frame compares the time held in `FootClock`
 * with the animation's present time.
 */
#include "client/wc3/animation/feet.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <variant>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/core/stable_sort.hpp"

#include "client/wc3/animation/pose.hpp"

namespace vornhall::wc3 {

using namespace vornhall::ecs;

namespace {

/// Poses over one cycle of a walk.
constexpr std::size_t pose_count = 72;
/// A height curve at most this tall (2^-23) is flat.
constexpr float flat_range = 1.1920929e-7f;
/// A foot moves at least this far forward and back over the cycle (model units).
constexpr float least_stride = 4.0f;
/// ... and at least this far up and down.
constexpr float least_lift = 2.0f;
/// A foot's lowest point lies at most this far above the lowest foot's.
constexpr float ground_band = 24.0f;

/// A node that moves like a foot: its pivot's model-space position in every pose.
struct Candidate {
    std::size_t node = 0;
    // A preference only: `feet_of` drops the unnamed candidates when a named one is near the
    // ground.
    bool is_named = false;
    // Entry k is the position at k/72 of the walk's duration.
    std::array<glm::vec3, pose_count> positions{};
    float lowest = 0.0f;
    /// Mean x and y over the poses.
    glm::vec2 mean{0.0f};
};

/// A footprint event inside the sequence, at its node's pivot.
struct Print {
    std::size_t event = 0;
    float x = 0.0f;
    float y = 0.0f;
};

std::vector<Print> prints_in(const ModelAsset& model, const Sequence& sequence);
std::vector<Candidate> foot_candidates(const ModelAsset& model, std::size_t sequence);
std::vector<Candidate> feet_of(std::vector<Candidate> candidates);
void add_foot_plants(const Candidate& foot, std::size_t event, float duration,
                     std::vector<Plant>& plants);
bool is_foot_name(std::string_view name);
std::string lower_ascii(std::string_view text);

}  // namespace

void plant_feet(Query<Entity, const ModelInstance&, const Wc3Animation&, FootClock&,
                      With<PlantedFeet>>
                    models,
                ResMut<Plants> plants, MessageWriter<FootPlant> sent,
                Res<asset::Assets<ModelAsset>> assets) {
    for (auto [entity, instance, animation, clock] : models) {
        const ModelAsset* model = assets->get(instance.model);
        if (model == nullptr) {
            continue;
        }
        const auto sequence = static_cast<std::size_t>(animation.sequence);
        // The entry is made even when the search finds nothing, so the poses are not sampled again
        // each frame for a sequence without plants.
        auto [found, is_new] = plants.bypass_change_detection().by_sequence.try_emplace(
            {instance.model.id(), sequence});
        if (is_new) {
            found->second =
                std::make_shared<const std::vector<Plant>>(find_plants(*model, sequence));
        }
        const std::vector<Plant>& list = *found->second;

        // A copy, since the clock is overwritten next. That happens on silent frames too, so the
        // frame after a sequence change can compare times again.
        const FootClock before = clock.get();
        clock.set_if_neq(FootClock{std::pair{sequence, animation.time}, !list.empty()});
        if (!before.last || before.last->first != sequence || animation.paused ||
            before.last->second == animation.time) {
            continue;
        }
        for (const Plant& plant : list) {
            if (is_plant_passed(before.last->second, animation.time, animation.rate, plant.time)) {
                sent.write(FootPlant{entity, plant.event, plant.node});
            }
        }
    }
}

std::vector<Plant> find_plants(const ModelAsset& model, std::size_t sequence) {
    if (sequence >= model.sequences.size() || !is_walk(model.sequences[sequence])) {
        return {};
    }
    const Sequence& walk = model.sequences[sequence];
    const std::vector<Print> prints = prints_in(model, walk);
    if (prints.empty()) {
        return {};
    }
    const std::vector<Candidate> feet = feet_of(foot_candidates(model, sequence));
    if (feet.empty()) {
        return {};
    }

    // Matching is greedy: pairs are taken from nearest to farthest, and one counts only while its
    // print and its foot are both free. Two prints and three feet give six pairs and at most two
    // matches.
    struct Pair {
        std::size_t print = 0;
        std::size_t foot = 0;
        float distance = 0.0f;
    };
    std::vector<Pair> pairs;
    pairs.reserve(prints.size() * feet.size());
    for (std::size_t p = 0; p < prints.size(); ++p) {
        for (std::size_t f = 0; f < feet.size(); ++f) {
            const glm::vec2 mean = feet[f].mean;
            pairs.push_back({p, f, std::hypot(mean.x - prints[p].x, mean.y - prints[p].y)});
        }
    }
    // Stable, so equal distances keep the order of prints, then feet, and the same model gives the
    // same matches.
    core::stable_sort(pairs, {}, &Pair::distance);

    const auto duration = static_cast<float>(walk.end - walk.start);
    std::vector<bool> print_taken(prints.size(), false);
    std::vector<bool> foot_taken(feet.size(), false);
    std::vector<Plant> plants;
    for (const Pair& pair : pairs) {
        if (print_taken[pair.print] || foot_taken[pair.foot]) {
            continue;
        }
        print_taken[pair.print] = true;
        foot_taken[pair.foot] = true;
        add_foot_plants(feet[pair.foot], prints[pair.print].event, duration, plants);
    }
    core::stable_sort(plants, {}, &Plant::time);
    return plants;
}

bool is_walk(const Sequence& sequence) noexcept {
    if (!(sequence.start < sequence.end) || !sequence.looping) {
        return false;
    }
    if (sequence.move_speed > 0.0f) {
        return true;
    }
    return lower_ascii(sequence.name).contains("walk");
}

bool is_footprint_event(const EventObject& event, std::size_t node_count) noexcept {
    const std::string_view name = event.name;
    // The size test guards the read of the fifth byte below, and the node test guards the pivot
    // lookup in `prints_in`.
    if (event.global_sequence || !std::holds_alternative<Splat>(event.effect) ||
        event.node >= node_count || name.size() < 5 || !name.starts_with("FPT")) {
        return false;
    }
    // NOTE: a continuation byte in fifth place means the fifth byte is inside a character.
    if ((static_cast<unsigned char>(name[4]) & 0xC0u) == 0x80u) {
        return false;
    }
    // The search starts at the fifth byte and minds case: "FPTxL" passes, while "FPTLx" and
    // "FPTxl" do not.
    return name.find_first_of("LR", 4) != std::string_view::npos;
}

// The start of the move is left out and its end included, so a plant exactly on a frame's time is
// not passed again by the next move. A forward move whose time fell has wrapped: in a sequence of
// 1000 ms, 950 to 30 passes plants at 980 and 10 but not one at 500.
bool is_plant_passed(float from, float to, float rate, float time) noexcept {
    const bool forward = rate >= 0.0f;
    if (to > from) {
        return forward ? (from < time && time <= to) : (time < from || time >= to);
    }
    if (to < from) {
        return forward ? (time > from || time <= to) : (to <= time && time < from);
    }
    return false;
}

namespace {

std::vector<Print> prints_in(const ModelAsset& model, const Sequence& sequence) {
    std::vector<Print> prints;
    for (std::size_t i = 0; i < model.events.size(); ++i) {
        const EventObject& event = model.events[i];
        if (!is_footprint_event(event, model.nodes.size())) {
            continue;
        }
        // Event times and the sequence's bounds share one time line, and both ends count. An event
        // gives a single print however many of its times lie inside.
        const bool is_inside = std::ranges::any_of(event.times, [&](std::uint32_t k) {
            return sequence.start <= k && k <= sequence.end;
        });
        if (is_inside) {
            const Vec3& pivot = model.nodes[event.node].pivot;
            prints.push_back({i, pivot[0], pivot[1]});
        }
    }
    return prints;
}

/// The bones that move at least a stride forward and a lift up over the walk's cycle.
std::vector<Candidate> foot_candidates(const ModelAsset& model, std::size_t sequence) {
    const Sequence& walk = model.sequences[sequence];
    const auto duration = static_cast<float>(walk.end - walk.start);
    std::vector<std::vector<glm::mat4>> poses;
    poses.reserve(pose_count);
    for (std::size_t k = 0; k < pose_count; ++k) {
        // The samples stop one step short of the end, so the cycle's seam is not counted twice: a
        // walk of 1440 ms is posed at 0, 20 and so on to 1420 ms.
        poses.push_back(pose_nodes(
            model, sequence, static_cast<float>(k) * duration / static_cast<float>(pose_count)));
    }
    std::vector<Candidate> candidates;
    for (std::size_t n = 0; n < model.nodes.size(); ++n) {
        const Node& node = model.nodes[n];
        if (node.kind != NodeKind::Bone) {
            continue;
        }
        Candidate candidate;
        candidate.node = n;
        candidate.is_named = is_foot_name(node.name);
        const glm::vec4 pivot(node.pivot[0], node.pivot[1], node.pivot[2], 1.0f);
        glm::vec3 low(std::numeric_limits<float>::infinity());
        glm::vec3 high(-std::numeric_limits<float>::infinity());
        for (std::size_t k = 0; k < pose_count; ++k) {
            const glm::vec3 at =
                n < poses[k].size() ? glm::vec3(poses[k][n] * pivot) : glm::vec3(pivot);
            candidate.positions[k] = at;
            candidate.mean += glm::vec2(at.x, at.y);
            low = glm::min(low, at);
            high = glm::max(high, at);
        }
        // Both are needed: a bone that only bobs up and down or only slides forward is not taken.
        // Sideways movement is not looked at.
        if (high.x - low.x >= least_stride && high.z - low.z >= least_lift) {
            candidate.lowest = low.z;
            candidate.mean /= static_cast<float>(pose_count);
            candidates.push_back(candidate);
        }
    }
    return candidates;
}

/// The candidates near the ground; only the named ones when any of those is.
std::vector<Candidate> feet_of(std::vector<Candidate> candidates) {
    if (candidates.empty()) {
        return {};
    }
    // The lowest candidate stands for the ground: with lowest points of 2, 10 and 40 the limit is
    // 26 and the third is dropped. Names are looked at afterwards, so a named bone high up cannot
    // push out unnamed ones near the ground.
    const float low = std::ranges::min(candidates, {}, &Candidate::lowest).lowest;
    std::erase_if(candidates, [&](const Candidate& c) { return c.lowest > low + ground_band; });
    if (std::ranges::any_of(candidates, &Candidate::is_named)) {
        std::erase_if(candidates, [](const Candidate& c) { return !c.is_named; });
    }
    return candidates;
}

/// The moments the foot comes down: walking its height curve once round from its highest
/// pose, a plant each time it falls through a quarter of its range after rising past 60 %.
void add_foot_plants(const Candidate& foot, std::size_t event, float duration,
                     std::vector<Plant>& plants) {
    std::size_t hi = 0;
    float lowest = foot.positions[0].z;
    for (std::size_t k = 0; k < pose_count; ++k) {
        const float z = foot.positions[k].z;
        if (z >= foot.positions[hi].z) {
            hi = k;
        }
        lowest = std::min(lowest, z);
    }
    const float range = foot.positions[hi].z - lowest;
    if (range <= flat_range) {
        return;
    }
    // The gap between the two heights keeps small wobbles from counting as steps: with a lowest
    // point of 0 and a range of 10, a plant needs a fall to 2.5 and the next one a rise to 6
    // first.
    const float down = lowest + 0.25f * range;
    const float up = lowest + 0.6f * range;
    // Armed from the start because the round begins at the highest pose.
    bool is_armed = true;
    // Runs to `pose_count` inclusive, so the last step leads back to the highest pose and the seam
    // of the cycle is covered.
    for (std::size_t d = 1; d <= pose_count; ++d) {
        const std::size_t c = (hi + d) % pose_count;
        const std::size_t b = (hi + d - 1) % pose_count;
        const float zc = foot.positions[c].z;
        const float zb = foot.positions[b].z;
        if (is_armed && zc <= down) {
            // Interpolates the crossing between the two poses. While armed the previous height
            // lies above `down`, so the divisor is positive. Heights 4 and 2 with `down` at 2.5
            // and b = 35 give 35.75, which is 715 ms of a 1440 ms walk.
            const float at = static_cast<float>(b) + (zb - down) / (zb - zc);
            // A crossing right at the end of the cycle gives the full duration, which `fmod` turns
            // into 0.
            float time = std::fmod(at / static_cast<float>(pose_count) * duration, duration);
            if (time < 0.0f) {
                time += duration;
            }
            plants.push_back(Plant{event, foot.node, time});
            is_armed = false;
        } else if (!is_armed && zc >= up) {
            is_armed = true;
        }
    }
}

bool is_foot_name(std::string_view name) {
    const std::string lowered = lower_ascii(name);
    return std::ranges::any_of(std::array<std::string_view, 4>{"foot", "feet", "toe", "paw"},
                               [&](std::string_view word) { return lowered.contains(word); });
}

/// `text` with A to Z lowered and every other byte kept.
std::string lower_ascii(std::string_view text) {
    std::string lowered(text);
    std::ranges::transform(lowered, lowered.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lowered;
}

}  // namespace

}  // namespace vornhall::wc3
