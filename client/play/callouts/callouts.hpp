#pragma once
// Callouts: the ping wheel with which a player tells teammates "danger here", "attack",
// "assist me", "out of mana" or "I'm CC'd", and the showing of the callouts that the server
// relays to the team. Holding the "Communication wheel" key opens a radial menu centred on the
// pointer; letting go (or a left click) sends the hovered choice within a rate limit of three
// pings and a five-second refill. Every callout heard is shown as a team chat line, a sound,
// a banner near the top, a ping lying on the arena floor and, for an attack on an opponent, a
// mark over that opponent's head.
//
// Sections: Plugin · Components and resources · Choices and segments · Sending · Showing

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/core/clock.hpp"
#include "engine/render/asset_store.hpp"
#include "engine/render/fwd.hpp"
#include "engine/ui/color.hpp"

#include "client/play/shared/callout_wheel.hpp"
#include "client/play/shared/prelude.hpp"
#include "protocol/client_messages.hpp"

namespace vornhall::session {
struct GameSession;
}  // namespace vornhall::session

namespace vornhall::content {
struct Pack;
}  // namespace vornhall::content

namespace vornhall::settings {
struct WheelChoices;
}  // namespace vornhall::settings

namespace vornhall::play {

// --- Plugin ---

/// Adds `CalloutWheel` (reset on leaving the world), the ping mesh at start-up, the wheel's
/// input in `PlaySet::Input` (in a match, not while a recording is watched) and, chained in
/// `PlaySet::Present`: the wheel's drawing, the showing of heard callouts, the banners' fade,
/// the marks' placing and the floor pings' animation. Registers `ShowLine` and
/// `wc3::SoundCue` too, which it writes.
struct CalloutsPlugin {
    void build(ecs::App& app) const;
};

// --- Components and resources ---

/// The wheel's interface root, with the open wheel it was built from (component).
struct WheelRoot {
    std::optional<std::size_t> hovered;
    std::vector<CalloutKind> choices;
    std::optional<PingTarget> target;
    std::optional<PingPoint> point;
    glm::vec2 centre{0.0f};
    bool operator==(const WheelRoot&) const = default;
};

/// The single interface column that holds the callout banners (component). In a match it is
/// the ready notices' column (`ReadyPlugin`), so banners stand below the ready notices.
struct BannerColumn {
    bool operator==(const BannerColumn&) const = default;
};

/// One callout banner in the column (component).
struct Banner {
    MonotonicClock::time_point shown_at{};
    bool operator==(const Banner&) const = default;
};

/// One ping lying on the arena floor (component).
struct FloorPing {
    /// The callout's icon, taken out once the ping's material is made.
    std::optional<render::Handle<render::Image>> icon;
    /// The ping's own material, made by the first animation that sees it.
    std::optional<render::Handle<render::StandardMaterial>> material;
    MonotonicClock::time_point shown_at{};
    bool operator==(const FloorPing&) const = default;
};

/// The mark over an attacked opponent (component; at most one exists).
struct Mark {
    /// Ten seconds after it was spawned.
    MonotonicClock::time_point expires{};
    /// The marked opponent.
    std::uint16_t unit = 0;
    bool operator==(const Mark&) const = default;
};

/// The floor pings' flat 2 m square (resource, made at start-up).
struct PingMesh {
    render::Handle<render::Mesh> mesh;
};

// --- Choices and segments ---

/// A kind's name, which finds its icon and its sound ("danger", "attack", ...).
[[nodiscard]] std::string_view kind_name(CalloutKind kind) noexcept;
/// A kind's label on the wheel's ring.
[[nodiscard]] std::string_view ring_label(CalloutKind kind) noexcept;
/// A kind's colour (sRGB, alpha 1).
[[nodiscard]] ui::Color kind_color(CalloutKind kind) noexcept;
/// The hub's text while the kind is hovered ("Attack {}" takes the target's name).
[[nodiscard]] std::string hub_text(CalloutKind kind, const std::optional<PingTarget>& target);

/// A wheel segment, in turns clockwise from straight up.
struct Segment {
    float start = 0.0f;
    float end = 0.0f;
    bool operator==(const Segment&) const = default;
};

/// The segments of `count` choices: the first three at the top, right and bottom, the rest
/// sharing the left half; each segment runs between the midpoints to its neighbours.
[[nodiscard]] std::vector<Segment> wheel_segments(std::size_t count);

/// The segment under a pointer `offset` from the centre (interface units, y down): none
/// without an offset or inside the 50-unit dead zone.
[[nodiscard]] std::optional<std::size_t> hovered_segment(std::optional<glm::vec2> offset,
                                                         std::size_t count);

/// The callouts the wheel offers: Danger, Attack, Assist, then Out of mana (switched on and
/// the hero uses mana), then Controlled (switched on).
[[nodiscard]] std::vector<CalloutKind> offer_choices(const WheelChoices& wheel, bool uses_mana);

/// Whether the local hero's class uses mana (false without a local unit or roster entry).
[[nodiscard]] bool local_hero_uses_mana(const session::GameSession& session,
                                        const content::Pack& pack);

/// The local player's opponents in arena order, as the unit frames number them (at most 5).
[[nodiscard]] std::vector<std::uint16_t> zizor_opponents(const session::GameSession* session);

// --- Sending ---

/// A world point (renderer axes, y up) in centimetres: each value rounded half away from zero
/// and saturated to 16 bits; a value that is not finite becomes 0.
[[nodiscard]] PingPoint quantise_point(glm::vec3 world) noexcept;

/// The living opponent within 5 m across and 2.5 m up or down of `point` nearest across it,
/// in the newest snapshot; ties keep the earlier in arena order.
[[nodiscard]] std::optional<PingTarget> nearest_opponent(const session::GameSession& session,
                                                         PingPoint point);

/// What the wheel's hovered choice sends; none without a hover or a point it needs.
[[nodiscard]] std::optional<protocol::Callout> chosen_callout(const CalloutWheel& wheel);

/// Takes a ping token at `now` (making the limiter on first use): none when allowed, else
/// the whole seconds to wait (at least 1). A refusal changes nothing.
[[nodiscard]] std::optional<std::uint64_t> take_ping_token(std::optional<PingLimiter>& limiter,
                                                           MonotonicClock::time_point now);

/// The feedback line of a refused ping.
[[nodiscard]] std::string wait_text(std::uint64_t seconds);

// --- Showing ---

/// The kind a heard callout shows as.
[[nodiscard]] CalloutKind heard_kind(const protocol::Callout& call) noexcept;

/// The floor point of a heard callout (the opponent's own position for an attack on it);
/// none for the alerts.
[[nodiscard]] std::optional<PingPoint> heard_point(const protocol::Callout& call) noexcept;

/// The attacked unit of a heard callout, if it names one.
[[nodiscard]] std::optional<std::uint16_t> heard_unit(const protocol::Callout& call) noexcept;

/// The text a heard callout shows, with the sender's unit (for the mana) and the opponents.
[[nodiscard]] std::string callout_text(const protocol::Callout& call,
                                       const session::GameSession& session,
                                       const content::Pack& pack, std::uint16_t sender,
                                       std::span<const std::uint16_t> opponents);

/// The mana per cent of "I'm out of mana ({}%)": round(current × 100 / max(maximum, 1)),
/// halves away from zero, within 0 to 100.
[[nodiscard]] int mana_percent(float current, float maximum) noexcept;

/// A floor ping's scale at `age` seconds: 1.26 at first, 0.7 from 0.15 s on.
[[nodiscard]] float floor_ping_scale(float age) noexcept;
/// A floor ping's alpha at `age` seconds: 1 until 0.5 s, then to 0 at 1.2 s.
[[nodiscard]] float floor_ping_alpha(float age) noexcept;
/// A banner's alpha at `age` seconds: 1 for 4 s, then to 0 at 5 s.
[[nodiscard]] float banner_alpha(float age) noexcept;

}  // namespace vornhall::play
