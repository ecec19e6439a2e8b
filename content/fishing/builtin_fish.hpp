#pragma once
// The built-in fish text, compiled into the program: the only source of the town's fish.
// Every reader of the fish (the fishing plugin, the content pack's Well Fed step, the
// spell visuals check) reads it anew with `read_fish_file`.

#include <span>
#include <string_view>

#include "engine/core/embedded.hpp"

namespace vornhall::content::fishing {

/// The embedded fish files; one, "fish.ron".
[[nodiscard]] std::span<const EmbeddedFile> builtin_fish_files();

/// The bytes of the built-in fish text.
[[nodiscard]] std::string_view builtin_fish_text();

}  // namespace vornhall::content::fishing
