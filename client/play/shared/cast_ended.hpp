#pragma once
// The one rule for "this unit's cast ended without going off": a refusal (event tag 6) or an
// interruption (tag 7) ends the unit's cast or channel. Every feature that shows a cast (the
// cast bar, the casting effects, channel beams, telegraph rings, casting sound loops) asks
// it, so a cast shown anywhere ends everywhere at once.

#include <cstdint>
#include <optional>
#include <variant>

#include "content/ids.hpp"
#include "protocol/sim_types.hpp"

namespace vornhall::play {

/// A unit's cast or channel that ended without going off, and the spell it was.
struct EndedCast {
    std::uint16_t unit = 0;
    content::SpellId spell = 0;
};

/// The cast `event` ends without going off; none for any other event.
[[nodiscard]] inline std::optional<EndedCast> cast_ended_by(const protocol::SimEvent& event) {
    if (const auto* refused = std::get_if<protocol::event::Refused>(&event)) {
        return EndedCast{refused->unit, refused->spell};
    }
    if (const auto* interrupted = std::get_if<protocol::event::Interrupted>(&event)) {
        return EndedCast{interrupted->unit, interrupted->spell};
    }
    return std::nullopt;
}

}  // namespace vornhall::play
