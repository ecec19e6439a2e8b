// Reads arbitrary text as the fish text and checks whatever reads: neither step may crash,
// hang or read out of bounds, and content that passes keeps its promises: an index entry
// for every fish, Well Fed picks within the stats, and a marker inside the bar.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "content/fishing/fish_content.hpp"
#include "content/fishing/marker.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall::content::fishing;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto content = read_fish_file(text);
    if (!content) {
        return 0;
    }
    if (content->well_fed.size() != content->fish.size() ||
        content->index.size() != content->fish.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < content->fish.size(); ++i) {
        if (fish_by_id(*content, content->fish[i].id) != &content->fish[i] ||
            family_by_id(*content, content->fish[i].family) == nullptr) {
            std::abort();
        }
        for (const std::size_t s : content->well_fed[i]) {
            if (s >= content->stats->size()) {
                std::abort();
            }
        }
    }
    for (const BarTuning& bar : content->bars) {
        for (const float t : {0.25f, 3.0f, 1e6f}) {
            const float p = marker_position(bar, t);
            if (!(p >= 0.0f && p <= 1.0f)) {
                std::abort();
            }
        }
    }
    return 0;
}
