// Ambient light of the standard material: a uniform environment of one colour.
// Hooks: ambient_result (region) sums the diffuse and specular parts into the radiance.
uniform vec3 u_ambient_color;
// Non-zero: the ambient light lights lightmapped surfaces too, on top of their lightmap.
uniform int u_ambient_lightmapped;

// Split-sum approximation of the environment BRDF (Karis, mobile).
vec2 environment_brdf(float n_dot_v, float roughness) {
    const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
    const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
    vec4 r = roughness * c0 + c1;
    float a004 = min(r.x * r.x, exp2(-9.28 * n_dot_v)) * r.x + r.y;
    return vec2(-1.04, 1.04) * a004 + r.zw;
}

// Ambient radiance leaving the surface; `u_ambient_color` holds colour × brightness × exposure.
vec3 ambient_light(vec3 diffuse_color, vec3 f0, float n_dot_v, float roughness, float occlusion) {
    vec2 brdf = environment_brdf(n_dot_v, roughness);
    vec3 specular_ambient = f0 * brdf.x + brdf.y;
    vec3 diffuse_ambient = diffuse_color;
    // hook: ambient_result begin
    return (diffuse_ambient + specular_ambient) * u_ambient_color * occlusion;
    // hook: ambient_result end
}
