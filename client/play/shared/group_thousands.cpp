/*
 * Formats the number once, then copies its digits, placing commas by the count of digits left.
 */
#include "client/play/shared/group_thousands.hpp"

#include <cstddef>

#include <fmt/format.h>

namespace vornhall::play::meter {

std::string group_thousands(std::uint64_t value) {
    const std::string digits = fmt::format("{}", value);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // For 123456, i = 0 has six digits left; `i > 0` prevents a leading comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped.push_back(',');
        }
        grouped.push_back(digits[i]);
    }
    return grouped;
}

}  // namespace vornhall::play::meter
