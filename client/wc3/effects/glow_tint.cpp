/*
 * Keeps pulsing and scrolling glows cheap: a clock wrapped to a fixed period feeds the pulse and
 * scroll formulas, and their result, gathered in a look, goes through a comparison before it may
 * touch the material. The comparison runs against what the material holds, so changes too small to
 * show add up over frames until one crosses its step.
 */
#include "client/wc3/effects/glow_tint.hpp"

#include <algorithm>
#include <cmath>

namespace vornhall::wc3 {

namespace {

constexpr float tau = 6.2831855f;

/// The distance of two offsets around the unit cycle.
float cycle_distance(float a, float b) noexcept {
    // fmod keeps the sign of its first operand, so a negative remainder is moved up by one cycle.
    // Offsets 0.9 and 0.1 give 0.8, and the shorter way round is 0.2.
    float d = std::fmod(a - b, 1.0f);
    if (d < 0.0f) {
        d += 1.0f;
    }
    return std::min(d, 1.0f - d);
}

}  // namespace

float glow_seconds(const ecs::Time& time) noexcept {
    // Wrapped in double and narrowed afterwards, so the float keeps its fine steps however long
    // the program runs.
    return static_cast<float>(std::fmod(time.elapsed_secs(), glow_clock_period));
}

float glow_pulse(float t, float hertz, float depth) noexcept {
    return 1.0f - depth * (1.0f - std::cos(tau * hertz * t));
}

float glow_scroll(float t, float speed) noexcept {
    const float a = speed * t;
    // Truncation goes toward zero, so 2.75 gives -0.75 and a reverse scroll at -1.25 gives 0.25.
    return -(a - std::trunc(a));
}

render::StandardMaterial glow_overlay_material(render::Handle<render::Image> texture) {
    render::StandardMaterial material;
    material.base_color = glm::vec4(0.0f);
    material.base_color_texture = texture;
    material.alpha_mode = render::AlphaMode{render::AlphaModeKind::Add};
    material.unlit = true;
    material.double_sided = true;
    material.cull_mode = render::CullMode::None;
    material.fog_enabled = false;
    material.depth_bias = glow_depth_bias;
    return material;
}

bool glow_look_changed(const render::StandardMaterial& material, const GlowLook& look) noexcept {
    // NOTE: compared in linear light, where the material keeps its colour: the same sRGB
    // colour always converts to the same linear one, so a steady glow compares equal.
    const glm::vec4 wanted =
        render::srgb_color(look.color.r, look.color.g, look.color.b, look.alpha);
    const glm::vec4& current = material.base_color;
    if (wanted.r != current.r || wanted.g != current.g || wanted.b != current.b) {
        return true;
    }
    if (std::fabs(wanted.a - current.a) >= glow_alpha_step) {
        return true;
    }
    // A fade from 0.003 to 0 is below the alpha step; without this case a faint glow would stay
    // on.
    if (wanted.a <= 0.0f && current.a > 0.0f) {
        return true;
    }
    if (look.offset) {
        const glm::vec3& shown = material.uv_transform[2];
        if (cycle_distance(shown.x, look.offset->x) >= glow_scroll_step ||
            cycle_distance(shown.y, look.offset->y) >= glow_scroll_step) {
            return true;
        }
    }
    return false;
}

bool write_glow_look(render::AssetStore<render::StandardMaterial>& materials,
                     render::Handle<render::StandardMaterial> material, const GlowLook& look) {
    const render::StandardMaterial* current = materials.get(material);
    if (current == nullptr || !glow_look_changed(*current, look)) {
        return false;
    }
    render::StandardMaterial& written = *materials.get_mut(material);
    written.base_color = render::srgb_color(look.color.r, look.color.g, look.color.b, look.alpha);
    if (look.offset) {
        written.uv_transform = glm::mat3(1.0f);
        // The third column holds the translation of a 2D transform.
        written.uv_transform[2] = glm::vec3(look.offset->x, look.offset->y, 1.0f);
    }
    return true;
}

}  // namespace vornhall::wc3
