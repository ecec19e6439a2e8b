#include "protocol/datagram_kind.hpp"

#include <array>
#include <variant>

#include "protocol/compact.hpp"
#include "protocol/snapshot_delta.hpp"

namespace vornhall::protocol {

std::optional<std::size_t> server_datagram_kind(std::span<const std::uint8_t> bytes) noexcept {
    constexpr std::size_t kinds = std::variant_size_v<ServerDatagram>;
    // NOTE: a union's tag is its first column, and a lone value's column holds one tag.
    detail::Reader reader{bytes.data(), bytes.data() + bytes.size()};
    detail::PackedCursor tag;
    std::array<std::uint64_t, kinds> counts{};
    if (!detail::scan_tag_column(reader, 1, kinds, tag, counts.data())) {
        return std::nullopt;
    }
    for (std::size_t kind = 0; kind < kinds; ++kind) {
        if (counts[kind] != 0) {
            return kind;
        }
    }
    return std::nullopt;
}

}  // namespace vornhall::protocol
