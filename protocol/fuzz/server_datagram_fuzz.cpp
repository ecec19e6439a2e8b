// Feeds arbitrary frames to the datagram decoder. A datagram that decodes must encode
// to bytes that decode to the same value again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "protocol/server_messages.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall::protocol;
    const auto decoded = decode_server_datagram(std::span(data, size));
    if (!decoded) {
        return 0;
    }
    const auto bytes = encode_server_datagram(*decoded);
    const auto again = decode_server_datagram(bytes);
    if (!again || !wire_equal(*again, *decoded) || encode_server_datagram(*again) != bytes) {
        std::abort();
    }
    return 0;
}
