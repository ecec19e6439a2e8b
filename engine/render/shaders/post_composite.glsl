// Post-processing: bloom's largest level mixed in, then colour grading, tonemapping and the
// vignette on the high-dynamic-range picture.
// A camera's program is built for what it uses: with TONEMAPPING defined to its curve, and
// with NO_BLOOM, NO_VIGNETTE, NO_HUE (no hue rotation) and NO_SECTIONS (neutral shadows,
// midtones and highlights) leaving those parts out, ONE_SECTION grading once with the
// midtones when the three sections are the same, and NO_SECTION_TONE leaving out the
// sections' saturation and contrast when they are 1; the uniforms stay as they are. With
// SRGB_BYTES the colour is written display-encoded into a plain 8-bit target (for FXAA).
#include "render/tonemapping.glsl"

in vec2 v_uv;
out vec4 o_color;

uniform sampler2D u_post_source;
uniform sampler2D u_post_bloom;
// Bloom: weight, and 0 for none, 1 energy-conserving, 2 additive.
uniform vec2 u_post_bloom_blend;
// Texel of the bloom level in uv, times the bloom's scale.
uniform vec2 u_post_texel;
// 2^exposure.
uniform float u_post_exposure;
// White-balance multipliers.
uniform vec3 u_post_balance;
// Hue rotation in radians.
uniform float u_post_hue;
uniform float u_post_saturation;
// Luminance levels splitting shadows, midtones and highlights.
uniform vec2 u_post_range;
// Per section: saturation, contrast, gain, lift.
uniform vec4 u_post_shadows;
uniform vec4 u_post_midtones;
uniform vec4 u_post_highlights;
// Gamma of shadows, midtones, highlights.
uniform vec3 u_post_section_gamma;
uniform int u_post_tonemapping;
// intensity × colour alpha, radius, smoothness, 1 when on.
uniform vec4 u_post_vignette;
// centre, horizontal stretch, distance of the corners.
uniform vec4 u_post_vignette_shape;
uniform vec3 u_post_vignette_color;

const vec3 LUMA = vec3(0.2126, 0.7152, 0.0722);

vec3 saturate_color(vec3 color, float saturation) {
    return mix(vec3(dot(color, LUMA)), color, saturation);
}

vec3 rotate_hue(vec3 color, float angle) {
    const vec3 k = vec3(0.57735027);
    float c = cos(angle);
    float s = sin(angle);
    return color * c + cross(k, color) * s + k * dot(k, color) * (1.0 - c);
}

vec3 grade_section(vec3 color, vec4 section, float gamma) {
#ifndef NO_SECTION_TONE
    color = saturate_color(color, section.x);
    color = 0.18 * pow(max(color, vec3(0.0)) / 0.18, vec3(section.y));
#endif
    color = max(color * section.z + section.w, vec3(0.0));
    return pow(color, vec3(1.0 / max(gamma, 1e-4)));
}

void main() {
    // NOTE: the picture is as large as the viewport, so each pixel reads its own texel.
    vec4 source = texelFetch(u_post_source, ivec2(v_uv * vec2(textureSize(u_post_source, 0))), 0);
    vec3 color = max(source.rgb, vec3(0.0));
#ifndef NO_BLOOM
    if (u_post_bloom_blend.y > 0.0) {
        vec3 bloom = 0.25 * (texture(u_post_bloom, v_uv + vec2(-0.5, -0.5) * u_post_texel).rgb +
                             texture(u_post_bloom, v_uv + vec2(0.5, -0.5) * u_post_texel).rgb +
                             texture(u_post_bloom, v_uv + vec2(-0.5, 0.5) * u_post_texel).rgb +
                             texture(u_post_bloom, v_uv + vec2(0.5, 0.5) * u_post_texel).rgb);
        color = u_post_bloom_blend.y < 1.5 ? mix(color, bloom, u_post_bloom_blend.x)
                                           : color + bloom * u_post_bloom_blend.x;
    }
#endif
    color *= u_post_exposure * u_post_balance;
#ifndef NO_HUE
    if (u_post_hue != 0.0) {
        color = max(rotate_hue(color, u_post_hue), vec3(0.0));
    }
#endif
#ifndef NO_SECTIONS
#ifdef ONE_SECTION
    color = grade_section(color, u_post_midtones, u_post_section_gamma.y);
#else
    float luma = dot(color, LUMA);
    float shadows = 1.0 - smoothstep(u_post_range.x - 0.05, u_post_range.x + 0.05, luma);
    float highlights = smoothstep(u_post_range.y - 0.05, u_post_range.y + 0.05, luma);
    float midtones = clamp(1.0 - shadows - highlights, 0.0, 1.0);
    color = grade_section(color, u_post_shadows, u_post_section_gamma.x) * shadows +
            grade_section(color, u_post_midtones, u_post_section_gamma.y) * midtones +
            grade_section(color, u_post_highlights, u_post_section_gamma.z) * highlights;
#endif
#endif
    color = tonemap(color, u_post_tonemapping);
    color = max(saturate_color(color, u_post_saturation), vec3(0.0));
#ifndef NO_VIGNETTE
    if (u_post_vignette.w > 0.0) {
        vec2 p = (v_uv - u_post_vignette_shape.xy) * 2.0;
        p.x *= u_post_vignette_shape.z;
        float reach = length(p) / (u_post_vignette_shape.w * max(u_post_vignette.y, 1e-4));
        float amount = pow(clamp(reach, 0.0, 1.0), u_post_vignette.z) * u_post_vignette.x;
        color = mix(color, u_post_vignette_color, clamp(amount, 0.0, 1.0));
    }
#endif
#ifdef SRGB_BYTES
    // NOTE: the sRGB curve from three square roots above its linear toe, within half an
    // 8-bit level of the exact one, where a power would cost the software rasteriser two
    // series a channel.
    vec3 c = clamp(color, 0.0, 1.0);
    vec3 s1 = sqrt(c);
    vec3 s2 = sqrt(s1);
    vec3 s3 = sqrt(s2);
    color = mix(c * 12.92, clamp(0.585122381 * s1 + 0.783140355 * s2 - 0.368262736 * s3, 0.0, 1.0),
                step(vec3(0.0031308), c));
#endif
    o_color = vec4(color, source.a);
}
