// Bloom: the first downsampling step. It reads the full picture with four bilinear taps (a
// 4×4 footprint) weighed by 1 / (1 + luminance), so single very bright pixels don't flicker,
// and applies the soft threshold. Later steps are bloom_downsample.glsl.
#include "render/bloom_tap.glsl"

// threshold, threshold - knee, 2 × knee, 0.25 / knee.
uniform vec4 u_post_threshold;

float luminance(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

vec3 soft_threshold(vec3 color) {
    float brightness = max(color.r, max(color.g, color.b));
    float softness = clamp(brightness - u_post_threshold.y, 0.0, u_post_threshold.z);
    softness = softness * softness * u_post_threshold.w;
    float contribution = max(brightness - u_post_threshold.x, softness);
    return color * (contribution / max(brightness, 0.00001));
}

void main() {
    vec3 p0 = tap(vec2(-1.0, -1.0));
    vec3 p1 = tap(vec2(1.0, -1.0));
    vec3 p2 = tap(vec2(-1.0, 1.0));
    vec3 p3 = tap(vec2(1.0, 1.0));
    float w0 = 1.0 / (1.0 + luminance(p0));
    float w1 = 1.0 / (1.0 + luminance(p1));
    float w2 = 1.0 / (1.0 + luminance(p2));
    float w3 = 1.0 / (1.0 + luminance(p3));
    vec3 color = (p0 * w0 + p1 * w1 + p2 * w2 + p3 * w3) / (w0 + w1 + w2 + w3);
    color = soft_threshold(color);
    o_color = vec4(max(color, vec3(0.0)), 1.0);
}
