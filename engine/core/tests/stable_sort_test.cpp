/*
 * Checks a stable sort and a stable partition, which keep the order of elements that tie. The sort
 * takes a range or a pair of iterators, with a comparator and a projection.
 */
#include "engine/core/stable_sort.hpp"

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace vornhall::core {
namespace {

struct Row {
    int key = 0;
    std::string name;
    // Compares names as well as keys, so two tied rows that changed places make the vectors
    // differ.
    bool operator==(const Row&) const = default;
};

TEST(StableSort, KeepsEqualElementsInTheirOrderWhateverTheSize) {
    std::mt19937 random(7);
    for (const std::size_t size : {0U, 1U, 2U, 3U, 17U, 1000U}) {
        std::vector<Row> rows;
        for (std::size_t i = 0; i < size; ++i) {
            // With only five keys many rows tie, and the name records where each one started.
            rows.push_back(Row{static_cast<int>(random() % 5), std::to_string(i)});
        }
        std::vector<Row> expected = rows;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Row& a, const Row& b) { return a.key < b.key; });
        core::stable_sort(rows, {}, &Row::key);
        EXPECT_EQ(rows, expected) << "size " << size;
    }
}

TEST(StableSort, TakesAComparatorAndIteratorsAndMovesElementsItCannotCopy) {
    std::vector<std::pair<int, char>> pairs{{1, 'a'}, {3, 'b'}, {1, 'c'}, {3, 'd'}, {2, 'e'}};
    // Descending order must keep ties in place too: b stays before d, which reversing an ascending
    // result would swap.
    core::stable_sort(pairs.begin(), pairs.end(), std::ranges::greater{},
                      &std::pair<int, char>::first);
    EXPECT_EQ(pairs, (std::vector<std::pair<int, char>>{
                         {3, 'b'}, {3, 'd'}, {2, 'e'}, {1, 'a'}, {1, 'c'}}));

    std::vector<std::unique_ptr<int>> owned;
    for (const int value : {4, 2, 4, 1}) {
        owned.push_back(std::make_unique<int>(value));
    }
    // Both 4s look alike by value, so the address tells them apart; the earlier one must land at
    // index 2.
    const int* first_four = owned[0].get();
    core::stable_sort(owned, {}, [](const std::unique_ptr<int>& p) { return *p; });
    ASSERT_EQ(*owned[0], 1);
    ASSERT_EQ(*owned[1], 2);
    EXPECT_EQ(owned[2].get(), first_four);
    EXPECT_EQ(*owned[3], 4);
}

TEST(StablePartition, PutsMatchesFirstAndKeepsBothGroupsInOrder) {
    std::vector<int> numbers{5, 2, 7, 4, 1, 8, 6};
    // Neither group is sorted by value: 8 stays before 6.
    core::stable_partition(numbers, [](int n) { return n % 2 == 0; });
    EXPECT_EQ(numbers, (std::vector<int>{2, 4, 8, 6, 5, 7, 1}));
}

}  // namespace
}  // namespace vornhall::core
