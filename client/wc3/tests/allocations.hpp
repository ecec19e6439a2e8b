#pragma once
// Counting heap allocations in the client tests and benchmarks, through the tests' counting
// `operator new` (engine/tests/counting/allocation_counter.hpp).

#include <cstddef>

namespace vornhall::wc3::testing {

/// Allocations made on the calling thread so far.
[[nodiscard]] std::size_t allocations() noexcept;

}  // namespace vornhall::wc3::testing
