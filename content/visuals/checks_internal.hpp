#pragma once
// What the visuals checks share inside this folder.

#include <expected>
#include <string_view>

#include "content/error.hpp"

namespace vornhall::content::visuals::detail {

/// The failure of a broken rule: the entry's context and the rule's message.
[[nodiscard]] inline std::unexpected<ContentError> broken(std::string_view context,
                                                          std::string_view message) {
    return std::unexpected(make_invalid(context, message));
}

}  // namespace vornhall::content::visuals::detail
