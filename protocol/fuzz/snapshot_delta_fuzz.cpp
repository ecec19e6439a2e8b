// Applies arbitrary decoded deltas, alone and against a fixed baseline. Whatever the delta,
// a built snapshot keeps its units, crowd and watched units strictly sorted, every unit is
// found by its id, and the copying and the consuming forms agree.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "protocol/server_messages.hpp"
#include "protocol/snapshot.hpp"

namespace {

using namespace vornhall::protocol;

/// A baseline of tick 7 with units 2, 5 and 9, crowd 1 and 4, and watched unit 5.
Snapshot make_baseline() {
    Snapshot snapshot;
    snapshot.tick = 7;
    snapshot.phase = MatchPhase{phase::Open{3}};
    for (const std::uint16_t id : {2, 5, 9}) {
        UnitState unit;
        unit.id = id;
        unit.auras.resize(id % 3);
        snapshot.units.push_back(unit);
    }
    for (const std::uint16_t id : {1, 4}) {
        CrowdMember member;
        member.id = id;
        snapshot.crowd.push_back(member);
    }
    WatchedUnit watched;
    watched.unit = 5;
    snapshot.watched.push_back(watched);
    return snapshot;
}

template <class T, class Key>
bool strictly_sorted(const std::vector<T>& entries, Key key) {
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (key(entries[i]) <= key(entries[i - 1])) {
            return false;
        }
    }
    return true;
}

void check(const SnapshotDelta& delta, const Snapshot* baseline) {
    const auto copied = apply_snapshot_delta(delta, baseline);
    SnapshotDelta owned = delta;
    const auto moved = apply_snapshot_delta(std::move(owned), baseline);
    if (copied.has_value() != moved.has_value()) {
        std::abort();
    }
    if (!copied) {
        if (copied.error() != moved.error()) {
            std::abort();
        }
        return;
    }
    if (!wire_equal(*copied, *moved) || copied->tick != delta.tick) {
        std::abort();
    }
    if (!strictly_sorted(copied->units, [](const UnitState& u) { return u.id; }) ||
        !strictly_sorted(copied->crowd, [](const CrowdMember& m) { return m.id; }) ||
        !strictly_sorted(copied->watched, [](const WatchedUnit& w) { return w.unit; })) {
        std::abort();
    }
    for (const UnitState& unit : copied->units) {
        if (find_snapshot_unit(*copied, unit.id) != &unit) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Snapshot baseline = make_baseline();
    const auto decoded = decode_server_datagram(std::span(data, size));
    if (!decoded || !std::holds_alternative<SnapshotDelta>(*decoded)) {
        return 0;
    }
    SnapshotDelta delta = std::get<SnapshotDelta>(*decoded);
    check(delta, nullptr);
    check(delta, &baseline);
    delta.baseline = baseline.tick;
    check(delta, &baseline);
    return 0;
}
