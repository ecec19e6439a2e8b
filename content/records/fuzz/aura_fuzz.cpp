// Reads arbitrary bytes as a list of auras and checks that every accepted list writes
// out, reads back and writes out to the same text, and that its modifiers print.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "content/records/auras.hpp"
#include "content/records/fuzz/round_trip.hpp"
#include "content/records/reading.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ron::Result<std::vector<content::AuraDef>> auras =
        content::read_content_text<std::vector<content::AuraDef>>(text);
    if (!auras) {
        return 0;
    }
    content::fuzz::check_round_trip(auras);
    for (const content::AuraDef& aura : *auras) {
        for (const content::ModifierDef& modifier : aura.modifiers) {
            if (content::format_modifier(modifier).empty()) {
                std::abort();
            }
        }
    }
    return 0;
}
