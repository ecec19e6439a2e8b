#include "client/online/sentence.hpp"

#include "engine/core/unicode.hpp"

namespace vornhall::online {

std::string as_sentence(std::string_view text) {
    // NOTE: a control or reordering character from the server shows as a placeholder.
    const std::string showable = replace_unshowable(trim_white_space(text));
    const std::string_view trimmed = showable;
    if (trimmed.empty()) {
        return {};
    }
    const Utf8Step first = decode_utf8(trimmed, 0);
    std::string out = to_upper(trimmed.substr(0, first.length));
    out.append(trimmed.substr(first.length));
    if (!out.ends_with('.') && !out.ends_with('!') && !out.ends_with('?')) {
        out.push_back('.');
    }
    return out;
}

}  // namespace vornhall::online
