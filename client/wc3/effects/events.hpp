#pragma once
// The model events' records on model entities: how far an instance's animation has walked its
// event keys (`EventCursor`, made with every instance) and the one-shot models that play their
// sequence once and go (`OneShot`). The event player and the one-shot removal work on them.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace vornhall::wc3 {

/// How far an instance's animation has walked its event keys (component, beside
/// `ModelEffects`; made empty with the instance).
struct EventCursor {
    /// The sequence index and model time (ms) reached last frame; none before the first.
    std::optional<std::pair<std::uint64_t, std::uint32_t>> last;
    /// When a sound event with that key last played on this instance (elapsed seconds).
    std::unordered_map<std::string, float> sound_times;
    bool operator==(const EventCursor&) const = default;
};

/// A model that plays its sequence once and then goes (component; inserted with the model by
/// the feature that spawns it).
struct OneShot {
    /// Seconds since the sequence played out; starts at 0.
    float linger = 0.0f;
    bool operator==(const OneShot&) const = default;
};

}  // namespace vornhall::wc3
