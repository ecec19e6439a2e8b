// Feeds arbitrary frames to the reliable-message decoder. A frame that decodes must encode
// to bytes that decode to the same value again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "protocol/server_messages.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall::protocol;
    const auto decoded = decode_server_message(std::span(data, size));
    if (!decoded) {
        return 0;
    }
    const auto bytes = encode_server_message(*decoded);
    const auto again = decode_server_message(bytes);
    if (!again || !wire_equal(*again, *decoded) || encode_server_message(*again) != bytes) {
        std::abort();
    }
    return 0;
}
