#pragma once
// The frame-level WebSocket cases for the raw peer: for each, the frames the peer writes (how
// they are chopped into TCP writes and paced) and what RFC 6455 requires of the client. The
// list follows the public client-side case list of categories 1-7, 9 and 10 (framing, ping
// and pong, reserved bits, opcodes, fragmentation, UTF-8, close handling, limits and
// auto-fragmentation), translated to the game client: binary messages carry a game frame
// (kind byte first) and are echoed by the test driver through the game connection; text
// messages are checked and then skipped by the client, so their cases ask that the connection
// stays open instead of an echo.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/tests/ws_raw_peer.hpp"

namespace vornhall::net::testing {

/// What the client must do in a case.
enum class WsOutcome : std::uint8_t {
    /// Stay open: echo the listed messages and the peer's probe, then take the peer's close.
    Alive,
    /// Fail the connection with `code` (a close frame carrying it).
    Fail,
    /// Answer the peer's close frame with its own carrying `code`, ignoring data after it.
    Close,
};

/// The public suite's grades.
enum class WsGrade : std::uint8_t { Ok, NonStrict, Info, Failed };

/// One case of the table.
struct WsCase {
    /// The public case number, with a suffix for variants of our own ("5.3/text").
    std::string id;
    /// The public category (1-7, 9, 10).
    int category = 0;
    std::vector<PeerWrite> writes;
    WsOutcome outcome = WsOutcome::Alive;
    /// The driver's echoes the peer must see, in order (before the probe).
    std::vector<std::string> echoes;
    /// The pong payloads the peer must see, in order.
    std::vector<std::string> pongs;
    /// `Fail`: the close code; `Close`: the code to echo (0: an empty close payload).
    std::uint16_t code = 0;
    /// `Fail`: the client should have failed before this write piece (else Non-Strict).
    std::optional<std::size_t> fail_by_piece;
    /// Either outcome is acceptable (graded Info as long as the connection ends cleanly).
    bool is_info = false;
};

/// The binary message the peer sends last in `Alive` cases.
inline const std::string probe_message = std::string(1, '\0') + "probe";

/// What the driver sends back for a received game frame: the frame itself while it fits one
/// reliable message, else a short digest of its size and content.
[[nodiscard]] std::string echo_of(const std::string& frame);

/// Every case, grouped by category.
[[nodiscard]] std::vector<WsCase> conformance_cases();

}  // namespace vornhall::net::testing
