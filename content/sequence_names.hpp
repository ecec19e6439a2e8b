#pragma once
// Finding a model's animation sequences by name: Warcraft III models name them in free text,
// in any case and spacing ("Stand Ready", "stand  victory"). The match scene compares
// normalised names and tells plain idle stands from the special ones.

#include <cstdint>
#include <string>
#include <string_view>

namespace vornhall::content {

/// The words of `text` (split at runs of Unicode white space) joined by one space, with ASCII
/// capitals lowered; other characters are kept. A blank text gives "".
[[nodiscard]] std::string normalize_words(std::string_view text);

/// Whether a sequence is a plain idle stand: its ASCII-lowered name begins with "stand",
/// holds none of the special words ("victory", "channel", "ready", "hit", ...), and it lasts at
/// most 7000 ms (`length` is its end minus its start).
[[nodiscard]] bool is_idle_stand(std::string_view name, std::uint32_t length);

}  // namespace vornhall::content
