// A busy full world state: units with every field present and plausible values (long columns
// of small numbers, so that the encoder's offset forms and tight packings are taken). The
// encoding benchmarks time it and a test pins its bytes, so both see the same message.

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "protocol/server_messages.hpp"

namespace vornhall::protocol::test {

/// One unit with every field present, its values drawn from `rng`.
inline UnitUpdate busy_unit(std::uint16_t id, std::mt19937& rng) {
    const auto pick = [&](std::uint32_t below) {
        return static_cast<std::uint32_t>(rng() % below);
    };
    UnitUpdate unit;
    unit.id = id;
    unit.position =
        Point16{static_cast<std::int16_t>(pick(8000)), static_cast<std::int16_t>(pick(8000))};
    unit.height = static_cast<std::int16_t>(pick(300));
    unit.facing = Facing{static_cast<std::int8_t>(pick(255) - 127),
                         static_cast<std::int8_t>(pick(255) - 127)};
    unit.health = static_cast<std::uint16_t>(pick(40000));
    unit.max_health = 40000;
    unit.resource = pick(1000);
    unit.pools = std::vector<std::uint32_t>{pick(50)};
    unit.runes = std::vector<Rune>{};
    unit.cast = pick(3) == 0 ? std::optional<Cast>(Cast{static_cast<std::uint16_t>(100 + pick(300)),
                                                        2, 987600, 987660})
                             : std::optional<Cast>();
    unit.auras = std::vector<UnitAura>{};
    for (std::uint32_t a = 0; a < 4; ++a) {
        unit.auras->push_back(UnitAura{static_cast<std::uint16_t>(pick(500)),
                                       static_cast<std::uint16_t>(1 + pick(12)), 987000 + pick(600),
                                       0, 988000 + pick(600), 0,
                                       static_cast<std::uint8_t>(1 + pick(3)), 0});
    }
    unit.twelfth = std::optional<std::uint32_t>();
    unit.target = std::optional<std::uint16_t>(static_cast<std::uint16_t>(1 + pick(12)));
    unit.in_combat = true;
    unit.fifteenth = false;
    unit.utilities = std::vector<UtilityState>{{900, std::nullopt}, {901, 988500}};
    return unit;
}

/// A full world state of `count` busy units (ids from 1), always the same for a count.
inline ServerMessage busy_full_snapshot(std::size_t count) {
    std::mt19937 rng(7);
    SnapshotDelta delta;
    delta.tick = 987654;
    delta.phase = phase::Open{900000};
    delta.list_a.emplace();
    delta.ground.emplace();
    delta.ground->push_back(GroundObject{1, ground::Trap{12}, 3, 150, -220, 0, 987000, 0});
    OwnState own;
    own.unit = 1;
    own.position = {12.5F, -3.25F};
    own.cooldowns = {{101, 987700}, {140, 988000}};
    own.fill_ins = 3;
    delta.own = std::optional<OwnState>(own);
    for (std::size_t i = 0; i < count; ++i) {
        delta.units.push_back(busy_unit(static_cast<std::uint16_t>(i + 1), rng));
    }
    return server::FullSnapshot{std::move(delta)};
}

}  // namespace vornhall::protocol::test
