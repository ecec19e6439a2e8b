#pragma once
// A stable sort that keeps its scratch space in a vector.
//
// libstdc++ 12's `std::stable_sort` and `std::stable_partition` borrow their buffer through
// `std::get_temporary_buffer`, which clang 19 reports as deprecated in every translation unit that
// sorts. This one sorts a permutation with `std::sort`, ties broken by position, then moves the
// elements once into their places: the same result, and clean under both compilers.
//
//     core::stable_sort(rows, std::ranges::greater{}, &Row::total);

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <numeric>
#include <ranges>
#include <utility>
#include <vector>

namespace vornhall::core {

/// Sorts [first, last) by `comp` over `proj`; equal elements keep their order.
template <std::random_access_iterator It, class Comp = std::ranges::less,
          class Proj = std::identity>
void stable_sort(It first, It last, Comp comp = {}, Proj proj = {}) {
    const auto count = static_cast<std::size_t>(last - first);
    if (count < 2) {
        return;
    }
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto before = [&](std::size_t a, std::size_t b) {
        const auto& left = std::invoke(proj, first[static_cast<std::ptrdiff_t>(a)]);
        const auto& right = std::invoke(proj, first[static_cast<std::ptrdiff_t>(b)]);
        if (std::invoke(comp, left, right)) {
            return true;
        }
        if (std::invoke(comp, right, left)) {
            return false;
        }
        return a < b;
    };
    std::sort(order.begin(), order.end(), before);
    std::vector<std::iter_value_t<It>> sorted;
    sorted.reserve(count);
    for (const std::size_t at : order) {
        sorted.push_back(std::move(first[static_cast<std::ptrdiff_t>(at)]));
    }
    std::move(sorted.begin(), sorted.end(), first);
}

/// Sorts `range` by `comp` over `proj`; equal elements keep their order.
template <std::ranges::random_access_range Range, class Comp = std::ranges::less,
          class Proj = std::identity>
void stable_sort(Range&& range, Comp comp = {}, Proj proj = {}) {
    core::stable_sort(std::ranges::begin(range), std::ranges::end(range), std::move(comp),
                      std::move(proj));
}

/// Puts the elements that satisfy `pred` first; both groups keep their order.
template <std::ranges::random_access_range Range, class Pred>
void stable_partition(Range&& range, Pred pred) {
    core::stable_sort(std::forward<Range>(range), std::ranges::less{},
                      [&pred](const auto& element) { return !std::invoke(pred, element); });
}

}  // namespace vornhall::core
