// Fragment stage of the standard material.
// The surface's inputs come before the included modules so that they may read them too.
// Hooks, in the order they run:
//   functions (point)         before main
//   base_color (point)        `base_color` may change before it becomes `color`
//   surface (region)          `roughness`, `diffuse_color` and `f0` from the base colour
//   occlusion_sample (region) `diffuse_occlusion` from the occlusion texture
//   occlusion (point)         `diffuse_occlusion` may change before the lights use it
//   ambient (point)           `ambient_f0` (specular colour of the ambient light) may change
//   reflected (point)         `lit` holds all reflected light; more may be added
//   emissive (point)          `color` holds reflected and emitted light; more may be added
// A draw that takes no pixel through a part is built with that part left out, by these
// names defined (the uniforms that switch the parts stay, so the picture is the same):
//   NO_SKINNING, NO_VERTEX_COLOR  the mesh has no joints, no vertex colours
//   NO_ALPHA_MASK                 the material cuts no holes (so depth can be tested early)
//   NO_LIGHTING                   the material is unlit (all lit parts go with it)
//   NO_SHADOWS                    no shadow map falls on the draw
//   NO_OCCLUSION_TEXTURE, NO_LIGHTMAP, NO_FOG
//   NO_LOW_IOR                    the material's index of refraction is 1.5 or more
//   NO_TONEMAPPING                the view is tonemapped later (or not at all)
//   TONEMAPPING                   defined to the one curve of a view tonemapped here
in vec3 v_world_position;
in vec3 v_world_normal;
in vec2 v_uv0;
in vec2 v_uv1;
in vec4 v_color;

#include "render/view.glsl"
#include "render/pbr_lighting.glsl"
#include "render/pbr_shadows.glsl"
#include "render/pbr_ambient.glsl"
#include "render/tonemapping.glsl"

const int FLAG_UNLIT = 1;
const int FLAG_FOG = 2;
const int FLAG_VERTEX_COLOR = 4;
const int FLAG_DOUBLE_SIDED = 8;
const int FLAG_RECEIVES_SHADOWS = 16;
const int FLAG_OCCLUSION_TEXTURE = 32;
const int FLAG_OCCLUSION_UV1 = 64;
const int FLAG_LIGHTMAP = 128;
const int FLAG_HAS_UV1 = 256;

const int ALPHA_OPAQUE = 0;
const int ALPHA_MASK = 1;
const int ALPHA_BLEND = 2;
const int ALPHA_PREMULTIPLIED = 3;
const int ALPHA_ADD = 4;
const int ALPHA_MULTIPLY = 5;
// Alpha becomes sample coverage on a multisampled target; the colour keeps its alpha.
const int ALPHA_TO_COVERAGE = 6;

const int MAX_POINT_LIGHTS = 64;

uniform vec4 u_base_color;
uniform sampler2D u_base_color_texture;
uniform vec4 u_emissive;
uniform float u_perceptual_roughness;
uniform float u_metallic;
uniform float u_reflectance;
uniform int u_flags;
uniform int u_alpha_mode;
uniform float u_alpha_cutoff;
uniform mat3 u_uv_transform;
uniform sampler2D u_occlusion_texture;
uniform sampler2D u_lightmap;
uniform float u_lightmap_exposure;
uniform vec4 u_lightmap_uv_rect;
uniform float u_ior;
uniform float u_thickness;
uniform float u_attenuation_distance;

// Directional light: direction towards the light, colour × illuminance × exposure.
uniform int u_directional_enabled;
uniform int u_directional_shadows;
uniform vec3 u_directional_direction;
uniform vec3 u_directional_color;

// Point lights: (position, 1 / range²) and colour × intensity (cd) × exposure.
uniform int u_point_count;
uniform vec4 u_point_position_range[MAX_POINT_LIGHTS];
uniform vec3 u_point_color[MAX_POINT_LIGHTS];

out vec4 o_color;

