// The patch lists of the standard material's modules. Each patch fills one of the hooks
// the renderer's modules name (their opening comments list them); texts inserted at the
// same point follow each other in the order the lists apply.

#include "client/base/lean_shaders/lean_shaders.hpp"

namespace vornhall::base::lean_patches {
namespace {

// ---- texts ---------------------------------------------------------------------------

constexpr std::string_view rim_return =
    R"(    // Rim light: surfaces seen edge-on catch the sky, the more so the more they face up.
    vec3 rim_normal = normalize(v_world_normal);
    vec3 rim_view = normalize(u_camera_position - v_world_position);
    float rim_facing = max(n_dot_v, abs(dot(rim_normal, rim_view)));
    float rim_edge = pow(1.0 - clamp(rim_facing, 0.0, 1.0), 3.5);
    float rim_sky = mix(0.1, 1.0, smoothstep(-0.2, 0.8, rim_normal.y));
    vec3 rim = mix(diffuse_color, vec3(1.0), 0.08) * 1.6 * rim_edge * rim_sky;
    return (diffuse_ambient + specular_ambient + rim) * u_ambient_color * occlusion;
)";

// The text returns, so it gives the enclosing function its result, and it relies on that function
// having coords in scope.
constexpr std::string_view single_shadow_tap =
    "    // One hardware-filtered tap.\n"
    "    return texture(u_shadow_map, coords);\n";

// The replacement holds no code at all: filling the region with a lone comment removes its default
// lines.
constexpr std::string_view fog_sun_off = "    // The fog keeps one colour, whatever the sun.\n";

// A sample of 0.5 changes nothing; near the camera 1.0 scales the colour by 1.65 and 0.0 by 0.35.
// From 18 units on, grain_near is 0 and the factor is 1. The scale 0.55 spreads one texture width
// over about 1.8 world units. diffuse_color and f0 were derived from the colour before this point,
// so both are brought up to date; f0 gets only the metallic share of the difference, which leaves
// its other part alone.
constexpr std::string_view grain_sample =
    R"(            // Ground grain sampled in world space, fading out with distance.
            float grain = texture(u_occlusion_texture, v_world_position.xz * 0.55).r;
            float grain_near = 1.0 - smoothstep(8.0, 18.0, length(view_to_fragment));
            vec3 grain_before = base_color.rgb;
            base_color.rgb *= 1.0 + (grain - 0.5) * 1.3 * grain_near;
            diffuse_color = base_color.rgb * (1.0 - u_metallic);
            f0 += (base_color.rgb - grain_before) * u_metallic;
)";

// haze stays within 0 to 1 and edge is 0 where the surface faces the camera, so a full cloak shows
// 0.45 to 0.9 of the alpha there. At a silhouette shows can reach 2.59, hence the clamp.
// cloak_glow is declared outside the branch because the emissive patch reads it for uncloaked
// materials too. Unlit materials get the glow here, lit ones later at the emissive hook.
constexpr std::string_view cloak_shimmer =
    R"(    // Stealth shimmer: the material's thickness is the cloak amount.
    vec3 cloak_glow = vec3(0.0);
    float cloak = u_thickness;
    if (cloak > 0.0) {
        float sway = sin(v_world_position.x * 5.0 + u_time * 1.1) +
                     sin(v_world_position.z * 5.0 - u_time * 0.9);
        float haze = 0.5 + 0.5 * sin(v_world_position.y * 9.0 - u_time * 2.6 + sway * 1.7);
        float edge = pow(max(1.0 - abs(dot(n, v)), 0.0), 2.5) * (0.5 + 0.8 * haze);
        float shows = 0.45 + 0.45 * haze * haze + 1.3 * edge;
        float cloak_alpha = clamp(base_color.a * mix(1.0, shows, cloak), 0.0, 1.0);
        cloak_glow = vec3(0.22, 0.2, 0.75) * cloak * (0.7 * edge + 0.08 * haze);
        if ((u_flags & FLAG_UNLIT) != 0) {
            base_color = vec4(base_color.rgb + cloak_glow, cloak_alpha);
        } else {
            base_color.a = cloak_alpha;
        }
    }
)";

// Adds zero when the material has no cloak. It does not compile without the declaration in
// cloak_shimmer, so the two texts belong in one list.
constexpr std::string_view cloak_emissive = "        color.rgb += cloak_glow;\n";

// Only the sign of the distance counts, not its size. With n and v parallel the factor is 0, at a
// dot product of 0.5 it is 0.0625, and edge-on it is 1. abs gives faces turned away from the
// camera the same falloff.
constexpr std::string_view outline_shell =
    R"(    // Outline shell: a negative attenuation distance shows only the silhouette edge.
    if (u_attenuation_distance < 0.0) {
        base_color.a *= pow(1.0 - clamp(abs(dot(n, v)), 0.0, 1.0), 4.0);
    }
)";

