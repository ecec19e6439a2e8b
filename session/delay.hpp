#pragma once
// The two estimates a session keeps from the timing of what the server sends: the server's
// clock (from pongs: round trip, offset, ping) and the interpolation-delay target (from how
// late snapshots arrive). Pure arithmetic on plain records; the session feeds them.
// Times are f64 seconds since the session's epoch; ticks are 1/30 s.

#include <cstdint>
#include <optional>

#include "content/ticks.hpp"
#include "session/ring.hpp"

namespace vornhall::session {

/// Seconds per game tick.
inline constexpr double default_tick_interval = 1.0 / content::ticks_per_second;
/// Clock samples kept.
inline constexpr std::size_t clock_sample_capacity = 16;
/// Lateness samples kept.
inline constexpr std::size_t lateness_capacity = 90;

/// One pong's timing: its round trip and the clock offset it implies.
struct ClockSample {
    /// Round trip in seconds.
    double rtt = 0.0;
    /// Server time minus session time, seconds.
    double offset = 0.0;
};

/// The estimate of the server's clock and of the round trip.
struct ClockEstimate {
    /// Whether `clock_offset` holds an estimate.
    bool clock_synced = false;
    /// Server time minus session time, seconds.
    double clock_offset = 0.0;
    /// Whether `srtt` holds a round trip.
    bool has_rtt = false;
    /// Smoothed round trip, seconds.
    double srtt = 0.0;
    /// Round-trip variation, seconds.
    double rttvar = 0.0;
    /// The newest clock samples.
    Ring<ClockSample> samples{clock_sample_capacity};
    /// Seconds per tick (1/30).
    double tick_interval = default_tick_interval;
    /// Whether `ping` holds a value.
    bool has_ping = false;
    /// Smoothed round trip without the server's hold time, seconds.
    double ping = 0.0;
};

/// Takes one pong's clock sample: `sent` is the echoed ping time, `phase` the fraction of
/// the server's tick (clamped to 0..1). A negative or non-finite round trip is ignored.
void add_clock_sample(ClockEstimate& clock, double sent, double t_now, std::uint64_t server_tick,
                      float phase);

/// Takes one pong's ping sample: `received` is the pong's receive time, `echoed_us` the
/// echoed ping time and `hold_us` the server's hold time, both in microseconds. A sample
/// that is not finite is ignored; a negative one counts as 0.
void add_ping_sample(ClockEstimate& clock, double received, std::uint64_t echoed_us,
                     std::uint32_t hold_us);

/// The clock reset of a world entry at `entry_tick` received at `t_now`: the server is taken
/// to be 75 ms ahead of the message.
void sync_clock_to_entry(ClockEstimate& clock, std::uint64_t entry_tick, double t_now);

/// Forgets the round trip and the samples (the offset and the ping stay), as on leaving a
/// world.
void reset_clock(ClockEstimate& clock);

/// The estimate of how late snapshots arrive, which sets the interpolation-delay target.
struct LatenessEstimate {
    /// The newest snapshot tick seen.
    std::optional<std::uint64_t> last_snapshot_tick;
    /// Arrival tick minus the previous snapshot's tick, newest 90.
    Ring<double> samples{lateness_capacity};
    /// Whether `delay_target` holds a target.
    bool delay_target_valid = false;
    /// Interpolation-delay target, ticks (2 to 6).
    double delay_target = 0.0;
};

/// Takes one applied snapshot's tick and, when `counts`, its arrival tick (the estimated server
/// tick at its arrival). From 30 samples on, the target is the second largest sample plus a
/// quarter tick, clamped to 2..6: all but the worst arrival of the last 90 are covered.
void add_lateness_sample(LatenessEstimate& lateness, std::uint64_t tick, bool counts,
                         double arrival_tick);

}  // namespace vornhall::session
