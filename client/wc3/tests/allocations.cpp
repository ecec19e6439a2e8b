/*
 * Forwards to the test counter, which keeps its count per thread.
 */
#include "client/wc3/tests/allocations.hpp"

#include "engine/tests/counting/allocation_counter.hpp"

namespace vornhall::wc3::testing {

std::size_t allocations() noexcept { return test::thread_allocations(); }

}  // namespace vornhall::wc3::testing
