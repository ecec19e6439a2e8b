#pragma once
// Server reasons arrive as lower-case sentences without a final period; `as_sentence` turns
// one into a sentence for the player.

#include <string>
#include <string_view>

namespace vornhall::online {

/// The text trimmed of white space, its control and bidirectional formatting characters
/// shown as U+FFFD (`replace_unshowable`), its first character upper-cased (full Unicode
/// mapping) and "." appended unless it already ends with ".", "!" or "?"; empty stays empty.
[[nodiscard]] std::string as_sentence(std::string_view text);

}  // namespace vornhall::online
