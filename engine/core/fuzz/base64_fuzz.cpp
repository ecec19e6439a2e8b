// Decodes arbitrary text as both base64 forms and checks that every accepted text is the
// one canonical encoding of its bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/base64.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto bytes = vornhall::decode_base64url(text)) {
        if (vornhall::encode_base64url(*bytes) != text) {
            std::abort();
        }
    }
    if (auto bytes = vornhall::decode_base64(text)) {
        if (vornhall::encode_base64(*bytes) != text) {
            std::abort();
        }
    }
    return 0;
}
