// Bloom: one downsampling step. The first step reads the full picture with four bilinear
// taps (a 4×4 footprint) weighed by 1 / (1 + luminance), so single very bright pixels don't
// flicker, and applies the soft threshold; later steps use 13 taps.
in vec2 v_uv;
out vec4 o_color;

uniform sampler2D u_post_source;
// Size of one source texel in uv.
uniform vec2 u_post_texel;
// 1 for the first step.
uniform int u_post_mode;
// threshold, threshold - knee, 2 × knee, 0.25 / knee.
uniform vec4 u_post_threshold;
uniform vec2 u_post_scale;

vec3 tap(vec2 offset) {
    return texture(u_post_source, v_uv + offset * u_post_texel * u_post_scale).rgb;
}

float luminance(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

vec3 soft_threshold(vec3 color) {
    float brightness = max(color.r, max(color.g, color.b));
    float softness = clamp(brightness - u_post_threshold.y, 0.0, u_post_threshold.z);
    softness = softness * softness * u_post_threshold.w;
    float contribution = max(brightness - u_post_threshold.x, softness);
    return color * (contribution / max(brightness, 0.00001));
}

void main() {
    vec3 color;
    if (u_post_mode == 1) {
        vec3 p0 = tap(vec2(-1.0, -1.0));
        vec3 p1 = tap(vec2(1.0, -1.0));
        vec3 p2 = tap(vec2(-1.0, 1.0));
        vec3 p3 = tap(vec2(1.0, 1.0));
        float w0 = 1.0 / (1.0 + luminance(p0));
        float w1 = 1.0 / (1.0 + luminance(p1));
        float w2 = 1.0 / (1.0 + luminance(p2));
        float w3 = 1.0 / (1.0 + luminance(p3));
        color = (p0 * w0 + p1 * w1 + p2 * w2 + p3 * w3) / (w0 + w1 + w2 + w3);
        color = soft_threshold(color);
    } else {
        vec3 a = tap(vec2(-2.0, 2.0));
        vec3 b = tap(vec2(0.0, 2.0));
        vec3 c = tap(vec2(2.0, 2.0));
        vec3 d = tap(vec2(-2.0, 0.0));
        vec3 e = tap(vec2(0.0, 0.0));
        vec3 f = tap(vec2(2.0, 0.0));
        vec3 g = tap(vec2(-2.0, -2.0));
        vec3 h = tap(vec2(0.0, -2.0));
        vec3 i = tap(vec2(2.0, -2.0));
        vec3 j = tap(vec2(-1.0, 1.0));
        vec3 k = tap(vec2(1.0, 1.0));
        vec3 l = tap(vec2(-1.0, -1.0));
        vec3 m = tap(vec2(1.0, -1.0));
        color = e * 0.125 + (a + c + g + i) * 0.03125 + (b + d + f + h) * 0.0625 +
                (j + k + l + m) * 0.125;
    }
    o_color = vec4(max(color, vec3(0.0)), 1.0);
}
