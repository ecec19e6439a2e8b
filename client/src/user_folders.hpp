#pragma once
// Per-user folders found from the environment, shared by the config and cache folders.

#include <filesystem>
#include <optional>

namespace vornhall::client {

/// `{$platform_var | $xdg_var | $HOME/home_part}/vornhall`, the first variable that is set
/// deciding (an empty value counts as set); nothing when none is set.
[[nodiscard]] std::optional<std::filesystem::path> user_folder(const char* platform_var,
                                                               const char* xdg_var,
                                                               const char* home_part);

}  // namespace vornhall::client
