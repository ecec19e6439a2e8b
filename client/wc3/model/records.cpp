/*
 * Converts between blend codes and the renderer's alpha modes, and makes the scale number and the
 * hash by which shared materials are found. The two conversions hold the same seven pairs, so a
 * new mode needs a case in both.
 */
#include "client/wc3/model/records.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

namespace vornhall::wc3 {

render::AlphaModeKind alpha_mode_kind(std::uint32_t code) noexcept {
    switch (code) {
        case blend_code::mask:
            return render::AlphaModeKind::Mask;
        case blend_code::blend:
            return render::AlphaModeKind::Blend;
        case blend_code::premultiplied:
            return render::AlphaModeKind::Premultiplied;
        case blend_code::alpha_to_coverage:
            return render::AlphaModeKind::AlphaToCoverage;
        case blend_code::additive:
            return render::AlphaModeKind::Add;
        case blend_code::multiply:
            return render::AlphaModeKind::Multiply;
        // Any unknown code draws opaque, so `blend_code_of` does not give such a code back.
        default:
            return render::AlphaModeKind::Opaque;
    }
}

std::uint32_t blend_code_of(render::AlphaModeKind kind) noexcept {
    switch (kind) {
        case render::AlphaModeKind::Opaque:
            return blend_code::opaque;
        case render::AlphaModeKind::Mask:
            return blend_code::mask;
        case render::AlphaModeKind::Blend:
            return blend_code::blend;
        case render::AlphaModeKind::Premultiplied:
            return blend_code::premultiplied;
        case render::AlphaModeKind::AlphaToCoverage:
            return blend_code::alpha_to_coverage;
        case render::AlphaModeKind::Add:
            return blend_code::additive;
        case render::AlphaModeKind::Multiply:
            return blend_code::multiply;
    }
    return blend_code::opaque;
}

std::uint32_t texture_scale_key(float scale) noexcept {
    // NOTE: `!(scale > 0)` also takes NaN to 0.
    if (!(scale > 0.0f)) {
        // Zero, negative and NaN scales all share key 0.
        return 0;
    }
    // Keys count thousandths: 1.25 gives 1250, and 1.0004 gives 1000, the same key as 1.
    const float key = std::round(scale * 1000.0f);
    // Converting a float too large for the integer type is undefined, so huge and infinite scales
    // stop at the largest key.
    if (key >= 4294967295.0f) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(key);
}

}  // namespace vornhall::wc3

std::size_t std::hash<vornhall::wc3::MaterialKey>::operator()(
    const vornhall::wc3::MaterialKey& key) const noexcept {
    using vornhall::wc3::GeosetLayerOwner;
    using vornhall::wc3::ParticlesOwner;
    using vornhall::wc3::RibbonOwner;
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (const auto* layer = std::get_if<GeosetLayerOwner>(&key.owner)) {
        a = layer->geoset;
        b = layer->layer;
    } else if (const auto* particles = std::get_if<ParticlesOwner>(&key.owner)) {
        a = particles->emitter;
    } else if (const auto* ribbon = std::get_if<RibbonOwner>(&key.owner)) {
        a = ribbon->emitter;
    }
    // Starting from the owner's kind separates owners with equal numbers, such as particle emitter
    // 3 and ribbon emitter 3.
    std::uint64_t h = key.owner.index();
    const auto mix = [&h](std::uint64_t value) {
        h ^= value + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
    };
    mix(a);
    mix(b);
    mix(key.texture_scale);
    // Presence is mixed in apart from the value, so that no team colour and a packed colour of 0
    // feed different input to the hash.
    mix(key.team_color.has_value() ? 1 : 0);
    mix(key.team_color.value_or(0));
    return static_cast<std::size_t>(h);
}
