// Feeds arbitrary bytes to the answer-head parser, the chunked decoder (in two pieces) and the
// server address parser: none may crash, and decoded bodies never exceed what was fed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/address.hpp"
#include "net/http.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall::net;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)parse_answer_head(input);
    (void)parse_server_address(input);

    const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
    ChunkedDecoder decoder;
    std::string buffer(input.substr(0, split));
    std::string body;
    std::expected<bool, std::string> result = decode_chunked(decoder, buffer, body);
    if (result && !*result) {
        buffer.append(input.substr(split));
        result = decode_chunked(decoder, buffer, body);
    }
    if (body.size() > size) {
        __builtin_trap();
    }
    return 0;
}
