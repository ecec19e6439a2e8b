#pragma once
// The built-in sounds text, compiled into the program: how every match sounds. The sound
// plugin reads and checks it once at start with `parse_sounds` (resolved_sounds.hpp).

#include <span>
#include <string_view>

#include "engine/core/embedded.hpp"

namespace vornhall::content::sounds {

/// The embedded sounds files; one, "sounds.ron".
[[nodiscard]] std::span<const EmbeddedFile> builtin_sounds_files();

/// The bytes of the built-in sounds text.
[[nodiscard]] std::string_view builtin_sounds_text();

}  // namespace vornhall::content::sounds
