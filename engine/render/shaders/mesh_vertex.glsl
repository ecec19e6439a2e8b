// Mesh vertex stage: object to world to clip space, passing surface values on. Skinned
// items are placed by their joints instead of u_model.
// Built with NO_SKINNING defined for items without joints (and NO_VERTEX_COLOR, NO_FOG …
// as pbr_fragment.glsl lists), leaving that code out. The depth pre-pass builds this stage
// with NO_SKINNING and NO_VERTEX_COLOR alone (beside an empty fragment stage) and its colour
// pass meets that depth exactly, so the position may depend on no other name.
// Hooks: functions (point, before main); world_position (point) may move `world_position`.
#include "render/view.glsl"
#include "render/skinning.glsl"

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv0;
layout(location = 3) in vec2 a_uv1;
layout(location = 4) in vec4 a_color;

uniform mat4 u_model;
uniform mat3 u_normal_matrix;

out vec3 v_world_position;
out vec3 v_world_normal;
out vec2 v_uv0;
out vec2 v_uv1;
out vec4 v_color;

// hook: functions
void main() {
    mat4 model = u_model;
    mat3 normal_matrix = u_normal_matrix;
#ifndef NO_SKINNING
    if (u_joint_offset >= 0) {
        model = skin_matrix();
        normal_matrix = transpose(inverse(mat3(model)));
    }
#endif
    vec4 world_position = model * vec4(a_position, 1.0);
    // hook: world_position
    v_world_normal = normal_matrix * a_normal;
    v_uv0 = a_uv0;
    v_uv1 = a_uv1;
    v_color = a_color;
    v_world_position = world_position.xyz;
    gl_Position = u_view_projection * vec4(v_world_position, 1.0);
}
