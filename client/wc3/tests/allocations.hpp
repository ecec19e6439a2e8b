#pragma once
// Counting heap allocations in the client tests and benchmarks: both programs replace the
// global `operator new` (allocations.cpp), so a test can show that a function allocates
// nothing and a benchmark can report allocations per frame.

#include <cstddef>

namespace vornhall::wc3::testing {

/// Allocations made on the calling thread so far.
[[nodiscard]] std::size_t allocations() noexcept;

}  // namespace vornhall::wc3::testing
