#pragma once
// Test support: the entries of the fuzz targets compiled into a corpus replay program (the
// build generates the table).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vornhall::test {

/// One fuzz target's entry under its target name.
struct FuzzEntry {
    std::string_view name;
    int (*run)(const std::uint8_t* data, std::size_t size);
};

/// Every target of this program.
[[nodiscard]] std::span<const FuzzEntry> fuzz_entries();

}  // namespace vornhall::test
