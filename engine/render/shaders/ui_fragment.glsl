// UI quad fragment stage: rounded boxes with borders, glyphs, blurred shadows and
// gradients, premultiplied for "one, one minus source alpha" blending.
// Built with UI_KIND defined to one quad kind for runs of quads of that kind alone (the
// other kinds' code left out), and with NO_BORDER for runs of quads without a border.
in vec2 v_local;
in vec2 v_uv;
in vec2 v_surface;
flat in vec4 v_rect;
flat in vec4 v_color;
flat in vec4 v_border_color;
flat in vec4 v_radii;
flat in vec4 v_border;
flat in vec4 v_clip;
flat in vec4 v_params;
flat in vec4 v_uv_rect;

uniform sampler2D u_base_color_texture;

out vec4 o_color;

// Signed distance to a box of half size `h` with corner radii (tl, tr, br, bl), y down.
float rounded_box(vec2 p, vec2 h, vec4 r) {
    float radius = p.x < 0.0 ? (p.y < 0.0 ? r.x : r.w) : (p.y < 0.0 ? r.y : r.z);
    radius = min(radius, min(h.x, h.y));
    vec2 q = abs(p) - h + radius;
    return min(max(q.x, q.y), 0.0) + length(max(q, 0.0)) - radius;
}

vec4 premultiplied(vec4 c) {
    return vec4(c.rgb * c.a, c.a);
}

void main() {
    if (v_surface.x < v_clip.x || v_surface.y < v_clip.y || v_surface.x >= v_clip.z ||
        v_surface.y >= v_clip.w) {
        discard;
    }
#ifdef UI_KIND
    const int kind = UI_KIND;
#else
    int kind = int(v_params.x + 0.5);
#endif
    if (kind == 1) {
        float coverage = texture(u_base_color_texture, v_uv).a;
        o_color = premultiplied(vec4(v_color.rgb, v_color.a * coverage));
        return;
    }
    vec2 half_size = v_rect.zw * 0.5;
    float d = rounded_box(v_local, half_size, v_radii);
    if (kind == 2) {
        float blur = max(v_params.y, 0.5);
        float a = 1.0 - smoothstep(-blur, blur, d);
        o_color = premultiplied(vec4(v_color.rgb, v_color.a * a));
        return;
    }
    float coverage = clamp(0.5 - d, 0.0, 1.0);
    vec4 fill;
    if (kind == 3) {
        vec2 direction = vec2(sin(v_params.z), -cos(v_params.z));
        float length_along = abs(v_rect.z * direction.x) + abs(v_rect.w * direction.y);
        float t = dot(v_local, direction) / max(length_along, 1e-4) + 0.5;
        fill = texture(u_base_color_texture, vec2(clamp(t, 0.0, 1.0), 0.5)) * v_color;
    } else if (kind == 4) {
        vec2 center = (v_uv_rect.xy - 0.5) * v_rect.zw;
        vec2 p = v_local - center;
        float turn = atan(p.x, -p.y) - v_params.z;
        float t = fract(turn / 6.28318530718);
        fill = texture(u_base_color_texture, vec2(t, 0.5)) * v_color;
    } else {
        fill = texture(u_base_color_texture, v_uv) * v_color;
    }
    vec4 b = v_border;
    vec4 result = premultiplied(vec4(fill.rgb, fill.a * coverage));
#ifndef NO_BORDER
    if (b.x + b.y + b.z + b.w > 0.0) {
        vec2 inner_center = vec2(b.x - b.z, b.y - b.w) * 0.5;
        vec2 inner_half = max(half_size - vec2(b.x + b.z, b.y + b.w) * 0.5, vec2(0.0));
        vec4 inner_radii = max(v_radii - vec4(max(b.x, b.y), max(b.z, b.y), max(b.z, b.w),
                                              max(b.x, b.w)), vec4(0.0));
        float d_inner = rounded_box(v_local - inner_center, inner_half, inner_radii);
        float border_coverage = coverage * clamp(0.5 + d_inner, 0.0, 1.0);
        int side = int(v_params.w + 0.5);
        if (side > 0) {
            vec4 edge = vec4(v_local.x + half_size.x, v_local.y + half_size.y,
                             half_size.x - v_local.x, half_size.y - v_local.y) /
                        max(b, vec4(1e-3));
            int nearest = 1;
            float best = edge.x;
            if (edge.y < best) { best = edge.y; nearest = 2; }
            if (edge.z < best) { best = edge.z; nearest = 3; }
            if (edge.w < best) { best = edge.w; nearest = 4; }
            if (nearest != side) {
                border_coverage = 0.0;
            }
        }
        vec4 border = premultiplied(vec4(v_border_color.rgb, v_border_color.a * border_coverage));
        result = border + result * (1.0 - border.a);
    }
#endif
    o_color = result;
}
