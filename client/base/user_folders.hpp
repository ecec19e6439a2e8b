#pragma once
// Per-user folders found from the environment, shared by the config and cache folders.

#include <filesystem>
#include <optional>
#include <string>

namespace vornhall::base {

/// `{$platform_var | $xdg_var | $HOME/home_part}/vornhall`, the first variable that counts
/// deciding; each counts only when it holds an absolute path (an empty one is unset, a
/// relative one ignored), as the XDG base directory rules say, so nothing ever lands in the
/// folder the game was started from. Nothing when none counts.
[[nodiscard]] std::optional<std::filesystem::path> user_folder(const char* platform_var,
                                                               const char* xdg_var,
                                                               const char* home_part);

/// Why `user_folder` gives nothing for these variables: "none of APPDATA, XDG_CONFIG_HOME
/// and HOME holds an absolute path", with the value of each one that is set but can't be
/// used ("HOME is \"game\""). Meant for the one line that says what is kept nowhere.
[[nodiscard]] std::string missing_user_folder_reason(const char* platform_var,
                                                     const char* xdg_var);

}  // namespace vornhall::base
