/*
 * Finds the running program's file and starts other programs with an adjusted copy of this
 * process's environment.
 */
#include "engine/platform/process.hpp"

#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program; it is the process's own environment, a list of
// "NAME=value" strings ended by null.
extern char** environ;

namespace vornhall::platform {

std::expected<std::filesystem::path, std::string> executable_path() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::unexpected(error.message());
    }
    return path;
}

std::expected<void, std::string> start_process(
    const std::filesystem::path& program, std::span<const std::string> arguments,
    std::span<const std::pair<std::string, std::string>> extra) {
    const std::string program_text = program.string();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program_text.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    // Owns the new strings while `envp` points into them. The pointers are taken only after the
    // last `push_back`, since growth would move the strings.
    std::vector<std::string> added;
    for (const auto& [name, value] : extra) {
        added.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view inherited(*entry);
        bool is_replaced = false;
        for (const auto& [name, value] : extra) {
            // The '=' must follow the name directly: an extra HOME replaces "HOME=/a" but leaves
            // "HOMEPAGE=x". The length test keeps the index in range.
            if (inherited.size() > name.size() && inherited.starts_with(name) &&
                inherited[name.size()] == '=') {
                is_replaced = true;
            }
        }
        if (!is_replaced) {
            envp.push_back(*entry);
        }
    }
    for (std::string& entry : added) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    pid_t child = 0;
    // `posix_spawn` returns the error number itself rather than setting `errno`, and doesn't
    // search PATH for the program.
    const int failed =
        ::posix_spawn(&child, program_text.c_str(), nullptr, nullptr, argv.data(), envp.data());
    if (failed != 0) {
        return std::unexpected(std::string(std::strerror(failed)));
    }
    // NOTE: the child outlives this process as a rule; reap it if it ends first so that it
    // never lingers as a zombie.
    std::thread([child] {
        int status = 0;
        ::waitpid(child, &status, 0);
    }).detach();
    return {};
}

}  // namespace vornhall::platform
