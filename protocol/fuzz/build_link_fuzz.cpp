// Splits arbitrary chat text into plain and link pieces. The pieces cover the text in order,
// no plain piece is empty, and every link piece frames a 21-byte payload that turns back
// into the same text (or is refused only for its version byte).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "protocol/build_link.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall::protocol;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string joined;
    for (const TextPiece& piece : split_build_links(text)) {
        if (piece.text.empty()) {
            std::abort();
        }
        joined += piece.text;
        if (!piece.is_link) {
            continue;
        }
        if (piece.text.size() != build_link_size) {
            std::abort();
        }
        const auto payload = build_link_payload(piece.text);
        if (payload ? build_link_text(*payload) != piece.text
                    : static_cast<std::uint8_t>(piece.text[7]) == 'A' &&
                          (piece.text[8] >= 'g' && piece.text[8] <= 'v')) {
            std::abort();
        }
    }
    if (joined != text) {
        std::abort();
    }
    // NOTE: reading any text as a link alone must refuse or accept it without harm.
    (void)build_link_payload(text);
    return 0;
}
