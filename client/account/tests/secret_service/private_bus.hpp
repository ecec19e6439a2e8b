#pragma once
// Test support for the secret service: a session bus of the test's own (a dbus-daemon on a
// socket in a temporary folder, which starts no service on demand), the fake secret service
// on it in one of its modes, and a "bus" that takes every connection and never says a word.
// Each ends with the test; the fake writes the calls it heard to a file the test reads.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tests/support/temp_dir.hpp"

namespace vornhall::account::testing {

/// A child process started with `args`, its standard output on a pipe; killed with the test.
class Child {
public:
    Child() = default;
    explicit Child(const std::vector<std::string>& args) {
        int pipe_ends[2];
        if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
            return;
        }
        std::vector<char*> argv;
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ < 0) {
            ::close(pipe_ends[0]);
            ::close(pipe_ends[1]);
            return;
        }
        if (pid_ == 0) {
            // NOTE: the child dies with the test even when the test is killed or crashes, and
            // holds none of its descriptors (a build tool's lock among them) past its end.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) {
                ::_exit(127);
            }
            ::dup2(pipe_ends[1], 1);
            ::close_range(3, ~0U, 0);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(pipe_ends[1]);
        out_ = pipe_ends[0];
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    Child(Child&& other) noexcept { *this = std::move(other); }
    Child& operator=(Child&& other) noexcept {
        std::swap(pid_, other.pid_);
        std::swap(out_, other.out_);
        return *this;
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) {
            ::close(out_);
        }
    }

    /// The first line the child writes, within `limit`; none when it writes none.
    [[nodiscard]] std::optional<std::string> first_line(std::chrono::milliseconds limit) {
        std::string line;
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            pollfd wanted{out_, POLLIN, 0};
            if (::poll(&wanted, 1, 50) <= 0) {
                continue;
            }
            char c = 0;
            if (::read(out_, &c, 1) != 1) {
                return std::nullopt;
            }
            if (c == '\n') {
                return line;
            }
            line.push_back(c);
        }
        return std::nullopt;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

/// A dbus-daemon of the test's own; optionally the fake secret service on it.
class PrivateBus {
public:
    PrivateBus() {
        const std::filesystem::path config = folder_.path() / "bus.conf";
        std::ofstream(config)
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
               "1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type>"
               "<listen>unix:path="
            << (folder_.path() / "bus").string()
            << "</listen>"
               "<auth>EXTERNAL</auth>"
               "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        daemon_ = Child({"dbus-daemon", "--config-file=" + config.string(), "--nofork",
                         "--print-address=1"});
        std::optional<std::string> line = daemon_.first_line(std::chrono::seconds(10));
        if (line) {
            address_ = *line;
        }
    }

    /// The bus's address ("unix:path=...,guid=..."); empty when the daemon didn't start.
    [[nodiscard]] const std::string& address() const { return address_; }

    /// The fake's program: by default the one built beside the client's test programs.
    std::filesystem::path fake_program =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "fake_secret_service";

    /// Starts the fake secret service on the bus in `mode`, with more arguments, and waits
    /// until it owns its name; false when it didn't.
    [[nodiscard]] bool start_fake(const std::string& mode, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{fake_program.string(), mode, "--calls",
                                      calls_file().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        // NOTE: the fake finds the bus where every client does.
        const std::string old = std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr
                                    ? std::getenv("DBUS_SESSION_BUS_ADDRESS")
                                    : "";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
        fake_ = Child(args);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", old.c_str(), 1);
        return fake_.first_line(std::chrono::seconds(10)) == std::optional<std::string>("ready");
    }

    /// Every call the fake heard so far, "Interface.Method" each, in order.
    [[nodiscard]] std::vector<std::string> calls() const {
        std::vector<std::string> out;
        std::ifstream in(calls_file());
        for (std::string line; std::getline(in, line);) {
            out.push_back(line);
        }
        return out;
    }

private:
    [[nodiscard]] std::filesystem::path calls_file() const { return folder_.path() / "calls"; }

    test::TempDir folder_;
    Child daemon_;
    Child fake_;
    std::string address_;
};

/// A socket that takes every connection and never answers: a session bus that hangs.
class SilentBus {
public:
    SilentBus() {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        const std::string path = (folder_.path() / "bus").string();
        std::strncpy(where.sun_path, path.c_str(), sizeof(where.sun_path) - 1);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
            ::listen(listener_, 16) != 0) {
            return;
        }
        address_ = "unix:path=" + path;
        taker_ = std::thread([this] {
            while (!is_stopping_) {
                pollfd wanted{listener_, POLLIN, 0};
                if (::poll(&wanted, 1, 50) > 0) {
                    const int taken = ::accept(listener_, nullptr, nullptr);
                    if (taken >= 0) {
                        held_.push_back(taken);
                    }
                }
            }
        });
    }
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;
    ~SilentBus() {
        is_stopping_ = true;
        if (taker_.joinable()) {
            taker_.join();
        }
        for (int held : held_) {
            ::close(held);
        }
        ::close(listener_);
    }

    [[nodiscard]] const std::string& address() const { return address_; }

private:
    test::TempDir folder_;
    int listener_ = -1;
    std::string address_;
    std::atomic<bool> is_stopping_ = false;
    std::vector<int> held_;
    std::thread taker_;
};

}  // namespace vornhall::account::testing
