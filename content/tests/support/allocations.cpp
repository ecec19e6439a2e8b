#include "content/tests/support/allocations.hpp"

#include "engine/tests/counting/allocation_counter.hpp"

namespace vornhall::content::testing {

AllocationCount::AllocationCount() noexcept : start_(test::thread_allocations()) {}

AllocationCount::~AllocationCount() = default;

std::size_t AllocationCount::count() const noexcept {
    return test::thread_allocations() - start_;
}

}  // namespace vornhall::content::testing
