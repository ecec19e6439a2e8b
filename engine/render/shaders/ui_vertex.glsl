// UI quad vertex stage: one instance per quad, four vertices drawn as a strip.
layout(location = 0) in vec4 a_rect;
layout(location = 1) in vec4 a_axes;
layout(location = 2) in vec2 a_translation;
layout(location = 3) in vec4 a_uv;
layout(location = 4) in vec4 a_color;
layout(location = 5) in vec4 a_border_color;
layout(location = 6) in vec4 a_radii;
layout(location = 7) in vec4 a_border;
layout(location = 8) in vec4 a_clip;
layout(location = 9) in vec4 a_params;

uniform vec2 u_surface_size;

out vec2 v_local;
out vec2 v_uv;
out vec2 v_surface;
flat out vec4 v_rect;
flat out vec4 v_color;
flat out vec4 v_border_color;
flat out vec4 v_radii;
flat out vec4 v_border;
flat out vec4 v_clip;
flat out vec4 v_params;
flat out vec4 v_uv_rect;

void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    int kind = int(a_params.x + 0.5);
    // NOTE: boxes grow by a pixel for their smoothed edge, shadows by their blur.
    float grow = kind == 1 ? 0.0 : (kind == 2 ? a_params.y * 1.5 + 1.0 : 1.0);
    vec2 half_size = a_rect.zw * 0.5;
    vec2 local = (corner * 2.0 - 1.0) * (half_size + grow);
    vec2 point = a_rect.xy + half_size + local;
    vec2 surface = a_translation + a_axes.xy * point.x + a_axes.zw * point.y;
    vec2 t = local / max(half_size, vec2(1e-4)) * 0.5 + 0.5;
    v_local = local;
    v_uv = mix(a_uv.xy, a_uv.zw, t);
    v_surface = surface;
    v_rect = a_rect;
    v_color = a_color;
    v_border_color = a_border_color;
    v_radii = a_radii;
    v_border = a_border;
    v_clip = a_clip;
    v_params = a_params;
    v_uv_rect = a_uv;
    gl_Position = vec4(surface / u_surface_size * 2.0 - 1.0, 0.0, 1.0);
}
