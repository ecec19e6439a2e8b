// The wire bytes themselves, pinned: a digest of the encodings of many random values of every
// message kind. Round trips cannot see an encoder change that another decoder would still
// accept; this does. A deliberate change of the layout (or of the random values) updates the
// digest here, with the reason in the commit.

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <variant>
#include <vector>

#include "protocol/client_messages.hpp"
#include "protocol/recording_record.hpp"
#include "protocol/server_messages.hpp"
#include "protocol/tests/support/busy_snapshot.hpp"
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

TEST(EncodingPin, AFullSnapshotOf64UnitsEncodesToThePinnedBytes) {
    // NOTE: the message the encoding benchmark times, so that a faster encoder is checked on
    // the very bytes it was timed on; encoded twice, as the second encode reuses the columns.
    const ServerMessage message = test::busy_full_snapshot(64);
    for (int round = 0; round < 2; ++round) {
        Digest digest;
        digest.add(encode_server_message(message));
        EXPECT_EQ(digest.bytes, 3202u) << "round " << round;
        EXPECT_EQ(digest.value, 12051806143450668277ULL) << "round " << round;
    }
}

/// A busy snapshot of `count` units with every other optional field of every other unit
/// emptied, so that runs of units leave some columns short or unwritten.
ServerMessage sparse_snapshot(std::size_t count) {
    ServerMessage message = test::busy_full_snapshot(count);
    SnapshotDelta& delta = std::get<server::FullSnapshot>(message).snapshot;
    for (std::size_t i = 0; i < delta.units.size(); i += 2) {
        UnitUpdate& unit = delta.units[i];
        unit.position.reset();
        unit.facing.reset();
        unit.max_health.reset();
        unit.pools.reset();
        unit.cast.reset();
        unit.twelfth.reset();
        unit.in_combat.reset();
        unit.utilities.reset();
    }
    delta.own.reset();
    return message;
}

TEST(EncodingPin, ColumnsKeptFromEarlierMessagesDoNotChangeTheBytes) {
    // NOTE: the encoder keeps its columns from one message to the next and grows them without
    // clearing the new room; each message must encode as on a thread that never encoded one,
    // whatever came before it (bigger, smaller, sparser or of another kind).
    const struct {
        const char* name;
        ServerMessage message;
    } cases[] = {
        {"64 units", test::busy_full_snapshot(64)},
        {"3 units after 64", test::busy_full_snapshot(3)},
        {"no units", test::busy_full_snapshot(0)},
        {"sparse 64 units", sparse_snapshot(64)},
        {"65 units after sparse ones", test::busy_full_snapshot(65)},
        {"sparse 5 units", sparse_snapshot(5)},
        {"200 units", test::busy_full_snapshot(200)},
        {"another kind after 200 units", server::Events{77, {}}},
        {"64 units again", test::busy_full_snapshot(64)},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> fresh;
        std::thread([&] { fresh = encode_server_message(c.message); }).join();
        const std::vector<std::uint8_t> bytes = encode_server_message(c.message);
        EXPECT_EQ(bytes, fresh) << c.name;
        const auto decoded = decode_server_message(bytes);
        ASSERT_TRUE(decoded.has_value()) << c.name;
        EXPECT_TRUE(wire_equal(*decoded, c.message)) << c.name;
    }
}

}  // namespace
}  // namespace vornhall::protocol
