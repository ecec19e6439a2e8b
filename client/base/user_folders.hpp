#pragma once
// Per-user folders found from the environment, shared by the config and cache folders.

#include <filesystem>
#include <optional>

namespace vornhall::client {

/// `{$platform_var | $xdg_var | $HOME/home_part}/vornhall`, the first variable that counts
/// deciding; the platform and XDG variables count only when they hold an absolute path (an
/// empty one is unset, a relative one ignored), as the XDG base directory rules say.
/// Nothing when none counts.
[[nodiscard]] std::optional<std::filesystem::path> user_folder(const char* platform_var,
                                                               const char* xdg_var,
                                                               const char* home_part);

}  // namespace vornhall::client
