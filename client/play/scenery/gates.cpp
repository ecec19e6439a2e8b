/*
 * Compares the gate state of the newest snapshot with the flag stored in each gate model and,
 * where they differ, updates the flag and queues one sequence.
 */
#include "client/play/scenery/gates.hpp"

#include <string>

#include "client/wc3/model/records.hpp"

namespace vornhall::play::scenery {

using namespace vornhall::ecs;

bool shows_gates_open(const protocol::Snapshot& snapshot) noexcept {
    return protocol::gates_open_at(protocol::gates_of(snapshot.phase), snapshot.tick);
}

void open_gates(NonSend<online::NetState> net, Query<Entity, GateModel&> gates, Commands cmds) {
    const protocol::Snapshot* newest =
        net->session ? session::newest_snapshot(*net->session) : nullptr;
    if (newest == nullptr) {
        return;
    }
    const bool is_open = shows_gates_open(*newest);
    for (auto [entity, gate] : gates) {
        // The stored flag remembers the last state queued; without this check a sequence would be
        // inserted on every run.
        if (gate.get().opened == is_open) {
            continue;
        }
        gate->opened = is_open;
        cmds.entity(entity).insert(wc3::PlaySequence{
            is_open ? gate.get().open_sequence : std::string(gate_closed_sequence)});
    }
}

}  // namespace vornhall::play::scenery
