/*
 * Picks a loader by walking the path's extensions in the order `file_extensions` gives them and
 * scanning all loaders for each. The result is a plain pointer into the caller's shared loaders,
 * valid only while one of their owners keeps it alive.
 */
#include "engine/asset/loader.hpp"

namespace vornhall::asset::detail {

namespace {

/// The last registered loader claiming `extension` that produces `type`, or null.
const ErasedLoader* last_claiming(std::span<const std::shared_ptr<const ErasedLoader>> loaders,
                                  std::string_view extension, ecs::TypeId type) {
    // The scan does not stop at a match: if loaders 0 and 2 both fit, 2 overwrites 0.
    const ErasedLoader* chosen = nullptr;
    for (const auto& loader : loaders) {
        if (loader->asset_type != type) {
            continue;
        }
        for (const std::string& claimed : loader->extensions) {
            if (claimed == extension) {
                chosen = loader.get();
            }
        }
    }
    return chosen;
}

}  // namespace

const ErasedLoader* choose_loader(std::span<const std::shared_ptr<const ErasedLoader>> loaders,
                                  std::string_view path, ecs::TypeId type) {
    for (std::string_view extension : file_extensions(path)) {
        if (const ErasedLoader* loader = last_claiming(loaders, extension, type)) {
            return loader;
        }
    }
    return last_claiming(loaders, "*", type);
}

}  // namespace vornhall::asset::detail
