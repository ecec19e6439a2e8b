// Fast approximate anti-aliasing on the finished picture's display-encoded bytes, read and
// written as they are (the target's sRGB conversion off), so that no texel is decoded.
in vec2 v_uv;
out vec4 o_color;

uniform sampler2D u_post_source;
uniform vec2 u_post_texel;
// Edge threshold, minimum edge threshold.
uniform vec4 u_post_threshold;

float luma(vec3 color) { return dot(color, vec3(0.299, 0.587, 0.114)); }

// The texel at `offset` from this pixel's, clamped to the picture.
vec4 neighbour(ivec2 pixel, ivec2 last, ivec2 offset) {
    return texelFetch(u_post_source, clamp(pixel + offset, ivec2(0), last), 0);
}

void main() {
    // NOTE: the picture is as large as the viewport, so the pixel and its diagonal
    // neighbours are whole texels, read without filtering.
    ivec2 size = textureSize(u_post_source, 0);
    ivec2 last = size - 1;
    ivec2 pixel = clamp(ivec2(v_uv * vec2(size)), ivec2(0), last);
    vec4 center = texelFetch(u_post_source, pixel, 0);
    vec3 nw = neighbour(pixel, last, ivec2(-1, -1)).rgb;
    vec3 ne = neighbour(pixel, last, ivec2(1, -1)).rgb;
    vec3 sw = neighbour(pixel, last, ivec2(-1, 1)).rgb;
    vec3 se = neighbour(pixel, last, ivec2(1, 1)).rgb;
    float luma_m = luma(center.rgb);
    float luma_nw = luma(nw);
    float luma_ne = luma(ne);
    float luma_sw = luma(sw);
    float luma_se = luma(se);
    float luma_min = min(luma_m, min(min(luma_nw, luma_ne), min(luma_sw, luma_se)));
    float luma_max = max(luma_m, max(max(luma_nw, luma_ne), max(luma_sw, luma_se)));
    if (luma_max - luma_min < max(u_post_threshold.y, luma_max * u_post_threshold.x)) {
        o_color = center;
        return;
    }
    vec2 direction = vec2(-((luma_nw + luma_ne) - (luma_sw + luma_se)),
                          (luma_nw + luma_sw) - (luma_ne + luma_se));
    float reduce = max((luma_nw + luma_ne + luma_sw + luma_se) * (0.25 / 8.0), 1.0 / 128.0);
    float scale = 1.0 / (min(abs(direction.x), abs(direction.y)) + reduce);
    direction = clamp(direction * scale, vec2(-8.0), vec2(8.0)) * u_post_texel;
    vec3 a = 0.5 * (texture(u_post_source, v_uv + direction * (1.0 / 3.0 - 0.5)).rgb +
                    texture(u_post_source, v_uv + direction * (2.0 / 3.0 - 0.5)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(u_post_source, v_uv - direction * 0.5).rgb +
                               texture(u_post_source, v_uv + direction * 0.5).rgb);
    float luma_b = luma(b);
    o_color = vec4(luma_b < luma_min || luma_b > luma_max ? a : b, center.a);
}
