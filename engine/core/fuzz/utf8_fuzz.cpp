// Decodes arbitrary bytes as UTF-8 and checks the helpers' contracts: the steps tile the
// text, well-formed steps re-encode to their own bytes, repaired text is well-formed, and
// trimming and case mapping never break a text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/unicode.hpp"

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t offset = 0;
    std::size_t count = 0;
    bool all_valid = true;
    for (const vornhall::Utf8Step& step : vornhall::code_points(text)) {
        check(step.offset == offset && step.length >= 1 && step.length <= 4);
        if (step.is_valid) {
            std::string again;
            vornhall::append_utf8(again, step.code_point);
            check(again == text.substr(step.offset, step.length));
        } else {
            check(step.code_point == vornhall::replacement_character);
            all_valid = false;
        }
        offset += step.length;
        ++count;
    }
    check(offset == size);
    check(count == vornhall::count_scalar_values(text));
    check(all_valid == vornhall::is_valid_utf8(text));
    const std::string repaired = vornhall::to_valid_utf8(text);
    check(vornhall::is_valid_utf8(repaired));
    check(vornhall::count_scalar_values(repaired) == count);
    const std::string_view trimmed = vornhall::trim_white_space(text);
    check(trimmed.data() >= text.data() && trimmed.data() + trimmed.size() <= text.data() + size);
    check(vornhall::trim_white_space(trimmed) == trimmed);
    check(vornhall::is_valid_utf8(vornhall::to_upper(text)));
    check(vornhall::is_valid_utf8(vornhall::to_lower(text)));
    return 0;
}