// hook: functions
void main() {
    vec2 uv = (u_uv_transform * vec3(v_uv0, 1.0)).xy;
    vec4 base_color = u_base_color * texture(u_base_color_texture, uv);
#ifndef NO_VERTEX_COLOR
    if ((u_flags & FLAG_VERTEX_COLOR) != 0) {
        base_color *= v_color;
    }
#endif
#ifndef NO_ALPHA_MASK
    if (u_alpha_mode == ALPHA_MASK) {
        if (base_color.a < u_alpha_cutoff) {
            discard;
        }
        base_color.a = 1.0;
    } else
#endif
    if (u_alpha_mode == ALPHA_OPAQUE) {
        base_color.a = 1.0;
    }

    vec3 n = normalize(v_world_normal);
    if ((u_flags & FLAG_DOUBLE_SIDED) != 0 && !gl_FrontFacing) {
        n = -n;
    }
    vec3 view_to_fragment = v_world_position - u_camera_position;
    vec3 v = normalize(-view_to_fragment);

    // hook: base_color
    vec4 color = base_color;
#ifndef NO_LIGHTING
    if ((u_flags & FLAG_UNLIT) == 0) {
        // hook: surface begin
        float roughness = clamp(u_perceptual_roughness * u_perceptual_roughness, 0.0081, 1.0);
        vec3 diffuse_color = base_color.rgb * (1.0 - u_metallic);
        vec3 f0 = 0.16 * u_reflectance * u_reflectance * (1.0 - u_metallic) +
                  base_color.rgb * u_metallic;
        // hook: surface end
        float n_dot_v = max(dot(n, v), 1e-4);

        float diffuse_occlusion = 1.0;
#ifndef NO_OCCLUSION_TEXTURE
        if ((u_flags & FLAG_OCCLUSION_TEXTURE) != 0) {
            vec2 occlusion_uv = (u_flags & FLAG_OCCLUSION_UV1) != 0 ? v_uv1 : uv;
            // hook: occlusion_sample begin
            diffuse_occlusion *= texture(u_occlusion_texture, occlusion_uv).r;
            // hook: occlusion_sample end
        }
#endif
        // hook: occlusion

        vec3 lit = vec3(0.0);
        if (u_directional_enabled != 0) {
            float shadow = 1.0;
#ifndef NO_SHADOWS
            if (u_directional_shadows != 0 && (u_flags & FLAG_RECEIVES_SHADOWS) != 0) {
                shadow = directional_shadow(v_world_position, n, u_directional_direction);
            }
#endif
            lit += surface_response(n, v, u_directional_direction, diffuse_color, f0, roughness) *
                   u_directional_color * shadow;
        }
        // NOTE: the loop's bound is a constant, so no uniform value can make it run long.
        for (int i = 0; i < MAX_POINT_LIGHTS; ++i) {
            if (i >= u_point_count) {
                break;
            }
            vec3 to_light = u_point_position_range[i].xyz - v_world_position;
            float distance_squared = dot(to_light, to_light);
            float attenuation =
                point_light_attenuation(distance_squared, u_point_position_range[i].w);
            if (attenuation > 0.0) {
                lit += surface_response(n, v, to_light * inversesqrt(distance_squared),
                                        diffuse_color, f0, roughness) *
                       u_point_color[i] * attenuation;
            }
        }
        bool lightmapped = (u_flags & FLAG_LIGHTMAP) != 0;
#ifndef NO_LIGHTMAP
        if (lightmapped) {
            vec2 lightmap_uv = mix(u_lightmap_uv_rect.xy, u_lightmap_uv_rect.zw, v_uv1);
            lit += diffuse_color * texture(u_lightmap, lightmap_uv).rgb * u_lightmap_exposure *
                   u_exposure * diffuse_occlusion;
        }
#endif
        if (!lightmapped || u_ambient_lightmapped != 0) {
            vec3 ambient_f0 = f0;
            // hook: ambient
            lit += ambient_light(diffuse_color, ambient_f0, n_dot_v, roughness,
                                 diffuse_occlusion);
        }
        // hook: reflected
        color = vec4(lit + u_emissive.rgb, base_color.a);
        // hook: emissive
    }
#endif

#ifndef NO_FOG
    if ((u_flags & FLAG_FOG) != 0 && u_fog_mode != 0) {
        color = apply_fog(color, view_to_fragment, u_directional_direction);
    }
#endif
#ifndef NO_TONEMAPPING
    color.rgb = tonemap(color.rgb, u_tonemapping);
#endif

    if (u_alpha_mode == ALPHA_ADD) {
        color = vec4(color.rgb * color.a, 0.0);
    } else if (u_alpha_mode == ALPHA_MULTIPLY) {
        color = vec4(mix(vec3(1.0), color.rgb, color.a), color.a);
    }
    o_color = color;
}
