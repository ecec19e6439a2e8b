#include "client/play/input/cursor_ray.hpp"

#include <glm/geometric.hpp>

#include "client/play/input/pointer.hpp"

namespace vornhall::play {

std::optional<render::Ray> ray_under_cursor(const input::InputState& input,
                                            const ui::UiSurface* surface,
                                            const PickCameras& cameras) {
    if (surface == nullptr) {
        return std::nullopt;
    }
    const std::optional<ScreenCursor> at = screen_cursor(input, *surface);
    auto camera = cameras.get_single();
    if (!at || !camera) {
        return std::nullopt;
    }
    const auto [placed, lens] = *camera;
    return cursor_ray(lens, placed.to_matrix(), *at);
}

std::optional<float> ray_miss_distance(std::span<const float> samples, const render::Ray& ray,
                                       glm::vec3 base) {
    std::optional<float> least;
    for (const float sample : samples) {
        const glm::vec3 v = base + glm::vec3(0.0f, sample, 0.0f) - ray.origin;
        const float t = glm::dot(v, ray.direction);
        if (!(t > 0.0f)) {
            continue;
        }
        const float miss = glm::length(v - t * ray.direction);
        if (!least || miss < *least) {
            least = miss;
        }
    }
    return least;
}

}  // namespace vornhall::play
