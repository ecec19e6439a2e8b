#pragma once
// Town NPCs that call out lines by themselves: a line every so often, in written order, with
// a random spread so that NPCs do not speak in step, and, when their barks say so, a hello
// as soon as the player's unit comes within talking range. Each line goes to the chat as
// the NPC's `NpcSays`.

#include <cstdint>
#include <optional>

#include "engine/app/app.hpp"

namespace vornhall::play {

/// Adds, in the town and after `NpcMotionSystems`, the chain `add_barkers` then
/// `play_barks`.
struct BarksPlugin {
    void build(ecs::App& app) const;
};

/// The bark state of a town NPC that has barks (component).
struct Barker {
    /// Barks said so far; the next line is `lines[next_line % lines.size()]`.
    std::uint64_t next_line = 0;
    /// The state of the NPC's random sequence (SplitMix64).
    std::uint64_t rng = 0;
    /// Seconds left until the next timed bark; may go below zero.
    float timer = 0.0f;
    /// The hello latch: set once the player is seen within the talk range, cleared once seen
    /// beyond 1.5 times it, unchanged in between.
    bool near = false;
    bool operator==(const Barker&) const = default;
};

/// A new barker seeded with `seed`: one draw made, first bark after (0.2 + 0.6·u)·`every`.
[[nodiscard]] Barker make_barker(std::uint64_t seed, float every) noexcept;

/// The seed of an NPC added at `epoch_ns` (nanoseconds since 1970): the time XOR the entity's
/// 64-bit id.
[[nodiscard]] std::uint64_t bark_seed(std::uint64_t epoch_ns, ecs::Entity npc) noexcept;

/// Where the player stands for an NPC's barks.
enum class BarkZone : std::uint8_t {
    /// Within the talk range.
    Near = 0,
    /// Beyond the range, within 1.5 times it.
    Middle = 1,
    /// Farther, or no player's unit known.
    Far = 2,
};

/// One frame of a barker: runs the timer down by `dt`, keeps the hello latch and, when it
/// barks now, takes the next line (its count, to be taken modulo the lines) and sets the timer
/// to (0.75 + 0.5·u)·`every`; none when it stays quiet.
[[nodiscard]] std::optional<std::uint64_t> step_barker(Barker& barker, BarkZone zone,
                                                       bool is_hello, float every,
                                                       float dt) noexcept;

}  // namespace vornhall::play
