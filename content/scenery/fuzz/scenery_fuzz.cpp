// Reads arbitrary text as a scenery and lays whatever reads: neither may crash, hang or
// read out of bounds, and laying a paint entry stays inside the corner table.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "content/scenery/scenery.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall::content::scenery;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto scenery = parse_scenery(text);
    if (!scenery) {
        return 0;
    }
    // NOTE: a huge square is the checks' to refuse; lay only small ones here.
    const PaintedSquare square = painted_square(scenery->extent, scenery->cell_size);
    if (square.corners_per_side <= 64) {
        const std::size_t n = square.corners_per_side;
        std::vector<std::uint8_t> corners(n * n, 0);
        for (std::size_t i = 0; i < scenery->paint.size(); ++i) {
            const auto tile = static_cast<std::uint8_t>(i % 7);
            lay_paint(scenery->paint[i], tile, std::uint8_t{0}, square, corners);
            if (std::ranges::any_of(corners, [](std::uint8_t c) { return c >= 7; })) {
                std::abort();
            }
        }
    }
    if (scenery->edge) {
        for (const Ring& ring : scenery->edge->rings) {
            const std::uint32_t slots = std::min<std::uint32_t>(ring.count, 1000);
            for (std::uint32_t i = 0; i < slots; ++i) {
                (void)inside_openings(ring_slot_angle(ring, i), scenery->edge->openings);
            }
        }
    }
    return 0;
}
