/*
 * Turns the header's `extern` declarations into instantiation definitions, since an empty first
 * macro argument leaves plain `template`. A type declared there but dropped here can leave its
 * callers unresolved at link time.
 */
#include "protocol/tests/support/random_messages.hpp"

namespace vornhall::protocol::test {

VORNHALL_RANDOM_MESSAGE_INSTANCES_WITH(, ClientMessage);
VORNHALL_RANDOM_MESSAGE_INSTANCES_WITH(, ClientDatagram);
VORNHALL_RANDOM_MESSAGE_INSTANCES_WITH(, ServerMessage);
VORNHALL_RANDOM_MESSAGE_INSTANCES_WITH(, ServerDatagram);
VORNHALL_RANDOM_MESSAGE_INSTANCES_WITH(, RecordingRecord);
VORNHALL_RANDOM_MESSAGE_INSTANCES_WITH(, SimEvent);
VORNHALL_RANDOM_MESSAGE_INSTANCES_WITH(, Action);
template void randomize<RecordingHeader>(Rng&, RecordingHeader&);

}  // namespace vornhall::protocol::test
