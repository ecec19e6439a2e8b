/*
 * Classifies one code point through ICU: values past U+10FFFF are refused before the signed cast,
 * then the Alphabetic property is tried, then the three number categories.
 */
#include "engine/core/letters.hpp"

#include <cstdint>

#include <unicode/uchar.h>

namespace vornhall {

bool is_alphanumeric(char32_t code_point) noexcept {
    if (code_point > 0x10ffff) {
        return false;
    }
    const auto point = static_cast<UChar32>(code_point);
    if (u_hasBinaryProperty(point, UCHAR_ALPHABETIC)) {
        return true;
    }
    const std::int8_t category = u_charType(point);
    return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER ||
           category == U_OTHER_NUMBER;
}

}  // namespace vornhall
