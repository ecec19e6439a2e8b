// Lighting functions of the standard material: BRDF terms, light falloff, fog, tone mapping.
// Hooks: fog_sun (region) turns the fog colour towards the light's.
const float PI = 3.14159265358979;

float d_ggx(float roughness, float n_dot_h) {
    float a = n_dot_h * roughness;
    float k = roughness / max(1.0 - n_dot_h * n_dot_h + a * a, 1e-5);
    return k * k * (1.0 / PI);
}

float v_smith_ggx_correlated(float roughness, float n_dot_v, float n_dot_l) {
    float a2 = roughness * roughness;
    float lambda_v = n_dot_l * sqrt((n_dot_v - a2 * n_dot_v) * n_dot_v + a2);
    float lambda_l = n_dot_v * sqrt((n_dot_l - a2 * n_dot_l) * n_dot_l + a2);
    return 0.5 / max(lambda_v + lambda_l, 1e-5);
}

vec3 f_schlick(vec3 f0, float v_dot_h) {
    return f0 + (vec3(1.0) - f0) * pow(1.0 - v_dot_h, 5.0);
}

// Outgoing radiance per unit incoming radiance from direction `l` (towards the light).
vec3 surface_response(vec3 n, vec3 v, vec3 l, vec3 diffuse_color, vec3 f0, float roughness) {
    vec3 h = normalize(l + v);
    float n_dot_l = clamp(dot(n, l), 0.0, 1.0);
    float n_dot_v = max(dot(n, v), 1e-4);
    float n_dot_h = clamp(dot(n, h), 0.0, 1.0);
    float l_dot_h = clamp(dot(l, h), 0.0, 1.0);
    vec3 specular = d_ggx(roughness, n_dot_h) * v_smith_ggx_correlated(roughness, n_dot_v, n_dot_l) *
                    f_schlick(f0, l_dot_h);
    vec3 diffuse = diffuse_color * (1.0 / PI);
    return (diffuse + specular) * n_dot_l;
}

// Inverse-square falloff windowed to reach zero at the light's range.
float point_light_attenuation(float distance_squared, float inverse_range_squared) {
    float factor = distance_squared * inverse_range_squared;
    float smooth_factor = clamp(1.0 - factor * factor, 0.0, 1.0);
    return smooth_factor * smooth_factor / max(distance_squared, 1e-4);
}

// Fog over the lit colour; `view_to_fragment` is the world vector from camera to fragment.
vec4 apply_fog(vec4 color, vec3 view_to_fragment, vec3 direction_to_light) {
    float distance = length(view_to_fragment);
    vec3 fog_color = u_fog_color.rgb;
    // hook: fog_sun begin
    if (u_fog_directional_color.a > 0.0) {
        float facing = max(dot(view_to_fragment / max(distance, 1e-4), direction_to_light), 0.0);
        fog_color = mix(fog_color, u_fog_directional_color.rgb,
                        pow(facing, u_fog_directional_color.a));
    }
    // hook: fog_sun end
    float visibility = 1.0;
    if (u_fog_mode == 1) {
        visibility = 1.0 - clamp((distance - u_fog_params.x) /
                                 max(u_fog_params.y - u_fog_params.x, 1e-4), 0.0, 1.0);
    } else if (u_fog_mode == 2) {
        float d = distance * u_fog_params.x;
        visibility = exp(-d * d);
    }
    visibility = 1.0 - (1.0 - visibility) * u_fog_color.a;
    return vec4(mix(fog_color, color.rgb, visibility), color.a);
}

// Filmic curve (ACES fit) from scene-referred to display-referred linear colour.
vec3 tonemap_aces(vec3 color) {
    vec3 x = max(color, vec3(0.0));
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
