#pragma once
// Heap bytes held by the content benchmarks: the benchmark binary replaces the global
// `operator new` (heap_peak.cpp) and keeps the bytes held and the most held at once, so a
// benchmark can report the peak memory of one call.

#include <cstddef>

namespace vornhall::content::bench {

/// Heap bytes held now.
[[nodiscard]] std::size_t held_heap_bytes() noexcept;

/// Starts a new peak from the bytes held now; gives them.
std::size_t restart_heap_peak() noexcept;

/// The most heap bytes held at once since the last restart.
[[nodiscard]] std::size_t heap_peak_bytes() noexcept;

}  // namespace vornhall::content::bench
