// Feeds arbitrary bytes to the recording record decoder. A record that decodes must encode
// to bytes that decode to the same value again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "protocol/recording_record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall::protocol;
    const auto decoded = decode_replay_record(std::span(data, size));
    if (!decoded) {
        return 0;
    }
    const auto bytes = encode_replay_record(*decoded);
    const auto again = decode_replay_record(bytes);
    if (!again || !wire_equal(*again, *decoded) || encode_replay_record(*again) != bytes) {
        std::abort();
    }
    return 0;
}
