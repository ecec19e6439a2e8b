#pragma once
// The ready check before the gates of an arena open. Each player walks up to a ready button
// of their team (a model the arena scenery marks with `ReadyButton`) and clicks it, or the
// plate over it: within 6 m of the button the client asks the server to count the player
// ready, farther away it says "You are too far away". A plate floats over every button of the
// player's own team with what to do ("<Click when ready>", "<Waiting for the others>",
// "<Everyone is ready>"), its title lit while the mouse is over the button or the plate, and
// the cursor turns into the hand there; a plate hides while it would meet a shown notice or
// the gates' countdown (`KeepsPlatesClear`). The server's readiness events make the buttons play
// their press, and notices near the top of the screen say who is ready and when the gates
// open (that one counting down with the match corner until they do); they fade out in their
// fifth second, and stand below a bar across the top of the screen (a watched replay's) while
// it shows. The notice column is the match's `BannerColumn`, so callout banners share it.
//
// Sections: Plugin · State · Notices · Hover · Plates

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/render/camera.hpp"

#include "client/play/input/cursor_ray.hpp"
#include "client/play/scenery/markers.hpp"
#include "net/message.hpp"

namespace vornhall::session {
struct GameSession;
}  // namespace vornhall::session

namespace vornhall::play {

// --- Plugin ---

/// Adds `Readiness` and `Notices` (both reset when the world is left), the notice column on
/// entering a match, the cursor's reset on leaving it, and the ready chain in Update after
/// `PlaySet::Input` (in no phase) while the state is Match: the server's readiness events,
/// new plates, the hovered button, the click's request, the plates' places and texts, the
/// notices' ageing; and the column's place after `TopBarSet::Published`. Needs the network
/// module, `Content`, `CastFeedback`, `WorldCursor`; reads `Orbit`, `menu::MenuState`,
/// `Sounds`, `ui::HoverMap`, `TopBar` when present.
struct ReadyPlugin {
    void build(ecs::App& app) const;
};

// --- State ---

/// The client's state of the ready check (resource; reset when the world is left).
struct Readiness {
    /// The units the server reported ready, in report order, each once.
    std::vector<std::uint16_t> ready;
    /// The ready button under the mouse cursor, while a click would ask to be ready.
    std::optional<ecs::Entity> hovered;
    /// The server reported that everyone is ready.
    bool everyone = false;
    bool operator==(const Readiness&) const = default;
};

/// The greatest distance in the plane (metres) between the hero and a button's point at which
/// a click asks to be ready.
inline constexpr float ready_reach = 6.0f;

/// The player-facing refusal of a click too far from the button (or without a hero).
inline constexpr std::string_view too_far_text = "You are too far away";

/// The number the gates' notice shows: the whole seconds from `now` (fractional server ticks)
/// to `gates` as every gates countdown rounds them (`gates_seconds_shown`), at least 1; 1
/// while the clock is not synchronised.
[[nodiscard]] std::uint64_t gates_countdown(std::uint64_t gates, double now,
                                            bool is_synced) noexcept;

/// The number of the everyone-ready notice at `now`, counting down on the gates' clock
/// (`gates_seconds_left`) as the match corner and the big countdown do; from `gates`, the tick
/// the server named, while no snapshot gives the gates' tick, as `gates_countdown`. None once
/// the gates have opened: the notice has had its time.
[[nodiscard]] std::optional<std::uint64_t> everyone_ready_seconds(
    const session::GameSession& session, std::uint64_t gates, net::Clock::time_point now);

/// The notice of `unit` getting ready: "You are ready" for the local unit, "{name} is ready"
/// with its roster name, else "Unit {id} is ready"; `session` may be null.
[[nodiscard]] std::string ready_notice(const session::GameSession* session, std::uint16_t unit);

/// The notice of everyone being ready, with the gates' countdown.
[[nodiscard]] std::string everyone_ready_notice(std::uint64_t seconds);

// --- Notices ---

/// One notice line's text and when it was added.
struct Notice {
    std::string text;
    net::Clock::time_point added_at{};
    /// The everyone-ready notice's gates tick, whose countdown its text follows until the
    /// gates open; none for the other notices.
    std::optional<std::uint64_t> gates;
    bool operator==(const Notice&) const = default;
};

/// The last ready notices, oldest first (resource; at most `most_notices`).
struct Notices {
    std::deque<Notice> entries;
    bool operator==(const Notices&) const = default;
};

/// Notices kept at most; their lifetime and the seconds of it they fade out over.
inline constexpr std::size_t most_notices = 4;
inline constexpr double notice_seconds = 5.0;
inline constexpr double notice_fade_seconds = 1.0;

/// Adds `text` at the back, stamped `now`, and drops the oldest while more than four remain;
/// `gates` makes it the everyone-ready notice counting down to that tick.
void push_notice(Notices& notices, std::string text, net::Clock::time_point now,
                 std::optional<std::uint64_t> gates = std::nullopt);

/// One text line of the notice column: which notice, counted from the oldest, it shows.
struct NoticeLine {
    std::uint64_t slot = 0;
    bool operator==(const NoticeLine&) const = default;
};

// --- Hover ---

/// The heights above a button's base at which the cursor's ray is measured.
inline constexpr float ready_sample_heights[] = {0.3f, 0.9f};
/// The greatest distance (metres) from the ray at which a button is hovered.
inline constexpr float ready_pick_radius = 0.8f;

/// The world point (y up) of a point `at` of the arena's floor plan at `height`.
[[nodiscard]] glm::vec3 plan_to_world(content::Vec2 at, float height) noexcept;

/// The button of `team` that `ray` passes closest, within `ready_pick_radius`; the first of
/// equal distances; none for an unknown team.
[[nodiscard]] std::optional<ecs::Entity> pick_ready_button(
    const ecs::Query<ecs::Entity, const ReadyButton&>& buttons, std::optional<std::uint8_t> team,
    const render::Ray& ray);

// --- Plates ---

// The plates' markers keep to a namespace of their own, apart from the nameplates'.
namespace ready {

/// On a plate's root: the ready button it floats over.
struct ButtonPlate {
    ecs::Entity button;
    bool operator==(const ButtonPlate&) const = default;
};

/// Marker of a plate's title ("Ready").
struct PlateName {
    bool operator==(const PlateName&) const = default;
};

/// Marker of a plate's hint (what to do).
struct PlateHint {
    bool operator==(const PlateHint&) const = default;
};

}  // namespace ready

/// The plates' hints.
inline constexpr std::string_view click_hint = "<Click when ready>";
inline constexpr std::string_view waiting_hint = "<Waiting for the others>";
inline constexpr std::string_view everyone_hint = "<Everyone is ready>";

/// How far above a button's base (metres) its plate's bottom edge stands.
inline constexpr float plate_lift = 1.9f;

/// The hint every plate shows: everyone ready, the local unit ready and waiting, or the call
/// to click; `session` may be null.
[[nodiscard]] std::string_view ready_hint(const session::GameSession* session,
                                          const Readiness& readiness);

}  // namespace vornhall::play
