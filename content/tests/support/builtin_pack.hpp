#pragma once
// The built-in content, assembled once for every test that reads from it.

#include "content/pack/build.hpp"

namespace vornhall::content::testing {

/// The built-in content assembled; a test that finds it broken fails here.
[[nodiscard]] inline const Pack& builtin_pack() {
    static const Pack pack = assemble_builtin_content().value();
    return pack;
}

}  // namespace vornhall::content::testing
