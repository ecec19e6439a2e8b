#pragma once
// The built-in visuals text, part of the program: how the game's own spells, auras, classes,
// pets, traps and areas look. The play plugin parses it once against the built-in pack.

#include <string_view>

namespace vornhall::content::visuals {

/// The bytes of the built-in visuals text. Until the text is written this is the empty
/// record "()": every look plain, and each fish's well-fed aura showing the fish's icon.
[[nodiscard]] std::string_view builtin_visuals_text() noexcept;

}  // namespace vornhall::content::visuals
