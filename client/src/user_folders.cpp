#include "client/src/user_folders.hpp"

#include <cstdlib>

namespace vornhall::client {

std::optional<std::filesystem::path> user_folder(const char* platform_var, const char* xdg_var,
                                                 const char* home_part) {
    std::filesystem::path base;
    if (const char* platform = std::getenv(platform_var)) {
        base = platform;
    } else if (const char* xdg = std::getenv(xdg_var);
               xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
        // NOTE: as the XDG base directory rules say, an empty or relative value is ignored,
        // so nothing lands in whatever folder the game was started from.
        base = xdg;
    } else if (const char* home = std::getenv("HOME")) {
        base = std::filesystem::path(home) / home_part;
    } else {
        return std::nullopt;
    }
    return base / "vornhall";
}

}  // namespace vornhall::client
