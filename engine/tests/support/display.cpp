#include "engine/tests/support/display.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vornhall::test {
namespace {

pid_t xvfb_pid = -1;

void stop_xvfb() {
    if (xvfb_pid > 0) {
        kill(xvfb_pid, SIGTERM);
        waitpid(xvfb_pid, nullptr, 0);
        xvfb_pid = -1;
    }
}

bool start_xvfb(std::string& why) {
    int fds[2];
    if (pipe(fds) != 0) {
        why = "couldn't create a pipe for Xvfb";
        return false;
    }
    std::string fd_text = std::to_string(fds[1]);
    // NOTE: -noreset keeps the server from resetting when its last client leaves; a test that
    // closes its window and opens the next one would otherwise now and then meet a server in
    // the middle of its reset, have its connection reset, and get no display.
    const char* argv[] = {"Xvfb",      "-displayfd", fd_text.c_str(), "-screen", "0",
                          "1920x1080x24", "-nolisten", "tcp",           "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    int rc = posix_spawnp(&xvfb_pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv),
                          environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        why = "couldn't start Xvfb (is the xvfb package installed?)";
        return false;
    }
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        stop_xvfb();
        why = "Xvfb did not report a display number";
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    std::atexit(stop_xvfb);
    return true;
}

#if defined(__SANITIZE_ADDRESS__)
/// Where Debian keeps the Mesa drivers the GL library loads.
constexpr const char* gl_driver_folder = "/usr/lib/x86_64-linux-gnu/dri";

// NOTE: the GL library unloads its driver when the last context goes, before the leak check at
// exit runs; what the driver keeps for the whole process then counts as leaked, with frames no
// loaded module owns. Holding the software driver for good keeps its memory reachable.
void keep_gl_driver_loaded() {
    const char* folder = std::getenv("LIBGL_DRIVERS_PATH");
    const std::string path =
        std::string(folder != nullptr && *folder != '\0' ? folder : gl_driver_folder) +
        "/swrast_dri.so";
    (void)dlopen(path.c_str(), RTLD_LAZY | RTLD_NODELETE);  // no driver: nothing to hold
}
#endif

}  // namespace

bool ensure_display(std::string* why) {
    static std::once_flag once;
    static bool ok = false;
    static std::string reason;
    std::call_once(once, [] {
        const char* display = std::getenv("DISPLAY");
        ok = (display != nullptr && *display != '\0') || start_xvfb(reason);
#if defined(__SANITIZE_ADDRESS__)
        keep_gl_driver_loaded();
#endif
    });
    if (!ok && why != nullptr) {
        *why = reason;
    }
    return ok;
}

}  // namespace vornhall::test
