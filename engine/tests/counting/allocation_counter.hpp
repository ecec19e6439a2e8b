#pragma once

// Counting heap allocations in tests and benchmarks: a program that links the
// vornhall_allocation_counter objects has its global `operator new` replaced by one that counts
// per thread, so a test can show that a function allocates nothing and a benchmark can report
// allocations per frame.

#include <cstddef>

namespace vornhall::test {

/// Allocations made through the global `operator new` on the calling thread so far.
[[nodiscard]] std::size_t thread_allocations() noexcept;

}  // namespace vornhall::test
