/*
 * Turns the client, server and recording variants into compact bytes, and server and recording
 * bytes back into values. The functions are thin, non-template wrappers over `encode_compact`,
 * `decode_compact` and `decode_compact_into`. Server decoders first check the size limit and
 * report a `MessageError`; recording decoders have no such check and pass on the `DecodeError` as
 * it is.
 */
#include <fmt/format.h>

#include "protocol/client_messages.hpp"
#include "protocol/recording_record.hpp"
#include "protocol/server_messages.hpp"

namespace vornhall::protocol {

VORNHALL_COMPACT_INSTANCES(ClientMessage);
VORNHALL_COMPACT_INSTANCES(ClientDatagram);
VORNHALL_COMPACT_INSTANCES(ServerMessage);
VORNHALL_COMPACT_INSTANCES(ServerDatagram);
VORNHALL_COMPACT_INSTANCES(RecordingRecord);
VORNHALL_COMPACT_INSTANCES(RecordingHeader);

std::vector<std::uint8_t> encode_client_message(const ClientMessage& message) {
    return encode_compact(message);
}

std::vector<std::uint8_t> encode_client_datagram(const ClientDatagram& datagram) {
    return encode_compact(datagram);
}

// `DecodeError::text()` is called without an object, so every malformed message gives the same
// text and `error.size` matters only for `TooLong`.
std::string message_error_text(const MessageError& error) {
    if (error.kind == MessageError::Kind::TooLong) {
        return fmt::format("message of {} bytes exceeds the {}-byte limit", error.size,
                           max_server_message_size);
    }
    return fmt::format("malformed message: {}", DecodeError::text());
}

std::expected<ServerMessage, MessageError> decode_server_message(
    std::span<const std::uint8_t> bytes) {
    // The limit is inclusive: 65,536 bytes go on to the decoder, 65,537 are refused before any is
    // read.
    if (bytes.size() > max_server_message_size) {
        return std::unexpected(MessageError{MessageError::Kind::TooLong, bytes.size()});
    }
    auto decoded = decode_compact<ServerMessage>(bytes);
    if (!decoded) {
        return std::unexpected(MessageError{MessageError::Kind::Malformed, bytes.size()});
    }
    // `*decoded` is an lvalue, so without the move the message's strings and vectors would be
    // copied into the result.
    return std::move(*decoded);
}

std::expected<ServerDatagram, MessageError> decode_server_datagram(
    std::span<const std::uint8_t> bytes) {
    if (bytes.size() > max_server_message_size) {
        return std::unexpected(MessageError{MessageError::Kind::TooLong, bytes.size()});
    }
    auto decoded = decode_compact<ServerDatagram>(bytes);
    if (!decoded) {
        return std::unexpected(MessageError{MessageError::Kind::Malformed, bytes.size()});
    }
    return std::move(*decoded);
}

namespace {

// Shared by both `_into` decoders, with `T` deduced from `out`. The size check comes before `out`
// is handed on, so an oversized message leaves it untouched.
template <class T>
std::expected<void, MessageError> decode_server_into(std::span<const std::uint8_t> bytes,
                                                     T& out) {
    if (bytes.size() > max_server_message_size) {
        return std::unexpected(MessageError{MessageError::Kind::TooLong, bytes.size()});
    }
    if (!decode_compact_into(bytes, out)) {
        return std::unexpected(MessageError{MessageError::Kind::Malformed, bytes.size()});
    }
    return {};
}

}  // namespace

std::expected<void, MessageError> decode_server_message_into(std::span<const std::uint8_t> bytes,
                                                             ServerMessage& out) {
    return decode_server_into(bytes, out);
}

std::expected<void, MessageError> decode_server_datagram_into(
    std::span<const std::uint8_t> bytes, ServerDatagram& out) {
    return decode_server_into(bytes, out);
}

std::vector<std::uint8_t> encode_server_message(const ServerMessage& message) {
    return encode_compact(message);
}

std::vector<std::uint8_t> encode_server_datagram(const ServerDatagram& datagram) {
    return encode_compact(datagram);
}

std::vector<std::uint8_t> encode_replay_record(const RecordingRecord& record) {
    return encode_compact(record);
}

// A `record::Message` wraps a received message's bytes together with a time and a flag, so a
// record can be longer than `max_server_message_size`; callers must bound the length themselves.
std::expected<RecordingRecord, DecodeError> decode_replay_record(
    std::span<const std::uint8_t> bytes) {
    return decode_compact<RecordingRecord>(bytes);
}

std::vector<std::uint8_t> encode_recording_header(const RecordingHeader& header) {
    return encode_compact(header);
}

// `protocol` is not compared with `protocol_version` here, so that check is left to the caller.
std::expected<RecordingHeader, DecodeError> decode_recording_header(
    std::span<const std::uint8_t> bytes) {
    return decode_compact<RecordingHeader>(bytes);
}

}  // namespace vornhall::protocol
