// Feeds arbitrary frames to the datagram decoder. A datagram that decodes must encode
// to bytes that decode to the same value again. Decoding into a value kept from the previous
// input must agree with the allocating decoder, and leave the kept value as it was on failure.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "protocol/server_messages.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall::protocol;
    static ServerDatagram kept;
    const auto decoded = decode_server_datagram(std::span(data, size));
    const ServerDatagram before = kept;
    const auto into = decode_server_datagram_into(std::span(data, size), kept);
    if (into.has_value() != decoded.has_value()) {
        std::abort();
    }
    if (!decoded) {
        if (!wire_equal(kept, before)) {
            std::abort();
        }
        return 0;
    }
    if (!wire_equal(kept, *decoded)) {
        std::abort();
    }
    const auto bytes = encode_server_datagram(*decoded);
    const auto again = decode_server_datagram(bytes);
    if (!again || !wire_equal(*again, *decoded) || encode_server_datagram(*again) != bytes) {
        std::abort();
    }
    return 0;
}
