#pragma once
// The arena's gate models follow the gate state of the game session's newest snapshot: when
// it shows the gates open (its tick at or after the opening tick, or the open flag) each gate
// model plays its open sequence once, and "stand" once when they close again. Without a
// session or a snapshot the gates keep their state.

#include <string_view>

#include "engine/app/app.hpp"

#include "client/online/net_state.hpp"
#include "client/play/scenery/markers.hpp"
#include "protocol/snapshot.hpp"

namespace vornhall::play::scenery {

/// The sequence a gate model plays when the gates close.
inline constexpr std::string_view gate_closed_sequence = "stand";

/// Whether a snapshot shows the gates open.
[[nodiscard]] bool shows_gates_open(const protocol::Snapshot& snapshot) noexcept;

/// Sets every `GateModel` whose state differs from the newest snapshot's and queues its
/// `PlaySequence`: the open sequence when opening, "stand" when closing.
void open_gates(ecs::NonSend<online::NetState> net,
                ecs::Query<ecs::Entity, GateModel&> gates, ecs::Commands cmds);

}  // namespace vornhall::play::scenery
