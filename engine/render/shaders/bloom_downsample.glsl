// Bloom: one downsampling step (13 taps). The first step also applies the soft threshold
// and weighs each tap group by 1 / (1 + luminance), so single very bright pixels don't
// flicker.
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

vec3 karis(vec3 group) { return group / (1.0 + luminance(group)); }

vec3 soft_threshold(vec3 color) {
    float brightness = max(color.r, max(color.g, color.b));
    float softness = clamp(brightness - u_post_threshold.y, 0.0, u_post_threshold.z);
    softness = softness * softness * u_post_threshold.w;
    float contribution = max(brightness - u_post_threshold.x, softness);
    return color * (contribution / max(brightness, 0.00001));
}

void main() {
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
    vec3 color;
    if (u_post_mode == 1) {
        vec3 group0 = (a + b + d + e) * (0.125 / 4.0);
        vec3 group1 = (b + c + e + f) * (0.125 / 4.0);
        vec3 group2 = (d + e + g + h) * (0.125 / 4.0);
        vec3 group3 = (e + f + h + i) * (0.125 / 4.0);
        vec3 group4 = (j + k + l + m) * (0.5 / 4.0);
        color = karis(group0) + karis(group1) + karis(group2) + karis(group3) + karis(group4);
        color = soft_threshold(color);
    } else {
        color = e * 0.125 + (a + c + g + i) * 0.03125 + (b + d + f + h) * 0.0625 +
                (j + k + l + m) * 0.125;
    }
    o_color = vec4(max(color, vec3(0.0)), 1.0);
}
