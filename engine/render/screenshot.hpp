#pragma once
// Screenshots: a camera target's current pixels written to a PNG file.

#include <expected>
#include <filesystem>
#include <string>

#include "engine/render/renderer.hpp"

namespace vornhall::render {

/// Reads the target back (waiting for the GPU) and writes it as a PNG file.
[[nodiscard]] std::expected<void, std::string> save_screenshot(Renderer& renderer,
                                                               const RenderWorld& world,
                                                               const RenderTarget& target,
                                                               const std::filesystem::path& path);

}  // namespace vornhall::render
