// Which kind of server datagram some bytes hold, read from the leading tag alone: a receiver
// that keeps one decoded value per kind picks the value to decode into before decoding, so a
// pong between two snapshots does not cost the kept snapshot its capacity.

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vornhall::protocol {

/// The index in `ServerDatagram` of the alternative the bytes begin with; none when the tag
/// is missing or names no alternative. Nothing after the tag is checked: decoding may still
/// refuse the bytes.
[[nodiscard]] std::optional<std::size_t> server_datagram_kind(
    std::span<const std::uint8_t> bytes) noexcept;

}  // namespace vornhall::protocol
