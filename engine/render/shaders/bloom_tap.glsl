// Bloom: what every step reads. The full-screen triangle's uv, the source level and its
// texel size, and the stretch of the blur.
in vec2 v_uv;
out vec4 o_color;

uniform sampler2D u_post_source;
// Size of one source texel in uv.
uniform vec2 u_post_texel;
uniform vec2 u_post_scale;

vec3 tap(vec2 offset) {
    return texture(u_post_source, v_uv + offset * u_post_texel * u_post_scale).rgb;
}
