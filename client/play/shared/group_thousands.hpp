#pragma once
// Amounts as the interface writes them: digits in groups of three, for the damage meter's
// rows and totals and the death recap's lines.

#include <cstdint>
#include <string>

namespace vornhall::play::meter {

/// The decimal digits of `value` with a comma before each group of three from the right:
/// 1234567 reads "1,234,567".
[[nodiscard]] std::string group_thousands(std::uint64_t value);

}  // namespace vornhall::play::meter
