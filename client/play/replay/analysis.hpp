#pragma once
// The replay analysis: a recording is read through on a private playback session, a slice of
// about 6 ms a frame, into a time-sorted list of marks (the gates opening, hero deaths,
// interrupts, loss of control on heroes, hits of a quarter of a hero's health or more) and, for
// every hero, samples every half second of match time (health fraction, damage and healing done
// so far, pets counted for their owners). A reading starts when a replay begins to be watched
// and when a live match ends; entering a live match throws the analysis away.
//
// Index: Plugin · Results · Reading · Operations

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log_once.hpp"

#include "content/pack/pack.hpp"
#include "content/ticks.hpp"
#include "session/replay.hpp"
#include "session/session.hpp"

namespace vornhall::play::replay {

// --- Plugin ---

/// Creates `ReadThrough`. In the update schedule: `read_for_graphs`, `read_watched` (once per
/// started replay) and `advance_reading`, chained; on entering `AppState::Match` while no
/// replay is watched: `clear_analysis`.
struct AnalysisPlugin {
    void build(ecs::App& app) const;
};

// --- Results ---

/// What a mark stands for (its tick's colour on the scrub bar).
enum class MarkKind : std::uint8_t {
    GatesOpen = 0,
    Death = 1,
    Interrupt = 2,
    LossOfControl = 3,
    BigHit = 4,
};

/// One notable moment of a match.
struct Mark {
    /// The mark's sentence, as the timeline shows it.
    std::string text;
    /// Seconds of match time: the playback time reached by the step that made it.
    double time = 0.0;
    MarkKind kind = MarkKind::GatesOpen;

    bool operator==(const Mark&) const = default;
};

/// One hero's samples; element k of each list is the sample of match time k × 0.5 s, and the
/// four lists always have the same length.
struct HeroSeries {
    std::string name;
    /// Health / maximum health, at most 1; none while the hero was not in the snapshot or had
    /// no maximum.
    std::vector<std::optional<float>> health;
    /// Damage done so far (its pets included).
    std::vector<float> damage;
    /// Healing done so far (its pets included).
    std::vector<float> healing;
    /// True when made; the analysis never changes it.
    bool shown = true;
    /// The roster entry's byte after the hero flag, copied unchanged.
    std::uint8_t roster_byte = 0;
    std::uint16_t unit = 0;
    /// On the recording's own player's side (false when that side is not known).
    bool ally = false;
    /// The recording's own player's hero.
    bool own = false;

    bool operator==(const HeroSeries&) const = default;
};

/// The marks and hero series of a read-through recording (resource; present only once a
/// reading finished).
struct Analysis {
    /// Sorted by time; marks of the same time keep the order they were made in.
    std::vector<Mark> marks;
    /// In the order the heroes first appeared in the roster.
    std::vector<HeroSeries> heroes;
    /// The recording header's start time (milliseconds since the Unix epoch); with `length` it
    /// recognises the same recording again.
    std::uint64_t recording = 0;
    /// The recording's length, seconds: its last entry's time (0 without entries).
    double length = 0.0;
    /// The match time read up to, seconds (equal to `length`).
    double end = 0.0;

    bool operator==(const Analysis&) const = default;
};

/// Present from the start of a reading until it finishes or is cleared (resource, marker).
struct Reading {};

// --- Reading ---

/// A unit of the roster as the reading keeps it.
struct UnitInfo {
    std::string name{};
    /// A pet's master.
    std::optional<std::uint16_t> owner{};
    bool hero = false;
    std::uint8_t roster_byte = 0;
    std::uint8_t team = 0;
};

/// The clock a read slice measures its deadline on: how long the work took, not the game's time.
using ReadClock = std::function<MonotonicClock::time_point()>;

/// One reading under way.
struct ReadState {
    /// The private playback session and its cursor.
    session::StartedPlayback run;
    std::vector<HeroSeries> heroes{};
    std::vector<Mark> marks{};
    std::unordered_map<std::uint16_t, UnitInfo> units{};
    /// Damage and healing done, by unit.
    std::unordered_map<std::uint16_t, std::pair<double, double>> totals{};
    std::uint64_t samples = 0;
    /// Heroes whose death was read, until a new preparation (a snapshot may lag behind the
    /// death, or miss it at the end).
    std::unordered_set<std::uint16_t> fallen{};
    bool local_known = false;
    std::uint16_t local_unit = 0;
    bool gates_marked = false;
    /// Wall time spent reading so far.
    std::chrono::nanoseconds work{0};
    /// Frames in which reading ran.
    std::uint64_t frames = 0;
    std::uint64_t recording = 0;
    double length = 0.0;
    double end = 0.0;
    /// Spell and aura ids outside the pack already warned about in this reading.
    log::Once<std::uint32_t> unknown_spells{};
    log::Once<std::uint32_t> unknown_auras{};
};

/// The reading under way, if any (main-thread-only resource: the playback session it holds
/// may only be used on the main thread).
struct ReadThrough {
    std::unique_ptr<ReadState> state;
    /// The clock of the slices' 6 ms deadline (default: the monotonic clock); tests fix it.
    ReadClock clock = [] { return MonotonicClock::now(); };
};

/// Wall time a frame reads for, at least one step.
inline constexpr std::chrono::milliseconds slice_budget{6};
/// Match time of one reading step, seconds.
inline constexpr double read_step = 1.0 / content::ticks_per_second;
/// Match time between two samples, seconds.
inline constexpr double sample_every = 0.5;
/// The longest time between two entries of a recording that the reading goes across: a
/// match's server sends many messages a second, so a longer gap only comes from a damaged or
/// crafted recording, whose reading ends before it.
inline constexpr std::chrono::seconds max_recording_gap{60};

// --- Operations ---

/// How far a reading goes: the time of the last entry reached from the start without a gap
/// longer than `max_recording_gap` between entries, seconds.
[[nodiscard]] double readable_length(const session::Recording& recording);

/// Starts a reading of `recording`, unless `analysis` already describes it (same start time
/// and length) or a reading of it is under way: queues the removal of `Analysis` and the
/// insertion of `Reading`, and replaces any reading under way. It reads to the recording's
/// `readable_length`.
void begin_reading(std::shared_ptr<const session::Recording> recording,
                   std::shared_ptr<const session::SessionContent> content, const Analysis* analysis,
                   ReadThrough& read, ecs::Commands& cmds);

/// Reads on for one frame (whole steps of 1/30 s until `slice_budget` has passed on the
/// reading's clock, at least one); once the recording is through, logs the reading's figures,
/// queues `Analysis` and the removal of `Reading`, and empties `read`. Names come from `pack`
/// (null: every spell and aura is named by its id).
void read_slice(ReadThrough& read, const content::Pack* pack, ecs::Commands& cmds);

/// The unit's roster name, or "Unit {}" with its id when the roster lacks it.
[[nodiscard]] std::string unit_name(const std::unordered_map<std::uint16_t, UnitInfo>& units,
                                    std::uint16_t unit);

}  // namespace vornhall::play::replay
