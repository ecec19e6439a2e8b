#include "client/base/user_folders.hpp"

#include <fmt/format.h>

#include "engine/platform/environment.hpp"

namespace vornhall::base {

namespace {

/// The variable's value when it holds an absolute path.
std::optional<std::string> absolute_folder(const char* variable) {
    std::optional<std::string> value = platform::environment_variable(variable);
    if (!value || !std::filesystem::path(*value).is_absolute()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<std::filesystem::path> user_folder(const char* platform_var, const char* xdg_var,
                                                 const char* home_part) {
    std::filesystem::path base;
    // NOTE: as the XDG base directory rules say, an empty or relative value is ignored, so
    // nothing lands in whatever folder the game was started from; HOME is no exception.
    if (std::optional<std::string> own = absolute_folder(platform_var)) {
        base = *own;
    } else if (std::optional<std::string> xdg = absolute_folder(xdg_var)) {
        base = *xdg;
    } else if (std::optional<std::string> home = absolute_folder("HOME")) {
        base = std::filesystem::path(*home) / home_part;
    } else {
        return std::nullopt;
    }
    return base / "vornhall";
}

std::string missing_user_folder_reason(const char* platform_var, const char* xdg_var) {
    std::string reason =
        fmt::format("none of {}, {} and HOME holds an absolute path", platform_var, xdg_var);
    for (const char* variable : {platform_var, xdg_var, "HOME"}) {
        if (std::optional<std::string> value = platform::environment_variable(variable)) {
            reason += fmt::format(", {} is {:?}", variable, *value);
        }
    }
    return reason;
}

}  // namespace vornhall::base
