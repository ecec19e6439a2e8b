// Reads arbitrary text as an arena map and checks whatever reads: neither step may crash,
// hang or read out of bounds, and a map that passes the checks answers every query.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "content/zizor/floors.hpp"
#include "content/zizor/geometry.hpp"
#include "content/zizor/zizor_map.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall::content;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto map = read_zizor_map(text);
    if (!map) {
        return 0;
    }
    // NOTE: huge or many floors would make the pair sampling slow without being wrong.
    if (map->floors.size() > 16) {
        return 0;
    }
    auto geometry = check_zizor_floors(std::move(*map));
    if (!geometry) {
        return 0;
    }
    for (const Vec2 p : {Vec2{0, 0}, Vec2{3, -4}, Vec2{-20, 20}}) {
        (void)is_walkable(*geometry, p, 0.0f);
        (void)floor_at(*geometry, p);
        (void)floor_slope_at(*geometry, p, 1.0f);
        (void)fishing_water_at(*geometry, p);
        (void)check_placement(*geometry, p);
    }
    // Every spawn point passed the placement check while the geometry was built.
    for (const auto& team : geometry->spawns) {
        for (const Vec2 p : team) {
            if (!check_placement(*geometry, p)) {
                std::abort();
            }
        }
    }
    return 0;
}
