#pragma once
// Counting heap allocations in the content tests, so that a test can show a query or a
// lookup allocates nothing, through the tests' counting `operator new`
// (engine/tests/counting/allocation_counter.hpp), on the thread of the `AllocationCount`.

#include <cstddef>

namespace vornhall::content::testing {

/// Counts the heap allocations made on this thread while it lives.
class AllocationCount {
public:
    AllocationCount() noexcept;
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    /// Allocations made on this thread since construction.
    [[nodiscard]] std::size_t count() const noexcept;

private:
    std::size_t start_ = 0;
};

}  // namespace vornhall::content::testing
