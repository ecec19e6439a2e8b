#pragma once
// The session token kept in the desktop's secret service (the freedesktop Secret Service, as
// GNOME Keyring and KWallet serve it) instead of in its file. Each item is filed under the
// config folder and the name of the file that refers to it, so two config folders (two
// users of one login, or the tests' homes) never share a token. The file then holds
// `protected_token` where the token was.
//
// The service is spoken to over the session bus directly, never interactively and never for
// long: each exchange (connecting to the bus included, the first time) ends within
// `secret_deadline`, and nothing that would make the service ask the player (a keyring to
// create or to unlock, any prompt it offers) is ever carried out. No session bus, a bus or
// service that doesn't answer in time, no default keyring, a locked one, a service that
// would prompt or that fails a call: from then on the service counts as none for the rest
// of the run (`unusable`), and the callers keep the token in its owner-only file.
//
// Every call blocks its thread for up to the deadline, so none is made from the frame loop:
// the session files' thread (`session_files.hpp`) owns the one `SecretService`.

#include <atomic>
#include <chrono>
#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/clock.hpp"

namespace vornhall::account {

/// The token field of a session file whose token is in the secret service. A text no server
/// issues, and a valid bearer token, so a file that holds it still reads as a session.
inline constexpr std::string_view protected_token = "kept-in-the-secret-service";

/// The longest one exchange with the secret service may take, from asking to the answer,
/// connecting to the session bus included.
inline constexpr std::chrono::milliseconds secret_deadline{2000};

namespace detail {
struct SecretConnection;
}  // namespace detail

/// The secret service of the session bus, connected on first use. Not thread-safe, except
/// `close`.
class SecretService {
public:
    SecretService();
    ~SecretService();
    SecretService(const SecretService&) = delete;
    SecretService& operator=(const SecretService&) = delete;

    /// Puts `token` in the service, filed under `folder` and `file` (replacing what was filed
    /// there). Why on failure.
    [[nodiscard]] std::expected<void, std::string> store(const std::filesystem::path& folder,
                                                         std::string_view file,
                                                         std::string_view token);

    /// The token filed under `folder` and `file`; none when the service answers but holds
    /// nothing there. Why on failure.
    [[nodiscard]] std::expected<std::optional<std::string>, std::string> look_up(
        const std::filesystem::path& folder, std::string_view file);

    /// Removes what is filed under `folder` and `file`; nothing there is no error. Why on
    /// failure.
    [[nodiscard]] std::expected<void, std::string> clear(const std::filesystem::path& folder,
                                                         std::string_view file);

    /// Why the service counts as none for the rest of the run; none while it may be asked.
    /// Once set, every call fails at once with it. The first time it is set it is logged
    /// ("no secret service keeps the session token ({}); it stays in its owner-only file").
    [[nodiscard]] std::optional<std::string> unusable() const;

    /// Ends the exchange under way (if any) and refuses every later one: the program is
    /// closing. Safe from any thread.
    void close() noexcept;

    /// Connects to the session bus when not done yet (asking the service nothing), within
    /// `secret_deadline`; why on failure, the service then counting as none.
    [[nodiscard]] std::expected<void, std::string> connect_to_bus() {
        return connect(MonotonicClock::now() + secret_deadline);
    }

    /// Whether the session bus took the connection and didn't answer it in time.
    [[nodiscard]] bool is_bus_silent() const noexcept;

private:
    /// Connects to the bus when not done yet; why on failure.
    [[nodiscard]] std::expected<void, std::string> connect(MonotonicClock::time_point deadline);
    /// Connects and opens a transfer session when not done yet; why on failure.
    [[nodiscard]] std::expected<void, std::string> ready(MonotonicClock::time_point deadline);
    /// Records why the service is no use (the first reason stays) and gives it back.
    std::string give_up(std::string why);
    /// Drops the connection being made (a failed one, or one left to itself).
    void forget_connection();

    detail::SecretConnection* connection_ = nullptr;
    mutable std::mutex lock_;
    std::optional<std::string> unusable_;
    std::atomic<bool> is_closing_ = false;
    std::atomic<bool> is_bus_silent_ = false;
};

/// The address of the session bus: $DBUS_SESSION_BUS_ADDRESS when set and not empty, else
/// the socket "bus" in an absolute $XDG_RUNTIME_DIR when there is one, else none. No bus is
/// ever started for the asking.
[[nodiscard]] std::optional<std::string> session_bus_address();

}  // namespace vornhall::account
