#pragma once
// The account's kept hero as the game connection announces it: the class chosen last by the
// signed-in account, as an index into the content's class names.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "client/account/session.hpp"

namespace vornhall::account {

/// The index in `class_names` of the hero kept for the session's account ("hero" file);
/// none without a session, without a kept hero, or for a class name not in the list (or
/// past index 255).
[[nodiscard]] std::optional<std::uint8_t> kept_hero_index(const Session* session,
                                                          std::span<const std::string> class_names);

}  // namespace vornhall::account