constexpr std::string_view baked_occlusion_factor =
    R"(        // Occlusion baked into the second UV set, marked by v below -0.5.
        if ((u_flags & FLAG_HAS_UV1) != 0 && v_uv1.y < -0.5) {
            diffuse_occlusion *= v_uv1.x;
        }
)";

// This limit is lower than the one for wetness: an ior of 1.2 is partly wet yet keeps its ambient
// specular, while 0.9 loses it.
constexpr std::string_view ambient_specular_by_ior =
    "            ambient_f0 *= u_ior >= 1.0 ? 1.0 : 0.0;\n";

// The hash depends on the point alone, so neighbouring cells agree on the corners they share and
// the noise has no seams. It stays within 0 to 1, which the thresholds in wet_surface count on.
// GLSL wants functions declared before their use, so these go to the "functions" hook.
constexpr std::string_view wet_noise_functions = R"(// A hash of a point of the ground, 0 to 1.
float wet_hash(vec2 a) {
    vec3 q = fract(vec3(a.x, a.y, a.x) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}

// Value noise: the hash at the corners of the unit cell, smoothly mixed.
float wet_noise(vec2 a) {
    vec2 cell = floor(a);
    vec2 f = fract(a);
    vec2 s = f * f * (3.0 - 2.0 * f);
    float bottom = mix(wet_hash(cell), wet_hash(cell + vec2(1.0, 0.0)), s.x);
    float top = mix(wet_hash(cell + vec2(0.0, 1.0)), wet_hash(cell + vec2(1.0, 1.0)), s.x);
    return mix(bottom, top, s.y);
}

)";

constexpr std::string_view wet_surface =
    R"(        // Wet ground: an index of refraction below 1.5 wets upward-facing surfaces, with
        // damp patches, puddles that mirror the sky and darker soaked colour.
        float wet_roughness = u_perceptual_roughness;
        vec3 wet_reflectance = vec3(u_reflectance);
        vec3 wet_mirror = vec3(0.0);
        float wet = clamp(1.5 - u_ior, 0.0, 1.0) * smoothstep(0.95, 0.99, n.y);
#ifndef NO_LOW_IOR
        if (wet > 0.0) {
            vec3 c = base_color.rgb;
            vec2 p = v_world_position.xz;
            float c_luma = dot(c, vec3(0.299, 0.587, 0.114));
            float stone = smoothstep(0.01, 0.06, c_luma);
            float green = smoothstep(0.03, 0.15, (c.g - max(c.r, c.b)) / max(c.g, 0.0001));
            float field = 0.7 * wet_noise(p * 0.34) + 0.3 * wet_noise(p * 1.3 + vec2(13.7, 4.1));
            float rise = 0.74 - 0.08 * wet;
            float pooling = smoothstep(0.2, 0.6, wet);
            float grass_pool = smoothstep(rise + 0.05, rise + 0.18, field);
            float grass_water = smoothstep(0.78 - 0.55 * grass_pool, 0.86 - 0.55 * grass_pool,
                                           wet_noise(p * 5.0 + vec2(3.9, 1.7))) * grass_pool;
            float puddle = mix(smoothstep(rise, rise + 0.05, field), grass_water, green) * pooling;
            float deep = smoothstep(rise, rise + 0.16, field) * mix(1.0, grass_water, green) *
                         pooling;
            float damp = wet * mix(0.55, 1.0, wet_noise(p * 0.47 + vec2(5.3, 9.1)));
            float damp_rough = mix(mix(0.8, 0.5, stone), 0.92, green);
            wet_roughness = mix(mix(wet_roughness, damp_rough, damp), 0.06, puddle);
            wet_reflectance = mix(wet_reflectance, vec3(mix(0.5, 0.15, green)), damp);
            wet_reflectance = mix(wet_reflectance, vec3(0.4), puddle);
            float shore = smoothstep(rise - 0.07, rise, field) * pooling;
            float dark = mix(mix(1.0, mix(0.82, 0.7, green), damp) * mix(1.0, 0.85, shore),
                             mix(0.72, 0.55, deep), puddle);
            base_color.rgb = c * dark;
            float facing = clamp(dot(n, v), 0.0, 1.0);
            float ruffle = mix(0.6, 1.0, wet_noise(p * 2.9 + vec2(2.2, 7.5)));
            // 0.06 is the sky seen from above, 0.3 the sky seen edge-on.
            float mirror = mix(0.06, 0.3, pow(1.0 - facing, 3.0)) * deep * ruffle *
                           mix(1.0, 0.3, green);
            vec3 sky = mix(u_fog_color.rgb, vec3(dot(u_fog_color.rgb, vec3(0.299, 0.587, 0.114))),
                           0.6);
            // NOTE: emissive is added after exposure here, so the sky needs no rescaling.
            wet_mirror = sky * mirror;
        }
