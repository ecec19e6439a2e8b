// Reads arbitrary bytes as strict JSON: it must never crash, everything it accepts the
// library's own reader accepts too, and an accepted value written out reads back equal.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = vornhall::parse_json_strict(text);
    if (!value) {
        return 0;
    }
    const nlohmann::json plain = nlohmann::json::parse(text, nullptr, false);
    if (plain.is_discarded() || plain != *value) {
        std::abort();
    }
    auto again = vornhall::parse_json_strict(value->dump());
    if (!again || *again != *value) {
        std::abort();
    }
    return 0;
}
