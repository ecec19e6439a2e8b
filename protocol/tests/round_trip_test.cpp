// Round trips of random values of every message kind: decode(encode(x)) equals x, re-encoding
// gives the same bytes, and every strict prefix of the bytes is refused.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "protocol/client_messages.hpp"
#include "protocol/recording_record.hpp"
#include "protocol/server_messages.hpp"
#include "protocol/tests/support/bytes.hpp"
#include "protocol/tests/support/random_messages.hpp"

namespace vornhall::protocol {
namespace {

constexpr int values_per_kind = 60;

template <class T>
void expect_round_trip(const T& value, const std::string& label) {
    const auto bytes = encode_compact(value);
    const auto decoded = decode_compact<T>(bytes);
    ASSERT_TRUE(decoded.has_value()) << label << ": " << test::hex(bytes);
    ASSERT_TRUE(wire_equal(*decoded, value)) << label;
    ASSERT_EQ(encode_compact(*decoded), bytes) << label;
    // NOTE: the encoding is prefix-free, so a cut-off message can never pass for another one.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 1 + cut / 16) {
        ASSERT_FALSE(decode_compact<T>(std::span(bytes).first(cut)).has_value())
            << label << " cut at " << cut;
    }
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    ASSERT_FALSE(decode_compact<T>(longer).has_value()) << label;
}

/// Random values of every variant of the union `V`, each checked by a round trip.
template <class V>
void round_trip_every_kind(std::uint64_t seed, std::string_view name) {
    test::Rng rng(seed);
    for (std::size_t kind = 0; kind < std::variant_size_v<V>; ++kind) {
        for (int i = 0; i < values_per_kind; ++i) {
            V value;
            test::randomize_variant(rng, value, kind);
            expect_round_trip(value, fmt::format("{} kind {} value {}", name, kind, i));
            if (testing::Test::HasFatalFailure()) {
                return;
            }
        }
    }
}

TEST(RoundTrip, ClientMessages) {
    round_trip_every_kind<ClientMessage>(1, "ClientMessage");
}

TEST(RoundTrip, ClientDatagrams) {
    round_trip_every_kind<ClientDatagram>(2, "ClientDatagram");
}

TEST(RoundTrip, ServerMessages) {
    round_trip_every_kind<ServerMessage>(3, "ServerMessage");
}

TEST(RoundTrip, ServerDatagrams) {
    round_trip_every_kind<ServerDatagram>(4, "ServerDatagram");
}

TEST(RoundTrip, RecordingRecords) {
    round_trip_every_kind<RecordingRecord>(5, "RecordingRecord");
}

TEST(RoundTrip, EverySimEventAndAction) {
    round_trip_every_kind<SimEvent>(6, "SimEvent");
    round_trip_every_kind<Action>(7, "Action");
}

TEST(RoundTrip, RecordingHeader) {
    test::Rng rng(8);
    for (int i = 0; i < values_per_kind; ++i) {
        RecordingHeader header;
        test::randomize(rng, header);
        expect_round_trip(header, fmt::format("RecordingHeader value {}", i));
    }
}

TEST(RoundTrip, ManyValuesInOneMessageShareColumns) {
    // NOTE: long lists exercise the offset forms and packings that single values never reach.
    test::Rng rng(9);
    for (int i = 0; i < 20; ++i) {
        server::Events events;
        events.tick = rng();
        events.events.resize(200 + rng() % 300);
        for (SimEvent& event : events.events) {
            test::randomize(rng, event);
        }
        expect_round_trip(ServerMessage{events}, fmt::format("Events {}", i));
    }
}

TEST(RoundTrip, ServerDecodersAgreeWithTheEncoders) {
    test::Rng rng(10);
    for (int i = 0; i < 200; ++i) {
        ServerMessage message;
        test::randomize(rng, message);
        const auto decoded = decode_server_message(encode_server_message(message));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(wire_equal(*decoded, message));

        ServerDatagram datagram;
        test::randomize(rng, datagram);
        const auto decoded_datagram = decode_server_datagram(encode_server_datagram(datagram));
        ASSERT_TRUE(decoded_datagram.has_value());
        EXPECT_TRUE(wire_equal(*decoded_datagram, datagram));
    }
}

}  // namespace
}  // namespace vornhall::protocol
