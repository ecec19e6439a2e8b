/*
 * Escapes text in one pass, byte by byte, appending after whatever the output string already
 * holds.
 */
#include "engine/core/quoted.hpp"

#include <fmt/format.h>

namespace vornhall {

void append_quoted(std::string& out, std::string_view text, NulEscape nul) {
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c == '\0' && nul == NulEscape::Short) {
                    out += "\\0";
                } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                    out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(c));
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

}  // namespace vornhall
