// Records and the header of a match recording in the compact encoding. A record holds a
// received message's bytes unchanged, the local input, a camera sample or the end mark; the
// file's length prefixes and its head belong to the recorder.

#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "protocol/client_messages.hpp"
#include "protocol/compact.hpp"
#include "protocol/sim_types.hpp"

namespace vornhall::protocol {

/// The input as the player gave it, in full precision.
struct InputFrame {
    std::array<float, 2> move{};  ///< before quantisation
    std::optional<std::array<float, 2>> facing;
    bool jump = false;
    std::optional<std::uint16_t> unit;
};
constexpr auto wire_fields(std::type_identity<InputFrame>) {
    return std::tuple{&InputFrame::move, &InputFrame::facing, &InputFrame::jump,
                      &InputFrame::unit};
}

namespace record {

/// A message received from the server, exactly as it arrived. Times are nanoseconds since
/// the recording started.
struct Message {
    std::uint64_t time = 0;
    bool reliable = false;  ///< a reliable message, else a datagram
    std::vector<std::uint8_t> bytes;
};
constexpr auto wire_fields(std::type_identity<Message>) {
    return std::tuple{&Message::time, &Message::reliable, &Message::bytes};
}

/// The local player's input; `frame` is absent when unchanged since the last one.
struct Input {
    std::uint64_t time = 0;
    std::optional<InputFrame> frame;
    std::optional<Action> action;
};
constexpr auto wire_fields(std::type_identity<Input>) {
    return std::tuple{&Input::time, &Input::frame, &Input::action};
}

/// A camera sample: yaw in radians, tilt and zoom.
struct Camera {
    std::uint64_t time = 0;
    float yaw = 0.0F;
    float tilt = 0.0F;
    float zoom = 0.0F;
};
constexpr auto wire_fields(std::type_identity<Camera>) {
    return std::tuple{&Camera::time, &Camera::yaw, &Camera::tilt, &Camera::zoom};
}

/// The end of the recording.
struct End {
    std::uint64_t time = 0;
};
constexpr auto wire_fields(std::type_identity<End>) {
    return std::tuple{&End::time};
}

}  // namespace record

/// One record of a match recording.
using RecordingRecord = std::variant<record::Message, record::Input, record::Camera, record::End>;

/// The header of a match recording.
struct RecordingHeader {
    std::uint32_t protocol = protocol_version;
    std::uint64_t content_hash = 0;
    std::string version;
    std::uint64_t started_ms = 0;
    MapIndex zizor;  ///< the arena
    std::string label;
    std::uint64_t session_ns = 0;
};
constexpr auto wire_fields(std::type_identity<RecordingHeader>) {
    return std::tuple{&RecordingHeader::protocol, &RecordingHeader::content_hash,
                      &RecordingHeader::version,  &RecordingHeader::started_ms,
                      &RecordingHeader::zizor,    &RecordingHeader::label,
                      &RecordingHeader::session_ns};
}

VORNHALL_EXTERN_COMPACT_INSTANCES(RecordingRecord);
VORNHALL_EXTERN_COMPACT_INSTANCES(RecordingHeader);

/// The bytes of one recording record (cannot fail).
[[nodiscard]] std::vector<std::uint8_t> encode_replay_record(const RecordingRecord& record);

/// One stored record back, or the decoding error.
[[nodiscard]] std::expected<RecordingRecord, DecodeError> decode_replay_record(
    std::span<const std::uint8_t> bytes);

/// The bytes of a recording header (cannot fail).
[[nodiscard]] std::vector<std::uint8_t> encode_recording_header(const RecordingHeader& header);

/// A stored header back, or the decoding error.
[[nodiscard]] std::expected<RecordingHeader, DecodeError> decode_recording_header(
    std::span<const std::uint8_t> bytes);

}  // namespace vornhall::protocol
