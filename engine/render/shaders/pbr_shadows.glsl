// Shadow sampling of the directional light: one cascade, 2×2 hardware-filtered taps.
// Hooks: shadow_sample (region) returns the lit fraction at the map coordinates `coords`.
uniform sampler2DShadow u_shadow_map;
uniform mat4 u_light_view_projection;
// World-space offsets along the normal and towards the light against shadow acne.
uniform float u_shadow_normal_bias;
uniform float u_shadow_depth_bias;
uniform vec2 u_shadow_texel;

// 1 when lit, 0 when fully in shadow; fragments outside the map are lit.
float directional_shadow(vec3 world_position, vec3 world_normal, vec3 direction_to_light) {
    vec3 offset_position = world_position + world_normal * u_shadow_normal_bias +
                           direction_to_light * u_shadow_depth_bias;
    vec4 clip = u_light_view_projection * vec4(offset_position, 1.0);
    vec3 ndc = clip.xyz / clip.w;
    vec3 coords = ndc * 0.5 + 0.5;
    if (any(lessThan(coords, vec3(0.0))) || any(greaterThan(coords, vec3(1.0)))) {
        return 1.0;
    }
    // hook: shadow_sample begin
    float lit = 0.0;
    lit += texture(u_shadow_map, vec3(coords.xy + vec2(-0.5, -0.5) * u_shadow_texel, coords.z));
    lit += texture(u_shadow_map, vec3(coords.xy + vec2(0.5, -0.5) * u_shadow_texel, coords.z));
    lit += texture(u_shadow_map, vec3(coords.xy + vec2(-0.5, 0.5) * u_shadow_texel, coords.z));
    lit += texture(u_shadow_map, vec3(coords.xy + vec2(0.5, 0.5) * u_shadow_texel, coords.z));
    return lit * 0.25;
    // hook: shadow_sample end
}
