// Decoding into a value the caller keeps: every result equals the allocating decoder's, whatever
// the value held before (another kind, longer or shorter lists, present or absent options), the
// vectors keep their storage when the next message has the same shape, and a refused input
// leaves the value as it was.

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "protocol/datagram_kind.hpp"
#include "protocol/server_messages.hpp"
#include "protocol/tests/support/bytes.hpp"
#include "protocol/tests/support/random_messages.hpp"

namespace vornhall::protocol {
namespace {

/// Random values of every kind of `V`, interleaved so each decode lands on another kind's
/// leftovers.
template <class V>
std::vector<V> mixed_values(std::uint64_t seed, int per_kind) {
    test::Rng rng(seed);
    std::vector<V> values;
    for (int i = 0; i < per_kind; ++i) {
        for (std::size_t kind = 0; kind < std::variant_size_v<V>; ++kind) {
            V value;
            test::randomize_variant(rng, value, (kind * 7 + static_cast<std::size_t>(i)) %
                                                    std::variant_size_v<V>);
            values.push_back(std::move(value));
        }
    }
    return values;
}

template <class V>
void expect_reused_decode_matches(const std::vector<V>& values, const std::string& name) {
    V reused;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto bytes = encode_compact(values[i]);
        ASSERT_TRUE(decode_compact_into(bytes, reused).has_value()) << name << " " << i;
        const auto fresh = decode_compact<V>(bytes);
        ASSERT_TRUE(fresh.has_value()) << name << " " << i;
        ASSERT_TRUE(wire_equal(reused, *fresh)) << name << " " << i << ": " << test::hex(bytes);
        ASSERT_EQ(encode_compact(reused), bytes) << name << " " << i;
    }
}

TEST(DecodeInto, MatchesTheAllocatingDecoderWhateverTheValueHeld) {
    expect_reused_decode_matches(mixed_values<ServerMessage>(21, 40), "ServerMessage");
    expect_reused_decode_matches(mixed_values<ServerDatagram>(22, 40), "ServerDatagram");
}

SnapshotDelta snapshot_of(std::uint16_t units, std::uint64_t seed) {
    test::Rng rng(seed);
    SnapshotDelta delta;
    test::randomize(rng, delta);
    delta.units.clear();
    for (std::uint16_t id = 1; id <= units; ++id) {
        UnitUpdate unit;
        test::randomize(rng, unit);
        unit.id = id;
        delta.units.push_back(std::move(unit));
    }
    return delta;
}

TEST(DecodeInto, SnapshotsGrowingShrinkingAndEmpty) {
    // NOTE: the edges of reuse: from none to many units, many to fewer, to none, and between
    // snapshots whose options and inner lists differ.
    std::vector<ServerMessage> values;
    for (const std::uint16_t units : {0, 64, 3, 64, 0, 1, 200, 200, 17}) {
        values.push_back(server::FullSnapshot{snapshot_of(units, 100 + units + values.size())});
    }
    values.push_back(server::FullSnapshot{});
    values.push_back(server::Events{});
    values.push_back(server::FullSnapshot{snapshot_of(40, 7)});
    expect_reused_decode_matches(values, "snapshots");
}

TEST(DecodeInto, TheSameShapeAgainKeepsTheStorage) {
    const ServerMessage message = server::FullSnapshot{snapshot_of(64, 3)};
    const auto bytes = encode_server_message(message);
    ServerMessage reused;
    ASSERT_TRUE(decode_server_message_into(bytes, reused).has_value());
    const auto& first = std::get<server::FullSnapshot>(reused).snapshot;
    const auto* units = first.units.data();
    std::vector<const void*> inner;
    for (const UnitUpdate& unit : first.units) {
        inner.push_back(unit.auras ? static_cast<const void*>(unit.auras->data()) : nullptr);
    }

    ASSERT_TRUE(decode_server_message_into(bytes, reused).has_value());
    const auto& second = std::get<server::FullSnapshot>(reused).snapshot;
    EXPECT_EQ(second.units.data(), units);
    for (std::size_t i = 0; i < second.units.size(); ++i) {
        const UnitUpdate& unit = second.units[i];
        EXPECT_EQ(unit.auras ? static_cast<const void*>(unit.auras->data()) : nullptr, inner[i])
            << "unit " << i;
    }
    EXPECT_TRUE(wire_equal(reused, message));
}

TEST(DecodeInto, RefusedInputLeavesTheValueAsItWas) {
    const ServerMessage held = server::FullSnapshot{snapshot_of(12, 5)};
    const auto bytes =
        encode_server_message(ServerMessage{server::FullSnapshot{snapshot_of(30, 6)}});
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    const std::vector<std::uint8_t> too_long(max_server_message_size + 1, 0);

    std::vector<std::span<const std::uint8_t>> inputs = {longer, too_long};
    for (std::size_t cut = 0; cut < bytes.size(); cut += 1 + cut / 8) {
        inputs.push_back(std::span(bytes).first(cut));
    }
    for (const auto input : inputs) {
        ServerMessage reused = held;
        const auto into = decode_server_message_into(input, reused);
        const auto fresh = decode_server_message(input);
        ASSERT_FALSE(into.has_value()) << input.size();
        ASSERT_FALSE(fresh.has_value()) << input.size();
        EXPECT_EQ(into.error().kind, fresh.error().kind) << input.size();
        EXPECT_EQ(into.error().size, fresh.error().size) << input.size();
        EXPECT_TRUE(wire_equal(reused, held)) << input.size();
    }
}

TEST(ServerDatagramKind, NamesTheKindTheDecoderFinds) {
    for (const ServerDatagram& datagram : mixed_values<ServerDatagram>(23, 20)) {
        const auto bytes = encode_server_datagram(datagram);
        EXPECT_EQ(server_datagram_kind(bytes), datagram.index()) << test::hex(bytes);
        // NOTE: the kind is read from the tag alone, so a cut datagram still names it.
        EXPECT_EQ(server_datagram_kind(std::span(bytes).first(1)), datagram.index());
    }
    EXPECT_EQ(server_datagram_kind({}), std::nullopt);
}

}  // namespace
}  // namespace vornhall::protocol
