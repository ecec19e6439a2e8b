// Bloom: one upsampling step (3×3 tent); the blend state mixes it into the larger level.
in vec2 v_uv;
out vec4 o_color;

uniform sampler2D u_post_source;
uniform vec2 u_post_texel;
uniform vec2 u_post_scale;

vec3 tap(vec2 offset) {
    return texture(u_post_source, v_uv + offset * u_post_texel * u_post_scale).rgb;
}

void main() {
    vec3 color = tap(vec2(0.0)) * 4.0;
    color += (tap(vec2(0.0, 1.0)) + tap(vec2(-1.0, 0.0)) + tap(vec2(1.0, 0.0)) +
              tap(vec2(0.0, -1.0))) * 2.0;
    color += tap(vec2(-1.0, 1.0)) + tap(vec2(1.0, 1.0)) + tap(vec2(-1.0, -1.0)) +
             tap(vec2(1.0, -1.0));
    o_color = vec4(color / 16.0, 1.0);
}
