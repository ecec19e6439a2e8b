#pragma once
// The end of every match: the server's final score is held as `FinalScore`, the screen dims,
// a banner names the result, then the scoreboard window shows both teams' totals on five
// meters with bars growing row by row and the player's rating counting up. In a Solo Shuffle
// the window also shows the round, the record and the countdown to the next round. From the
// window the player queues again, watches the replay or leaves. Everything on screen derives
// from `FinalScore`, `ShuffleStanding`, `Shown` and `Reveal`; the reveal runs on the real-time
// clock, the Solo Shuffle countdown on the network's monotonic clock.
//
// Index: Plugin · Final score · Views and reveal · Window components · Texts

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"

#include "net/message.hpp"
#include "protocol/records.hpp"

namespace vornhall::play::scoreboard {

// --- Plugin ---

/// Registers `FinalScore`, `ShuffleStanding`, `Shown` and `Reveal` (each put back to its
/// default when `InWorld` is left), spawns the window and the result banner on entering
/// `InWorld`, and runs the scoreboard's chain of thirteen systems in `PlaySet::Present`; adds
/// `HistoryPlugin` and `GraphsPlugin` (the graphs view's panel, after the table). Reads
/// the network's `NetState`, `Content`, `Visuals` and `Icons`; registers no message types
/// (`ServerEvent`, `Toast` and `wc3::SoundCue` belong to their owners).
struct ScoreboardPlugin {
    void build(ecs::App& app) const;
};

/// The scoreboard's sets in `PlaySet::Present`.
enum class ScoreboardSystems : std::uint8_t {
    /// The whole chain: after it the frame's result, window, table, reveal, sounds and Solo
    /// Shuffle line are shown.
    Chain,
    /// The table: after it the title, length line and body show the frame's result, view and
    /// friends list (the graphs fill their panel after it).
    Table,
};

// --- Final score ---

/// One unit's totals in a final score.
struct HeroTotals {
    /// The unit's id in the match (for a kept match: the hero's position in its record).
    std::uint16_t unit = 0;
    std::uint64_t damage = 0;
    std::uint64_t taken = 0;
    std::uint64_t absorbed = 0;
    std::uint64_t healing = 0;
    std::uint32_t killing_blows = 0;
    std::uint32_t interrupts = 0;

    bool operator==(const HeroTotals&) const = default;
};

/// A rated unit's rating before and after the match.
struct RatingChange {
    std::uint16_t unit = 0;
    std::uint16_t before = 0;
    std::uint16_t after = 0;

    bool operator==(const RatingChange&) const = default;
};

/// A player's Solo Shuffle rounds.
struct RoundRecord {
    std::uint8_t wins = 0;
    std::uint8_t losses = 0;
    std::uint8_t draws = 0;

    bool operator==(const RoundRecord&) const = default;
};

/// One player's line of a Solo Shuffle standing.
struct ShuffleEntry {
    std::uint16_t unit = 0;
    RoundRecord record;

    bool operator==(const ShuffleEntry&) const = default;
};

/// A Solo Shuffle standing.
struct ShuffleTable {
    std::vector<ShuffleEntry> entries;
    /// The unit whose player left and so ended the Solo Shuffle.
    std::optional<std::uint16_t> left;
    /// The Solo Shuffle has ended.
    bool over = false;
    /// The current round's number.
    std::uint8_t round = 0;
    std::uint8_t rounds = 0;

    bool operator==(const ShuffleTable&) const = default;
};

/// The final score of one match or Solo Shuffle round.
struct MatchOutcome {
    /// One entry per unit, in the server's order.
    std::vector<HeroTotals> heroes;
    /// One entry per rated unit; empty for an unrated match.
    std::vector<RatingChange> ratings;
    /// The names of those who watched.
    std::vector<std::string> spectators;
    /// The standing after this round; none outside a Solo Shuffle.
    std::optional<ShuffleTable> shuffle;
    /// The match's id as the server sent it; the rounds of one Solo Shuffle share it.
    std::uint64_t match_id = 0;
    /// The server tick at which the match (or round) ended, as far as the client can tell:
    /// the game session's estimate of the server's tick when the result arrived, never
    /// below its newest snapshot's tick; 0 without a session. A newer snapshot in a phase
    /// other than over means the next round has begun.
    std::uint64_t ended_at = 0;
    /// The match's length in ticks (30 a second).
    std::uint64_t length = 0;
    /// The winning team's index; none for a draw.
    std::optional<std::uint8_t> winner;

    bool operator==(const MatchOutcome&) const = default;
};

/// Tells one final score from another: the match's id and, in a Solo Shuffle, the round
/// whose score it is. The same result delivered again has the same key.
struct ResultKey {
    std::uint64_t match_id = 0;
    std::optional<std::uint8_t> round;

    bool operator==(const ResultKey&) const = default;
};

/// The key of `outcome`: its `match_id` and its Solo Shuffle table's round (none outside a
/// Solo Shuffle).
[[nodiscard]] ResultKey result_key(const MatchOutcome& outcome);

/// One hero as the scoreboard looks it up.
struct RosterHero {
    std::string name;
    /// The hero's class is one of the content pack's classes.
    bool class_known = false;
    /// The class index in the content pack (meaningful with `class_known`).
    std::uint8_t class_index = 0;
    /// The unit (for a kept match: the hero's position in its record).
    std::uint16_t unit = 0;
    /// Played by the computer.
    bool bot = false;
    std::uint8_t team = 0;

    bool operator==(const RosterHero&) const = default;
};

/// The heroes of a match with the player's own unit and team.
struct ScoreRoster {
    std::vector<RosterHero> heroes;
    std::optional<std::uint16_t> own;
    std::optional<std::uint8_t> own_team;

