/*
 * Chains the renderer's read-back into the PNG writer and passes on the error text of whichever
 * step fails; after a failed read, nothing is written to the path.
 */
#include "engine/render/screenshot.hpp"

#include "engine/render/png_io.hpp"

namespace vornhall::render {

std::expected<void, std::string> save_screenshot(Renderer& renderer, const RenderWorld& world,
                                                 const RenderTarget& target,
                                                 const std::filesystem::path& path) {
    std::expected<Image, std::string> image = renderer.read_target(world, target);
    if (!image) {
        return std::unexpected(image.error());
    }
    return write_png(path, *image);
}

}  // namespace vornhall::render
