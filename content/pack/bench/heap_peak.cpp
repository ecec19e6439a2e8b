/*
 * Replaces the global `operator new` and `operator delete` to count heap bytes in two atomics.
 * Allocating raises the held count and lifts the peak with it; freeing lowers the held count
 * alone. Both use the block's usable size, so they balance.
 */
#include "content/pack/bench/heap_peak.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

#include <malloc.h>

namespace {

std::atomic<std::size_t> held_bytes{0};
std::atomic<std::size_t> peak_bytes{0};

void count_in(void* p) {
    if (p == nullptr) {
        return;
    }
    const std::size_t now = held_bytes.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    std::size_t peak = peak_bytes.load();
    // A failed exchange reloads `peak`, so the loop ends once this total is stored or another
    // thread has stored one at least as high.
    while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
    }
}

void count_out(void* p) {
    if (p != nullptr) {
        held_bytes.fetch_sub(malloc_usable_size(p));
    }
}

}  // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    count_in(p);
    return p;
}
void operator delete(void* p) noexcept {
    count_out(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    count_out(p);
    std::free(p);
}

namespace vornhall::content::bench {

std::size_t held_heap_bytes() noexcept { return held_bytes.load(); }

std::size_t restart_heap_peak() noexcept {
    const std::size_t now = held_bytes.load();
    peak_bytes.store(now);
    return now;
}

std::size_t heap_peak_bytes() noexcept { return peak_bytes.load(); }

}  // namespace vornhall::content::bench
