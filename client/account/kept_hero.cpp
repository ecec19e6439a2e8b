/*
 * Turns the hero name kept for the session's account into its position in the given class list,
 * with one empty result for every way the lookup can fail.
 */
#include "client/account/kept_hero.hpp"

#include <algorithm>

namespace vornhall::account {

std::optional<std::uint8_t> kept_hero_index(const Session* session,
                                            std::span<const std::string> class_names) {
    if (session == nullptr) {
        return std::nullopt;
    }
    const std::optional<std::string> kept = load_kept_hero(account_key(session->account));
    if (!kept) {
        return std::nullopt;
    }
    const auto found = std::find(class_names.begin(), class_names.end(), *kept);
    const auto index = found - class_names.begin();
    // The index must fit one byte: 255 does, but 256 would wrap to 0 and name another class.
    if (found == class_names.end() || index > 255) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(index);
}

}  // namespace vornhall::account
