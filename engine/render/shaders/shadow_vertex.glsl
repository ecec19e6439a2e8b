// Shadow-map vertex stage: positions in the directional light's clip space. Built with
// NO_SKINNING for casters without joints and NO_ALPHA_MASK for casters without a mask
// (as shadow_fragment.glsl), leaving that code out.
#include "render/skinning.glsl"

layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv0;

uniform mat4 u_model;
uniform mat4 u_light_view_projection;
uniform mat3 u_uv_transform;

#ifndef NO_ALPHA_MASK
out vec2 v_uv0;
#endif

void main() {
#ifdef NO_SKINNING
    mat4 model = u_model;
#else
    mat4 model = u_joint_offset >= 0 ? skin_matrix() : u_model;
#endif
#ifndef NO_ALPHA_MASK
    v_uv0 = (u_uv_transform * vec3(a_uv0, 1.0)).xy;
#endif
    gl_Position = u_light_view_projection * (model * vec4(a_position, 1.0));
}
