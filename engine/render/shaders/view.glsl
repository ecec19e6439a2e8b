// View values shared by every stage: camera matrices, time, exposure and fog.
uniform mat4 u_view;
uniform mat4 u_projection;
uniform mat4 u_view_projection;
uniform vec3 u_camera_position;
// 0 = none, 1 = ACES fitted curve, 2 = filmic curve.
uniform int u_tonemapping;
// Seconds since the renderer started.
uniform float u_time;
// Multiplies light in physical units (1 / (1.2 * 2^ev100)).
uniform float u_exposure;
// 0 = no fog, 1 = linear, 2 = exponential squared.
uniform int u_fog_mode;
uniform vec4 u_fog_color;
// Linear: (start, end); exponential squared: (density, unused).
uniform vec2 u_fog_params;
// Colour the directional light adds to the fog looking towards it (alpha = exponent).
uniform vec4 u_fog_directional_color;
