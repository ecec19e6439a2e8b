#pragma once
// The built-in maps, assembled once for every zizor test that looks into them.

#include <vector>

#include "content/zizor/builtin_maps.hpp"

namespace vornhall::content::testing {

/// Every built-in map assembled, in the order of builtin_map_texts().
[[nodiscard]] inline const std::vector<ZizorGeometry>& builtin_geometries() {
    static const std::vector<ZizorGeometry> all = assemble_builtin_maps().value();
    return all;
}

}  // namespace vornhall::content::testing
