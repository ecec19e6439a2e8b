#pragma once
// What the GL driver says it is, for choices that depend on the hardware behind it.

#include <string>
#include <string_view>

namespace vornhall::render {

/// The driver of the renderer's context (a resource; empty until the renderer exists, filled
/// once when it is created).
struct RenderDriver {
    /// GL_VENDOR, as the driver gives it.
    std::string vendor{};
    /// GL_RENDERER, as the driver gives it.
    std::string renderer{};

    [[nodiscard]] bool is_known() const noexcept { return !renderer.empty(); }
    bool operator==(const RenderDriver&) const = default;
};

/// The driver of the GL context current on this thread.
[[nodiscard]] RenderDriver current_render_driver();

/// Whether a GL_RENDERER text names one of Mesa's software rasterisers, where the CPU shades
/// every fragment (and every sample of a multisampled one).
[[nodiscard]] bool is_software_renderer(std::string_view renderer) noexcept;

}  // namespace vornhall::render
