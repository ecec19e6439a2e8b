// Feeds arbitrary bytes to the game connection's readers of peer data: QPACK field sections,
// Huffman strings, HTTP/3 frames and settings, the game stream's frame splitter (in two
// pieces), the discovery answer and the WebTransport URL. None may crash, and what they cut out
// never exceeds what was fed.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "net/discovery.hpp"
#include "net/h3_frames.hpp"
#include "net/webtransport.hpp"
#include "net/webtransport_session.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall::net;
    const std::span<const std::uint8_t> input(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)h3::decode_field_section(input);
    (void)h3::huffman_decode(input);
    (void)h3::parse_settings(input);
    (void)h3::datagram_payload(0, input);
    (void)parse_webtransport_url(text);
    if (std::expected<TransportInfo, std::string> info = parse_transport_info(text)) {
        (void)parse_certificate_hash(*info);
        (void)websocket_url(text, info->websocket);
        (void)may_pin_webtransport(text, info->webtransport.value_or(""));
    }

    const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
    h3::FrameReader reader;
    FrameSplitter splitter;
    std::size_t cut = 0;
    for (const std::span<const std::uint8_t> piece : {input.first(split), input.subspan(split)}) {
        if (auto frames = h3::read_frames(reader, piece)) {
            for (const h3::Frame& frame : *frames) {
                cut += frame.payload.size();
            }
        }
        if (auto messages = split_frames(splitter, piece)) {
            for (const auto& message : *messages) {
                cut += message.size();
            }
        }
    }
    if (cut > 2 * size) {
        __builtin_trap();
    }
    return 0;
}
