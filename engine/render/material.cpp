/*
 * Converts sRGB colours to linear and decides from alpha mode and depth test which pass a material
 * draws in.
 */
#include "engine/render/material.hpp"

#include <cmath>

namespace vornhall::render {
namespace {

// The sRGB curve: linear near black, a power above; 0.5 becomes about 0.214.
float srgb_to_linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

}  // namespace

glm::vec4 srgb_color(float r, float g, float b, float a) {
    return glm::vec4(srgb_to_linear(r), srgb_to_linear(g), srgb_to_linear(b), a);
}

AlphaMode effective_alpha_mode(AlphaMode mode, bool has_msaa) {
    if (mode.kind == AlphaModeKind::AlphaToCoverage && !has_msaa) {
        // The material's own cut-off is replaced, not carried over.
        return AlphaMode{AlphaModeKind::Mask, 0.5f};
    }
    return mode;
}

bool is_transparent(AlphaModeKind kind) {
    switch (kind) {
        case AlphaModeKind::Opaque:
        case AlphaModeKind::Mask:
        case AlphaModeKind::AlphaToCoverage:
            return false;
        case AlphaModeKind::Blend:
        case AlphaModeKind::Premultiplied:
        case AlphaModeKind::Add:
        case AlphaModeKind::Multiply:
            return true;
    }
    // Reached only by a value outside the enumerators.
    return false;
}

bool draws_after_depth(const StandardMaterial& material) {
    // An Opaque material with the `Greater` test therefore counts too.
    return is_transparent(material.alpha_mode.kind) || material.depth_test == DepthTest::Greater;
}

}  // namespace vornhall::render
