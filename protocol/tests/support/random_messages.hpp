// Random values of the message unions, compiled once for the test program in
// random_messages.cpp: their walk through every message kind is slow to compile, and the
// round-trip, reuse and pinned-bytes tests all draw them.

#pragma once

#include <cstddef>

#include "protocol/client_messages.hpp"
#include "protocol/recording_record.hpp"
#include "protocol/server_messages.hpp"
#include "protocol/sim_types.hpp"
#include "protocol/tests/support/random_value.hpp"

#define VORNHALL_RANDOM_MESSAGE_INSTANCES_WITH(EXTERN, T)                   \
    EXTERN template void randomize<T>(Rng&, T&);                            \
    EXTERN template void randomize_variant<T>(Rng&, T&, std::size_t)

namespace vornhall::protocol::test {

VORNHALL_RANDOM_MESSAGE_INSTANCES_WITH(extern, ClientMessage);
VORNHALL_RANDOM_MESSAGE_INSTANCES_WITH(extern, ClientDatagram);
VORNHALL_RANDOM_MESSAGE_INSTANCES_WITH(extern, ServerMessage);
VORNHALL_RANDOM_MESSAGE_INSTANCES_WITH(extern, ServerDatagram);
VORNHALL_RANDOM_MESSAGE_INSTANCES_WITH(extern, RecordingRecord);
VORNHALL_RANDOM_MESSAGE_INSTANCES_WITH(extern, SimEvent);
VORNHALL_RANDOM_MESSAGE_INSTANCES_WITH(extern, Action);
extern template void randomize<RecordingHeader>(Rng&, RecordingHeader&);

}  // namespace vornhall::protocol::test
