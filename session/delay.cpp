/*
 * Folds the timing of pongs and snapshots into running estimates held in records the caller owns;
 * no state lives here. `sync_clock_to_entry` sets a first guess of the clock offset, which
 * `add_clock_sample` then refines pong by pong, while `add_ping_sample` keeps its own separate
 * average. `add_lateness_sample` works on another record and relies on the caller for the
 * estimated arrival tick.
 */
#include "session/delay.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vornhall::session {
namespace {

/// RFC 6298 gains for the smoothed round trip and its variation.
constexpr double srtt_gain = 0.125;
constexpr double rttvar_gain = 0.25;
/// Gain of the ping smoothing.
constexpr double ping_gain = 0.125;
/// How far the best sample may lie from the offset and still be blended in, seconds.
constexpr double offset_blend_window = 0.25;
/// Blend gain of a nearby best sample.
constexpr double offset_gain = 0.1;
/// Assumed lead of the server's clock over a world-entry message's arrival, seconds.
constexpr double entry_lead = 0.075;
/// Lateness samples needed before a target is set.
constexpr std::size_t lateness_minimum = 30;

}  // namespace

void add_clock_sample(ClockEstimate& clock, double sent, double t_now, std::uint64_t server_tick,
                      float phase) {
    const double rtt = t_now - sent;
    if (!std::isfinite(rtt) || rtt < 0.0) {
        return;
    }
    const double clamped_phase = std::clamp(static_cast<double>(phase), 0.0, 1.0);
    const double server_ticks = static_cast<double>(server_tick) + clamped_phase;
    // The pong is taken to have travelled for half the round trip. Sent at 10.0 and received at
    // 10.1 with tick 600 and phase 0.5, it gives 0.05 + 20.017 - 10.1 = 9.967.
    const double offset = 0.5 * rtt + server_ticks * clock.tick_interval - t_now;
    clock.samples.push(ClockSample{rtt, offset});
    if (clock.has_rtt) {
        // The variation is measured against the old average, so it has to be updated before
        // `srtt`. With `srtt` 0.1, `rttvar` 0 and a round trip of 0.18 they become 0.11 and 0.02.
        clock.rttvar += (std::fabs(rtt - clock.srtt) - clock.rttvar) * rttvar_gain;
        clock.srtt += (rtt - clock.srtt) * srtt_gain;
    } else {
        clock.srtt = rtt;
    }
    clock.has_rtt = true;
    // The sample with the shortest round trip is trusted most, as its offset can be wrong by at
    // most half that time. The push above guarantees at least one sample.
    std::size_t best = 0;
    for (std::size_t i = 1; i < clock.samples.size(); ++i) {
        if (clock.samples[i].rtt < clock.samples[best].rtt) {
            best = i;
        }
    }
    const double best_offset = clock.samples[best].offset;
    // A near offset is approached slowly, so the clock does not jump: a gap of 0.1 s moves it by
    // 0.01 s. A gap of 0.3 s, or an unsynced clock, takes the new value at once.
    if (clock.clock_synced && std::fabs(best_offset - clock.clock_offset) <= offset_blend_window) {
        clock.clock_offset += (best_offset - clock.clock_offset) * offset_gain;
    } else {
        clock.clock_offset = best_offset;
    }
    clock.clock_synced = true;
}

void add_ping_sample(ClockEstimate& clock, double received, std::uint64_t echoed_us,
                     std::uint32_t hold_us) {
    const double sent = static_cast<double>(echoed_us) / 1'000'000.0;
    const double sample = received - sent - static_cast<double>(hold_us) / 1'000'000.0;
    if (!std::isfinite(sample)) {
        return;
    }
    const double floored = std::max(sample, 0.0);
    if (clock.has_ping) {
        clock.ping += (floored - clock.ping) * ping_gain;
    } else {
        clock.ping = floored;
    }
    clock.has_ping = true;
}

void sync_clock_to_entry(ClockEstimate& clock, std::uint64_t entry_tick, double t_now) {
    clock.clock_synced = true;
    clock.clock_offset = static_cast<double>(entry_tick) * clock.tick_interval + entry_lead - t_now;
}

void reset_clock(ClockEstimate& clock) {
    // With both flags cleared, the next sample overwrites `clock_offset` and `srtt`, so their old
    // values may stay. `rttvar` is not set by a first sample and therefore has to be zeroed here.
    clock.clock_synced = false;
    clock.has_rtt = false;
    clock.samples.clear();
    clock.tick_interval = default_tick_interval;
    clock.rttvar = 0.0;
}

void add_lateness_sample(LatenessEstimate& lateness, std::uint64_t tick, bool counts,
                         double arrival_tick) {
    if (!lateness.last_snapshot_tick) {
        lateness.last_snapshot_tick = tick;
        return;
    }
    if (tick <= *lateness.last_snapshot_tick) {
        return;
    }
    const std::uint64_t previous_tick = *lateness.last_snapshot_tick;
    // The tick advances even when the sample is not counted, so the next one is measured from the
    // right predecessor. Arriving at 103.2 after snapshot 100 gives 3.2.
    lateness.last_snapshot_tick = tick;
    const double sample = arrival_tick - static_cast<double>(previous_tick);
    if (!counts || !std::isfinite(sample)) {
        return;
    }
    lateness.samples.push(sample);
    if (lateness.samples.size() < lateness_minimum) {
        return;
    }
    // NOTE: the second largest of the sorted samples, found in one pass without a copy.
    double largest = -std::numeric_limits<double>::infinity();
    double second = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < lateness.samples.size(); ++i) {
        const double value = lateness.samples[i];
        if (value > largest) {
            second = largest;
            largest = value;
        } else if (value > second) {
            // A value equal to the largest ends up here, so two worst samples of 3.0 give a second
            // of 3.0 and a target of 3.25.
            second = value;
        }
    }
    lateness.delay_target = std::clamp(second + 0.25, 2.0, 6.0);
    lateness.delay_target_valid = true;
}

}  // namespace vornhall::session
