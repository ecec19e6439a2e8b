#pragma once
// Fishing at the town's water, as the local player plays it. The Jump binding casts the line
// by a fishing water, strikes after a bite and tries to land the hooked fish; each press is a
// fishing request to the server, whose fishing events move the line through its states. The
// server decides every catch: the client only shows the prompt, the catch bar (`bar.hpp`) and
// the card with the result (`toast.hpp`), and keeps the account's catches read over HTTP.
//
// Sections: Plugin -- Resources -- Components -- Requests

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"

#include "client/account/calls.hpp"
#include "content/fishing/fish_content.hpp"
#include "content/zizor/shape.hpp"
#include "content/zizor/vec2.hpp"
#include "net/message.hpp"
#include "protocol/client_messages.hpp"

namespace vornhall::play::fishing {

// --- Plugin ---

/// Reads the built-in fish text into `FishStock`, adds the lines (`lines.hpp`), the catch bar,
/// the catch card, the trophy swimmers (`trophy.hpp`) and the water's murmur (`water.hpp`),
/// creates the shared fishing resources (put back to their start values whenever the world is
/// left), runs `press_fish_key` in `PlaySet::Input` and the fishing chain in
/// `PlaySet::Present`: the account's catches, the server's events, the spot, the stale-line
/// cancel, the facing and the prompt.
struct FishingPlugin {
    void build(ecs::App& app) const;
};

/// The fishing chain's set (`Line`, in `PlaySet::Present`). After it, `MyLine`, `Spooked`,
/// `ByTheWater`, `FacingTheWater`, `Haul` and the prompt hold this frame's key, server events
/// and hero. `BarRise` (PostUpdate, after the layout): the catch bar has risen above the frames,
/// and the catch card rises after it.
enum class FishingSet : std::uint8_t { Line, BarRise };

/// The prompt's text; the placeholder takes the Jump binding's display text.
inline constexpr std::string_view prompt_format = "Press [{}] to fish";

/// How far the hero may move from where the line was cast before it is taken back, metres.
inline constexpr float line_slack_metres = 0.3f;

/// How long a cast may wait for its bobber to land before it is taken back.
inline constexpr std::chrono::seconds landing_wait{2};

// --- Resources ---

/// The checked fish content read from the built-in text when the app was built (resource);
/// empty when it failed to load. Never reset.
struct FishStock {
    std::optional<content::fishing::FishContent> content;
};

/// The fishing water within reach of the local hero (resource): its index in the current
/// map's list of fishing waters; none away from every water, without a map, session or hero.
struct ByTheWater {
    std::optional<std::size_t> water;
    bool operator==(const ByTheWater&) const = default;
};

/// Where the hero should face while a line is out (resource): a unit vector in the map's
/// plane (x east, y north); none otherwise. The movement input turns the hero to it while
/// no movement key is held.
struct FacingTheWater {
    std::optional<content::Vec2> direction;
};

namespace line {
/// No line out (the start).
struct Idle {
    bool operator==(const Idle&) const = default;
};
/// A line is out: cast, waiting, bitten or hooked.
struct Out {
    /// When the line was cast (monotonic clock).
    net::Clock::time_point cast_at{};
    /// The catch bar of the current bite; meaningful only while `bite_at` is set.
    content::fishing::BarTuning tuning;
    /// When the fish was hooked: the catch bar's start. Set only while `bite_at` is set.
    std::optional<net::Clock::time_point> hooked_at;
    /// When the current bite came.
    std::optional<net::Clock::time_point> bite_at;
    /// Where the hero stood at the cast, map metres.
    content::Vec2 cast_from;
    /// Toward the water's centre at the cast, then toward the bobber once it landed.
    content::Vec2 facing{0.0f, 1.0f};
    /// The server reported the bobber in the water, or a bite.
    bool landed = false;
    bool operator==(const Out&) const = default;
};
/// The player struck before any bite or tried to land the fish; waiting for the result.
struct Reeled {
    bool operator==(const Reeled&) const = default;
};
}  // namespace line

/// The local player's line (resource).
struct MyLine {
    std::variant<line::Idle, line::Out, line::Reeled> state;

    [[nodiscard]] bool is_idle() const noexcept {
        return std::holds_alternative<line::Idle>(state);
    }
    /// The line while it is out, else null.
    [[nodiscard]] const line::Out* out() const noexcept { return std::get_if<line::Out>(&state); }
    [[nodiscard]] line::Out* out() noexcept { return std::get_if<line::Out>(&state); }
    bool operator==(const MyLine&) const = default;
};

/// The player struck before any bite (resource); the catch card consumes it.
struct Spooked {
    bool is_spooked = false;
    bool operator==(const Spooked&) const = default;
};

/// The account's catches as this client knows them (resource).
struct Haul {
    /// Absent until they have been read from the server.
    std::optional<std::vector<account::CaughtFish>> catches;
    /// The catches call while it runs.
    std::optional<account::PendingCall<account::CallResult<account::Catches>>> pending;
    /// The call has been started in this visit to the world.
    bool requested = false;
};

// --- Components ---

/// Marker of the prompt's text node.
struct FishPrompt {
    bool operator==(const FishPrompt&) const = default;
};

// --- Requests ---

/// Whole milliseconds from `from` to `to`: 0 when `from` lies after `to`, saturated at the
/// largest 32-bit value.
[[nodiscard]] std::uint32_t millis_between(net::Clock::time_point from,
                                           net::Clock::time_point to) noexcept;

/// The request the fishing key would send now: `Cast` when idle; nothing when reeled or while
/// the bobber is in the air; `Hook` (0 before a bite, else the milliseconds since the bite);
/// `Land` with the milliseconds since the hook.
[[nodiscard]] std::optional<protocol::FishingAction> next_fishing_action(
    const MyLine& line, net::Clock::time_point now);

/// The unit vector from `from` toward the water's centre (a circle's centre, a polygon's mean
/// corner); none when `from` is the centre or a value is not finite.
[[nodiscard]] std::optional<content::Vec2> direction_to_water(content::Vec2 from,
                                                              const content::ConvexShape& water);

}  // namespace vornhall::play::fishing
