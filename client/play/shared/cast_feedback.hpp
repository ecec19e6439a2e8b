#pragma once
// Why an action did not happen, in one short sentence, and what the client predicts of its own
// cast until the server answers. The client's checks give a `LocalRefusal`, the server's tick
// events a `ServerRefusal` code; both end as a text pushed into `CastFeedback`, which the HUD
// shows for 2 seconds. `CastFeedback::push` is also how any feature shows a one-line error.
//
//     feedback->push(local_refusal_text(LocalRefusal::OutOfRange), clock_now(*net));

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ecs/ecs.hpp"

#include "content/ids.hpp"
#include "net/message.hpp"

namespace vornhall::content {
struct Pack;
}  // namespace vornhall::content

namespace vornhall::online {
struct NetState;
struct ServerEvent;
}  // namespace vornhall::online

namespace vornhall::play {

struct Content;

// --- Refusal codes ---

/// Why the client's own checks refuse an action; the value is the code (0 to 33).
enum class LocalRefusal : std::uint8_t {
    Dead = 0,
    MatchOver = 1,
    AlreadyCasting = 2,
    NotReady = 3,
    NoRage = 4,
    NoMana = 5,
    NoTarget = 6,
    InvalidTarget = 7,
    OutOfRange = 8,
    TooClose = 9,
    NoEnergy = 10,
    CantUseYet = 11,
    CantCastNow = 12,
    CantDoNow = 13,
    NeedsComboPoints = 14,
    NotBehind = 15,
    NotFacedByTarget = 16,
    NotStealthed = 17,
    InCombat = 18,
    TargetInCombat = 19,
    PetDead = 20,
    NoFocus = 21,
    NoRunes = 22,
    NoRunicPower = 23,
    PetAlive = 24,
    NoCircle = 25,
    NoOwnEffects = 26,
    WrongForm = 27,
    NoOwnHeals = 28,
    NotOnSelf = 29,
    NotInParty = 30,
    NoEnemiesNear = 31,
    NotInFront = 32,
    ImmuneTarget = 33,
};

/// The player's text of a local refusal ("Out of range").
[[nodiscard]] std::string_view local_refusal_text(LocalRefusal code) noexcept;

/// The server's refusal codes (the tag of the tick event's reason, 0 to 25) that need more
/// than a fixed text.
namespace server_refusal {
/// The detail names the control the hero is under (`Control` order).
inline constexpr std::uint8_t controlled = 4;
/// The detail names the locked school (`School` order).
inline constexpr std::uint8_t school_locked = 5;
/// The spell's resource ran short.
inline constexpr std::uint8_t no_resource = 10;
/// One of the spell's conditions failed.
inline constexpr std::uint8_t condition = 16;
/// The highest code.
inline constexpr std::uint8_t last = 25;
}  // namespace server_refusal

/// The player's text of a server refusal of `spell` with `code` and `detail`; none for a spell
/// outside the pack, a detail outside the table of code 4 or 5, or an unknown code.
[[nodiscard]] std::optional<std::string> server_cast_refusal_text(std::uint8_t code,
                                                                  std::uint8_t detail,
                                                                  content::SpellId spell,
                                                                  const content::Pack& pack);

// --- Cast feedback ---

/// The refusal texts the HUD shows and the client's predictions of its own cast (resource).
/// Times are readings of the program clock (`clock_now`). Reset when the world is left.
struct CastFeedback {
    /// A pushed text and when it was pushed.
    struct Line {
        std::string text;
        net::Clock::time_point at{};
        bool operator==(const Line&) const = default;
    };
    /// A cast predicted when the action was sent.
    struct Casting {
        net::Clock::time_point started{};
        content::SpellId spell = 0;
        /// Seconds.
        double cast_time = 0.0;
        bool operator==(const Casting&) const = default;
    };
    /// An action sent ahead because it becomes ready within the queue window.
    struct Queued {
        content::SpellId spell = 0;
        net::Clock::time_point at{};
        bool operator==(const Queued&) const = default;
    };

    /// How long a pushed line lasts, seconds.
    static constexpr double line_life = 2.0;
    /// Within this many seconds the same text neither restarts `shown_at` nor raises `fresh`.
    static constexpr double repeat_quiet = 1.5;
    /// Lines kept at most.
    static constexpr std::size_t most_lines = 3;

    /// The last texts pushed, oldest first.
    std::deque<Line> recent;
    /// The text now shown.
    std::optional<std::string> message;
    /// When `message` was last set.
    net::Clock::time_point shown_at{};
    /// The local hero's cast as predicted; cleared by the server's events or by the HUD.
    std::optional<Casting> casting;
    /// When the client last sent an action that starts the global cooldown.
    std::optional<net::Clock::time_point> global_cooldown_at;
    /// The action queued by the cast attempt.
    std::optional<Queued> queued;
    /// The last spell the input sent and when; cleared when the server starts or refuses a
    /// cast of the local unit.
    std::optional<Queued> last_sent;
    /// `message` has just changed; the HUD takes it (reads and clears it) every frame.
    bool fresh = false;

    /// Shows `text`: drops earlier lines of the same text and lines 2 s old or older, sets
    /// `message` (and raises `fresh`) unless the same text was shown less than 1.5 s ago, and
    /// appends the line, keeping the newest three.
    void push(std::string_view text, net::Clock::time_point now);

    bool operator==(const CastFeedback&) const = default;
};

// --- Systems ---

/// Turns the server's tick events about the local unit into texts and clears the predictions
/// they settle (runs in `PlaySet::Present`). Without a session that knows its local unit the
/// frame's events are only marked read.
void show_server_refusals(ecs::NonSend<online::NetState> net,
                          ecs::MessageReader<online::ServerEvent> events,
                          ecs::Res<Content> content, ecs::ResMut<CastFeedback> feedback);

/// Puts `CastFeedback` back to its default (runs when the world is left).
void reset_cast_feedback(ecs::ResMut<CastFeedback> feedback);

}  // namespace vornhall::play