#endif
        float roughness = clamp(wet_roughness * wet_roughness, 0.0081, 1.0);
        vec3 diffuse_color = base_color.rgb * (1.0 - u_metallic);
        vec3 f0 = 0.16 * wet_reflectance * wet_reflectance * (1.0 - u_metallic) +
                  base_color.rgb * u_metallic;
)";

// wet_mirror comes from wet_surface and is zero on dry ground, so the line needs no condition of
// its own.
constexpr std::string_view wet_reflected = "        lit += wet_mirror;\n";

// Ordinary vertex colours with an alpha of 1 return early and stay put. A mark of 2 is height 0,
// so a root does not move; a mark of 3 is height 1 and shifts by at most 0.22 in x. Both wind
// factors stay positive, so blades lean one way and never swing back past upright. place is saved
// before the bend, which keeps the fading distance from wavering with the wind. Beyond 24 units a
// tip sinks by 1.2 times its height and ends below its root.
constexpr std::string_view grass_function =
    R"(// Grass: a vertex colour alpha of 1.5 or more marks a blade vertex (alpha - 2) metres above
// its root; blades bend in the wind and sink into the ground far from the camera.
vec3 grass_sway(vec3 world, float mark) {
    if (mark < 1.5) {
        return world;
    }
    float height = mark - 2.0;
    vec2 place = world.xz;
    float gust = 0.55 + 0.45 * sin(u_time * 0.7 - dot(place, vec2(0.23, 0.11)));
    float flutter = sin(u_time * 2.3 + dot(place, vec2(3.1, 2.3)));
    float bend = (0.6 + 0.4 * flutter) * gust * height * 0.22;
    world.x += bend;
    world.z += bend * 0.45;
    world.y -= height * 1.2 * smoothstep(18.0, 24.0, length(place - u_camera_position.xz));
    return world;
}

)";

// Where NO_VERTEX_COLOR is defined the call drops out, and with it the use of a_color; grass_sway
// then stays in the module uncalled.
constexpr std::string_view grass_move =
    "#ifndef NO_VERTEX_COLOR\n"
    "    world_position.xyz = grass_sway(world_position.xyz, a_color.a);\n"
    "#endif\n";

// ---- lists ---------------------------------------------------------------------------

constexpr HookEdit replace = HookEdit::Replace;

// The first field must equal the hook's name in the module to the letter. A region needs the
// explicit replace, since a patch without a third field inserts.
constexpr ShaderPatch rim_light_list[] = {{"ambient_result", rim_return, replace}};
constexpr ShaderPatch shadow_list[] = {{"shadow_sample", single_shadow_tap, replace}};
constexpr ShaderPatch fog_list[] = {{"fog_sun", fog_sun_off, replace}};
constexpr ShaderPatch grain_list[] = {{"occlusion_sample", grain_sample, replace}};
// Both entries apply or neither does, which the shared variable cloak_glow requires.
constexpr ShaderPatch cloak_list[] = {{"base_color", cloak_shimmer},
                                      {"emissive", cloak_emissive}};
constexpr ShaderPatch outline_list[] = {{"base_color", outline_shell}};
constexpr ShaderPatch baked_occlusion_list[] = {{"occlusion", baked_occlusion_factor}};
constexpr ShaderPatch ambient_specular_list[] = {{"ambient", ambient_specular_by_ior}};
// The three texts lean on each other: wet_surface calls wet_noise, and wet_reflected reads
// wet_mirror. Splitting them over several lists could leave a module that does not compile.
constexpr ShaderPatch wet_ground_list[] = {{"functions", wet_noise_functions},
                                           {"surface", wet_surface, replace},
                                           {"reflected", wet_reflected}};
// This "functions" hook is the vertex module's. The wet ground uses the same name in the fragment
// module, and the two do not meet, because hooks are looked up within one module's text.
constexpr ShaderPatch grass_list[] = {{"functions", grass_function},
                                      {"world_position", grass_move}};

}  // namespace

// The spans point into constexpr arrays at namespace scope, so they stay valid for the whole run.
std::span<const ShaderPatch> rim_light() { return rim_light_list; }
std::span<const ShaderPatch> shadows() { return shadow_list; }
std::span<const ShaderPatch> fog() { return fog_list; }
std::span<const ShaderPatch> grain() { return grain_list; }
std::span<const ShaderPatch> cloak() { return cloak_list; }
std::span<const ShaderPatch> outline() { return outline_list; }
std::span<const ShaderPatch> baked_occlusion() { return baked_occlusion_list; }
std::span<const ShaderPatch> ambient_specular() { return ambient_specular_list; }
std::span<const ShaderPatch> wet_ground() { return wet_ground_list; }
std::span<const ShaderPatch> grass() { return grass_list; }

}  // namespace vornhall::base::lean_patches