    bool operator==(const ScoreRoster&) const = default;
};

/// The result the scoreboard shows (resource). The scoreboard is up while `outcome` holds one.
/// The music, the game menu and the match history read it too.
struct FinalScore {
    std::optional<MatchOutcome> outcome;
    /// Present only for a match opened from the match history.
    std::optional<ScoreRoster> kept;

    bool operator==(const FinalScore&) const = default;
};

/// The latest Solo Shuffle standing (resource), read by the HUD, the game menu and the leaving
/// of a Solo Shuffle too.
struct ShuffleStanding {
    std::optional<ShuffleTable> table;
    /// When the last round ended on this client (the network's monotonic clock).
    std::optional<net::Clock::time_point> since;

    bool operator==(const ShuffleStanding&) const = default;
};

/// The final score of a server result, copied field by field.
[[nodiscard]] MatchOutcome outcome_of(const protocol::MatchResult& result);

/// The standing of a server Solo Shuffle progress message.
[[nodiscard]] ShuffleTable shuffle_table_of(const protocol::ShuffleProgress& progress);

// --- Views and reveal ---

/// The view of the scoreboard's body (resource): 0 to 4 the meters "Damage Done",
/// "Healing Done", "Damage Taken", "Interrupts" and "Killing Blows", `graphs` the graphs.
struct Shown {
    static constexpr std::uint8_t graphs = 255;
    std::uint8_t view = 0;

    bool operator==(const Shown&) const = default;
};

/// What the banner announces.
namespace reveal_outcome {
inline constexpr std::uint8_t victory = 0;
inline constexpr std::uint8_t defeat = 1;
inline constexpr std::uint8_t draw = 2;
/// A team won a match the player only watched.
inline constexpr std::uint8_t team_won = 3;
inline constexpr std::uint8_t none = 255;
}  // namespace reveal_outcome

/// The start of a running reveal.
struct RevealRun {
    /// The real-time clock in seconds when it began.
    float started = 0.0f;
    /// The key of the outcome it reveals (`result_key`).
    ResultKey key;

    bool operator==(const RevealRun&) const = default;
};

/// A rating before and after a match.
struct RatingPair {
    std::uint16_t before = 0;
    std::uint16_t after = 0;

    bool operator==(const RatingPair&) const = default;
};

/// The timeline of the result reveal (resource).
struct Reveal {
    /// Present while a reveal runs.
    std::optional<RevealRun> run;
    /// Seconds since `run->started`; 3600 for a result shown at once.
    float elapsed = 0.0f;
    /// The player's own rating change, when the outcome holds one.
    std::optional<RatingPair> rating;
    /// A `reveal_outcome` value.
    std::uint8_t outcome = reveal_outcome::none;
    /// The winning team (0 or 1), shown as this + 1 with `team_won`.
    std::uint8_t winner_team = 0;
    /// The result sound of this reveal has been handled.
    bool outcome_sound_done = false;
    /// The rating chime of this reveal has been handled.
    bool chime_done = false;
    /// Shown at once, without animation.
    bool instant = false;

    bool operator==(const Reveal&) const = default;
};

/// The elapsed time of a reveal shown at once, seconds.
inline constexpr float instant_elapsed = 3600.0f;

// --- Window components ---

/// Marker of the window's root.
struct ScoreboardRoot {};
/// Marker of the framed panel, shown by the reveal.
struct ScoreboardPanel {};
/// Marker of the title text.
struct ScoreboardTitle {};
/// Marker of the match-length text.
struct ScoreboardLength {};
/// Marker of the Solo Shuffle line.
struct ScoreboardShuffle {};
/// Marker of the body that holds the table or the graphs panel.
struct ScoreboardRows {};
/// Marker of the row of leave buttons.
struct LeaveButtons {};
/// Marker of the Queue Again button.
struct QueueAgainButton {};
/// The view a tab selects (a `Shown` value).
struct MeterTab {
    std::uint8_t view = 0;
    bool operator==(const MeterTab&) const = default;
};
/// Marker of the Graphs tab.
struct GraphsTab {};
/// Marker of the container the graphs fill in the graphs view.
struct GraphsPanel {};
/// Marker of the full-window dimming rectangle.
struct Dim {};
/// Marker of the result banner.
struct Banner {};
/// Marker of the banner's text.
struct BannerText {};
/// Marker of the line under the banner's text.
struct BannerRule {};
/// A meter bar of a table row.
struct BarFill {
    /// The row's position in the table (0 = first).
    std::size_t row = 0;
    /// The bar's final length as a fraction of its track, 0 to 1.
    float share = 0.0f;
    bool operator==(const BarFill&) const = default;
};
/// A rating text of a table row, counted from `before` to `after`.
struct RatingCount {
    std::uint16_t before = 0;
    std::uint16_t after = 0;
    bool operator==(const RatingCount&) const = default;
};

// --- Texts ---

/// The rating at `progress` of the count: `before` alone at 0 or less, else
/// "{before + d} ({d:+})" with d the change times the progress (at most 1), rounded half away
/// from zero: 1500, 1488, 0.5 → "1494 (-6)".
[[nodiscard]] std::string format_rating(std::uint16_t before, std::uint16_t after, float progress);

/// An amount as the scoreboard writes it: "{:.2f}M" from a million, "{:.1f}K" from 10,000,
/// else the whole number.
[[nodiscard]] std::string amount_text(std::uint64_t amount);

/// "{wins}–{losses}", or "{wins}–{losses}–{draws}" with draws (en dashes).
[[nodiscard]] std::string round_record_text(const RoundRecord& record);

}  // namespace vornhall::play::scoreboard
