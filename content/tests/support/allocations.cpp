#include "content/tests/support/allocations.hpp"

#include <cstdlib>
#include <new>

namespace {
thread_local int counting = 0;
thread_local std::size_t allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (counting > 0) {
        ++allocations;
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// NOTE: the no-throw forms too (the standard library's temporary buffers use them), so that
// everything these release came from the same malloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace vornhall::content::testing {

AllocationCount::AllocationCount() noexcept : start_(allocations) { ++counting; }

AllocationCount::~AllocationCount() { --counting; }

std::size_t AllocationCount::count() const noexcept { return allocations - start_; }

}  // namespace vornhall::content::testing
