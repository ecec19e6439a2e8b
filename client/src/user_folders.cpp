#include "client/src/user_folders.hpp"

#include <string>

#include "engine/platform/environment.hpp"

namespace vornhall::client {

std::optional<std::filesystem::path> user_folder(const char* platform_var, const char* xdg_var,
                                                 const char* home_part) {
    std::filesystem::path base;
    if (std::optional<std::string> own = platform::environment_variable(platform_var)) {
        base = *own;
    } else if (std::optional<std::string> xdg = platform::environment_variable(xdg_var);
               xdg && std::filesystem::path(*xdg).is_absolute()) {
        // NOTE: as the XDG base directory rules say, an empty or relative value is ignored,
        // so nothing lands in whatever folder the game was started from.
        base = *xdg;
    } else if (std::optional<std::string> home = platform::environment_variable("HOME")) {
        base = std::filesystem::path(*home) / home_part;
    } else {
        return std::nullopt;
    }
    return base / "vornhall";
}

}  // namespace vornhall::client
