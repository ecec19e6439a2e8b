// The wire bytes themselves, pinned: a digest of the encodings of many random values of every
// message kind. Round trips cannot see an encoder change that another decoder would still
// accept; this does. A deliberate change of the layout (or of the random values) updates the
// digest here, with the reason in the commit.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <variant>
#include <vector>

#include "protocol/client_messages.hpp"
#include "protocol/recording_record.hpp"
#include "protocol/server_messages.hpp"
#include "protocol/tests/support/random_messages.hpp"

namespace vornhall::protocol {
namespace {

/// FNV-1a over every encoding and its length.
struct Digest {
    std::uint64_t value = 0xcbf29ce484222325ULL;
    std::uint64_t bytes = 0;

    void add(std::uint8_t byte) {
        value = (value ^ byte) * 0x100000001b3ULL;
    }
    void add(const std::vector<std::uint8_t>& encoding) {
        for (int shift = 0; shift < 64; shift += 8) {
            add(static_cast<std::uint8_t>(encoding.size() >> shift));
        }
        for (const std::uint8_t byte : encoding) {
            add(byte);
        }
        bytes += encoding.size();
    }
};

/// Encodes `per_kind` random values of every variant of `V`, one at a time and then all of
/// them in one list (so that columns run long and take every packing and offset form).
template <class V>
void add_values(Digest& digest, std::uint64_t seed, int per_kind) {
    test::Rng rng(seed);
    std::vector<V> values;
    for (int i = 0; i < per_kind; ++i) {
        for (std::size_t kind = 0; kind < std::variant_size_v<V>; ++kind) {
            V value;
            test::randomize_variant(rng, value, kind);
            digest.add(encode_compact(value));
            values.push_back(std::move(value));
        }
    }
    digest.add(encode_compact(values));
}

TEST(EncodingPin, RandomValuesOfEveryKindEncodeToThePinnedBytes) {
    Digest digest;
    add_values<ServerMessage>(digest, 101, 12);
    add_values<ServerDatagram>(digest, 102, 200);
    add_values<ClientMessage>(digest, 103, 12);
    add_values<ClientDatagram>(digest, 104, 100);
    add_values<RecordingRecord>(digest, 105, 20);
    EXPECT_EQ(digest.bytes, 420323u);
    EXPECT_EQ(digest.value, 14657050679392403194ULL);
}

/// A busy full world state: 64 units with every field present and plausible values (long
/// columns of small numbers, so that the offset forms and the tight packings are taken).
ServerMessage full_snapshot_of_64_units() {
    std::mt19937 rng(7);
    const auto pick = [&](std::uint32_t below) { return static_cast<std::uint32_t>(rng() % below); };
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
    for (std::uint16_t id = 1; id <= 64; ++id) {
        UnitUpdate unit;
        unit.id = id;
        unit.position = Point16{static_cast<std::int16_t>(pick(8000)),
                                static_cast<std::int16_t>(pick(8000))};
        unit.height = static_cast<std::int16_t>(pick(300));
        unit.facing = Facing{static_cast<std::int8_t>(pick(255) - 127),
                             static_cast<std::int8_t>(pick(255) - 127)};
        unit.health = static_cast<std::uint16_t>(pick(40000));
        unit.max_health = 40000;
        unit.resource = pick(1000);
        unit.pools = std::vector<std::uint32_t>{pick(50)};
        unit.runes = std::vector<Rune>{};
        unit.cast = pick(3) == 0 ? std::optional<Cast>(Cast{
                                       static_cast<std::uint16_t>(100 + pick(300)), 2, 987600,
                                       987660})
                                 : std::optional<Cast>();
        unit.auras = std::vector<UnitAura>{};
        for (int a = 0; a < 4; ++a) {
            unit.auras->push_back(UnitAura{static_cast<std::uint16_t>(pick(500)),
                                           static_cast<std::uint16_t>(1 + pick(12)),
                                           987000 + pick(600), 0, 988000 + pick(600), 0,
                                           static_cast<std::uint8_t>(1 + pick(3)), 0});
        }
        unit.twelfth = std::optional<std::uint32_t>();
        unit.target = std::optional<std::uint16_t>(static_cast<std::uint16_t>(1 + pick(12)));
        unit.in_combat = true;
        unit.fifteenth = false;
        unit.utilities = std::vector<UtilityState>{{900, std::nullopt}, {901, 988500}};
        delta.units.push_back(std::move(unit));
    }
    return server::FullSnapshot{std::move(delta)};
}

TEST(EncodingPin, AFullSnapshotOf64UnitsEncodesToThePinnedBytes) {
    // NOTE: the message the encoding benchmark times, so that a faster encoder is checked on
    // the very bytes it was timed on; encoded twice, as the second encode reuses the columns.
    const ServerMessage message = full_snapshot_of_64_units();
    for (int round = 0; round < 2; ++round) {
        Digest digest;
        digest.add(encode_server_message(message));
        EXPECT_EQ(digest.bytes, 3202u) << "round " << round;
        EXPECT_EQ(digest.value, 12051806143450668277ULL) << "round " << round;
    }
}

}  // namespace
}  // namespace vornhall::protocol
