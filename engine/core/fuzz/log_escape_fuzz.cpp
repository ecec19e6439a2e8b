// Log escaping: whatever the message, the written text is one line of valid UTF-8 with no
// control character, and printable text is written unchanged.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/core/unicode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string out;
    vornhall::log::append_escaped(out, text);
    if (!vornhall::is_valid_utf8(out)) {
        std::abort();
    }
    bool is_printable = vornhall::is_valid_utf8(text);
    for (const vornhall::Utf8Step& step : vornhall::code_points(out)) {
        const char32_t c = step.code_point;
        if (vornhall::is_control_character(c) || vornhall::is_bidi_control(c) ||
            c == U'\u2028' || c == U'\u2029') {
            std::abort();
        }
    }
    for (const vornhall::Utf8Step& step : vornhall::code_points(text)) {
        const char32_t c = step.code_point;
        if (vornhall::is_control_character(c) || vornhall::is_bidi_control(c) ||
            c == U'\u2028' || c == U'\u2029') {
            is_printable = false;
        }
    }
    if (is_printable && out != text) {
        std::abort();
    }
    return 0;
}
