#pragma once
// Shared by the renderer benchmarks that draw frames: a hidden window with a current GL
// context and a renderer of the built-in shaders, and the timed frame loop.

#include <cstdlib>
#include <expected>
#include <optional>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <glm/vec2.hpp>

#include "engine/platform/window.hpp"
#include "engine/render/render_world.hpp"
#include "engine/render/renderer.hpp"

namespace vornhall::render::bench {

/// A hidden 64×64 window and a renderer drawing in its context (declared in that order so
/// that the renderer goes before its context).
struct GlBench {
    platform::Window window;
    Renderer renderer;
};

/// Opens the window and creates the renderer; none, with the benchmark skipped for the
/// reason, without a display, a context or the shaders.
[[nodiscard]] inline std::optional<GlBench> open_gl_bench(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs $DISPLAY (run under xvfb-run)");
        return std::nullopt;
    }
    platform::WindowConfig config;
    config.width = 64;
    config.height = 64;
    config.visible = false;
    config.vsync = false;
    std::expected<platform::Window, std::string> window = platform::Window::open(config);
    if (!window) {
        state.SkipWithError(window.error().c_str());
        return std::nullopt;
    }
    std::expected<Renderer, std::string> renderer =
        Renderer::create(ShaderStore::with_builtin_shaders());
    if (!renderer) {
        state.SkipWithError(renderer.error().c_str());
        return std::nullopt;
    }
    return GlBench{std::move(*window), std::move(*renderer)};
}

/// Times whole frames of `world` at `size`, after one untimed frame that uploads and builds.
inline void time_frames(benchmark::State& state, Renderer& renderer, RenderWorld& world,
                        glm::ivec2 size) {
    renderer.render(world, size);
    glFinish();
    for (auto _ : state) {
        renderer.render(world, size);
        // NOTE: waiting for the GPU makes the figure the frame's whole cost, not just issuing.
        glFinish();
    }
}

}  // namespace vornhall::render::bench
