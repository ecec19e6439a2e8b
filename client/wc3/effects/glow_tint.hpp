#pragma once
// What the weapon and body glows share: the glow clock (the frame clock's elapsed seconds
// wrapped so that every pulse and scroll rate stays seamless), the additive overlay material
// they start from, and the throttled material write: a glow's material is rewritten only
// when the change shows (any change of red, green or blue, alpha by 1/255 or more, a texture
// offset by 1/64 of a repeat or more measured around the unit cycle).

#include <optional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/app/time.hpp"
#include "engine/render/asset_store.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"

namespace vornhall::wc3 {

/// Seconds after which the glow clock starts again; every glow rate is a whole number of
/// cycles in it.
inline constexpr double glow_clock_period = 3000.0;
/// Depth bias of glow overlays drawn on the surface they copy.
inline constexpr float glow_depth_bias = 400.0f;
/// Smallest alpha change that rewrites a glow material.
inline constexpr float glow_alpha_step = 1.0f / 255.0f;
/// Smallest texture offset change that rewrites a glow material, in repeats.
inline constexpr float glow_scroll_step = 1.0f / 64.0f;

/// The frame clock's elapsed seconds, wrapped at `glow_clock_period`.
[[nodiscard]] float glow_seconds(const ecs::Time& time) noexcept;

/// 1 − depth × (1 − cos(2π × hertz × t)): 1 at the top, 1 − 2 × depth at the bottom.
[[nodiscard]] float glow_pulse(float t, float hertz, float depth) noexcept;

/// The offset of a texture scrolling at `speed` repeats a second: −frac(speed × t).
[[nodiscard]] float glow_scroll(float t, float speed) noexcept;

/// An additive overlay: base colour (0, 0, 0, 0), `texture`, unlit, double-sided without
/// culling, fog off, depth bias 400, identity texture transform.
[[nodiscard]] render::StandardMaterial glow_overlay_material(render::Handle<render::Image> texture);

/// A glow's look this frame: its sRGB colour, its alpha and, for a scrolling texture, the
/// texture offset.
struct GlowLook {
    glm::vec3 color{0.0f};
    float alpha = 0.0f;
    std::optional<glm::vec2> offset;
};

/// Whether `look` differs visibly from what `material` shows (see the file comment).
[[nodiscard]] bool glow_look_changed(const render::StandardMaterial& material,
                                     const GlowLook& look) noexcept;

/// Writes `look` into the material when it changed visibly; true when it wrote. A material
/// that is gone is left alone.
bool write_glow_look(render::AssetStore<render::StandardMaterial>& materials,
                     render::Handle<render::StandardMaterial> material, const GlowLook& look);

}  // namespace vornhall::wc3
