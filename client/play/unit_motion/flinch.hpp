#pragma once
// Flinches and throws. A unit hit for a large share of its health jerks its upper body back
// for a third of a second (`Flinch`), and a unit flung backward through the air leans back
// while it flies (`Thrown`); both show through the model's bend (`wc3::Bend`), which a bow's
// `Gesture` owns while it runs (a gesture first, else a flinch, else a throw). A weapon hit
// does not flinch its target before the attacker's swing lands: `BlowTimedEvents` holds the
// match events of auto attacks back until the attacker's blow in `Blows` (at most 0.6 s), and
// the floating combat text holds its numbers back the same way.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"

#include "client/play/scene/zizor_unit.hpp"
#include "protocol/sim_types.hpp"

namespace vornhall::online {
struct ServerEvent;
}  // namespace vornhall::online

namespace vornhall::play {

struct Blows;

/// Adds the chain `flinch_on_hits` (after `BlowTiming`), `advance_flinches`, `lean_thrown` in
/// `PlaySet::Present`, with no run condition of its own. Needs the network module, the scene's
/// `Blows` and `UnitEntities`.
struct FlinchPlugin {
    void build(ecs::App& app) const;
};

/// A unit's flinch (component): its peak in 0..1 and its age on the flinch curve, seconds.
struct Flinch {
    float strength = 0.0f;
    float age = 0.0f;
    bool operator==(const Flinch&) const = default;
};

/// A unit's backward lean while flung (component), radians.
struct Thrown {
    float lean = 0.0f;
    bool operator==(const Thrown&) const = default;
};

/// Seconds a flinch rises, and when it is over.
inline constexpr float flinch_rise = 0.06f;
inline constexpr float flinch_end = 0.36f;
/// The largest backward bend of a flinch, radians.
inline constexpr float flinch_bend = 0.16f;

/// The flinch shown at its age: rising linearly to `strength` over 0.06 s, falling with the
/// square of the time left until 0.36 s, then 0.
[[nodiscard]] float flinch_value(const Flinch& flinch) noexcept;

/// The match events whose presentation waits for a blow (system state, kept with `Local`).
struct BlowTimedEvents {
    /// Events held back, with their due time on the frame clock, in arrival order.
    std::vector<std::pair<float, protocol::SimEvent>> pending;

    /// The match events due at `now` (seconds of the frame clock): first those released from
    /// `pending`, then this run's events of `events` that were not held back. A plain attack's
    /// hit (no spell, Physical) and a dodge wait for the attacker's blow in `blows` (the
    /// program's instant is `instant`), at most 0.6 s. Without a session (`has_session` false)
    /// every event is passed over, `pending` is emptied and nothing is due.
    [[nodiscard]] std::vector<protocol::SimEvent> take(
        ecs::MessageReader<online::ServerEvent>& events, bool has_session, const Blows* blows,
        float now, std::optional<Instant> instant);
};

}  // namespace vornhall::play
