/*
 * Looks up the X11 id behind an SDL window, runs xprop on it in a shell and returns what the pipe
 * prints.
 */
#include "client/tests/support/x_window.hpp"

#include <cstdio>

#include <SDL.h>
#include <SDL_syswm.h>

namespace vornhall::client::test {

std::string x_window_property(SDL_Window* window, const std::string& property) {
    SDL_SysWMinfo info;
    // SDL reads the version from the struct, so it must be filled in before the query or the query
    // fails.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return {};
    }
    const std::string command =
        "xprop -id " + std::to_string(info.info.x11.window) + " " + property + " 2>&1 | head -1";
    std::string answer;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[512];
        while (fgets(line, sizeof line, pipe) != nullptr) {
            answer += line;
        }
        pclose(pipe);
    }
    return answer;
}

}  // namespace vornhall::client::test
