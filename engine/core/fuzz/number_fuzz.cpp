// Reads arbitrary bytes as a number and checks that every accepted value prints and
// reads back to itself.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/number.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (std::optional<float> value = vornhall::parse_f32(text)) {
        std::optional<float> again = vornhall::parse_f32(vornhall::format_f32(*value));
        if (!again || (!std::isnan(*value) && *again != *value)) {
            std::abort();
        }
    }
    if (std::optional<double> value = vornhall::parse_f64(text)) {
        std::optional<double> again = vornhall::parse_f64(vornhall::format_f64(*value));
        if (!again || (!std::isnan(*value) && *again != *value)) {
            std::abort();
        }
    }
    return 0;
}
