#pragma once
// The command line: options written as two dashes and a name, followed by a value unless
// the next argument also begins with two dashes. Parsing never fails and logs nothing;
// anything unknown or malformed falls back to the defaults. A malformed value (a server
// that isn't an http or https address with a host, or holds a user name, blanks or control
// characters; autoplay or profile seconds that aren't finite and positive; a rain or hour that
// isn't a finite number; an unknown transport) is ignored with one warning text naming the option,
// which the application assembly logs.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vornhall::base {

/// Base address of the official game server: the default `--server`, the only server the
/// self-update runs for, and where crash reports go. Set at build time
/// (CMake `VORNHALL_OFFICIAL_SERVER`).
inline constexpr std::string_view OFFICIAL_SERVER = VORNHALL_OFFICIAL_SERVER_ADDRESS;

/// Which transport the game connection uses.
enum class TransportChoice : std::uint8_t {
    /// WebTransport first, WebSocket when that fails.
    Auto = 0,
    /// WebTransport only.
    WebTransport = 1,
    /// WebSocket only.
    WebSocket = 2,
};

/// The command line's options (a resource of the game application; never changed).
struct LaunchOptions {
    /// Base address of the game server (scheme, host, optional port); default `OFFICIAL_SERVER`.
    std::string server{OFFICIAL_SERVER};
    /// The player's name; default "Player".
    std::string name = "Player";
    /// Seconds of unattended play before the client ends itself; default none.
    std::optional<float> autoplay{};
    /// Fixed rain intensity of the town, 0 to 1; default none.
    std::optional<float> rain{};
    /// Fixed time of day of the town as a fraction of a day in [0, 1); default none.
    std::optional<float> hour{};
    /// The game connection runs through the network conditioner; default false.
    bool conditions = false;
    /// Which transport the game connection uses; default `Auto`.
    TransportChoice transport = TransportChoice::Auto;
    /// Seconds of each frame profile window, logged at its end and at exit; default none.
    std::optional<float> profile{};

    bool operator==(const LaunchOptions&) const = default;
};

/// Reads the options from `args` (the program's own path first, as in argv).
/// Returns nothing when the viewer mode is asked for ("--viewer" anywhere).
[[nodiscard]] std::optional<LaunchOptions> parse_launch_options(std::span<const std::string> args);

/// The options and one warning per ignored malformed value ("ignoring --{option} \"{value}\":
/// {why}", any password in the value hidden).
struct ParsedOptions {
    LaunchOptions options;
    std::vector<std::string> warnings;
    /// Why a "--server" value can't be used ("--server \"{value}\": {why}", any password
    /// hidden); none when the option is absent, has no value or is fine. The program does
    /// not start with it: playing on another server than the one asked for is never right.
    std::optional<std::string> refused_server;
};

/// `parse_launch_options` with the warnings; nothing in the viewer mode.
[[nodiscard]] std::optional<ParsedOptions> parse_options_with_warnings(
    std::span<const std::string> args);

/// Reads the options from this process's command line (see the overload above).
[[nodiscard]] std::optional<LaunchOptions> parse_launch_options();

/// This process's command line, the program's path first; empty when it cannot be read.
/// Arguments that are not valid UTF-8 have each ill-formed part replaced by U+FFFD.
[[nodiscard]] std::vector<std::string> process_arguments();

}  // namespace vornhall::base
