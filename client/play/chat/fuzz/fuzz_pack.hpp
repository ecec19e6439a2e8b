#pragma once
// The built-in content pack the play folder's fuzz targets read against, built once.

#include <cstdlib>
#include <memory>
#include <utility>

#include "content/builtin/builtin_texts.hpp"
#include "content/fishing/builtin_fish.hpp"
#include "content/pack/build.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::play::fuzz {

/// The pack built from the built-in texts; aborts when they don't build.
inline std::shared_ptr<const content::Pack> builtin_pack() {
    using namespace vornhall::content;
    static const std::shared_ptr<const Pack> pack = [] {
        const PackSources sources{builtin_rules_text(), builtin_map_texts(),
                                  builtin_class_files(), fishing::builtin_fish_text()};
        auto built = build_pack(sources);
        if (!built) {
            std::abort();
        }
        return std::make_shared<const Pack>(std::move(*built));
    }();
    return pack;
}

}  // namespace vornhall::play::fuzz
