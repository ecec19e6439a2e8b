#include "client/toolkit/contrast.hpp"

#include <algorithm>

namespace vornhall::toolkit {

float relative_luminance(ui::Color color) noexcept {
    const glm::vec4 linear = ui::to_linear(color);
    return 0.2126f * linear.r + 0.7152f * linear.g + 0.0722f * linear.b;
}

float contrast_ratio(ui::Color a, ui::Color b) noexcept {
    const float la = relative_luminance(a);
    const float lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

ui::Color darkened_under(ui::Color ground, ui::Color text, float ratio) noexcept {
    const float text_luminance = relative_luminance(text);
    const float ground_luminance = relative_luminance(ground);
    if (ground_luminance >= text_luminance) {
        return ground;
    }
    const float highest = (text_luminance + 0.05f) / ratio - 0.05f;
    if (ground_luminance <= highest) {
        return ground;
    }
    // NOTE: luminance is linear in the linear channels, so one factor meets the ratio exactly;
    // a ratio the text cannot reach at all leaves black.
    const float factor = std::max(highest, 0.0f) / ground_luminance;
    const glm::vec4 linear = ui::to_linear(ground);
    return ui::srgba(ui::linear_to_srgb(linear.r * factor), ui::linear_to_srgb(linear.g * factor),
                     ui::linear_to_srgb(linear.b * factor), ground.a);
}

}  // namespace vornhall::toolkit
