#pragma once
// Rewrites the standard material's shader modules in the renderer's shader store before
// any of them is compiled: cheaper lighting (one shadow tap, no sun-lit fog) and the
// game's own looks (sky-tinted rim light, ground grain, the stealth shimmer, outline
// shells, baked occlusion, wet ground with puddles and grass that sways in the wind).
//
// Each rewrite names a hook of the renderer's text (a `// hook: name` point, or a region
// between `// hook: name begin` and `// hook: name end` lines) and fills it. A list of
// patches applies whole or not at all: a hook missing from the module leaves the module
// as it was, with a warning, and the other lists go on.
//
// Features switch the looks on per material through parameters the standard material
// already has:
//   ior below 1.5            wetness of upward-facing surfaces (clamp(1.5 - ior, 0, 1));
//                            below 1.0 also no specular part in the ambient light
//   thickness above 0        cloak amount (0 to 1): the stealth shimmer
//   attenuation distance < 0 outline shell: only the silhouette edge shows
//   occlusion texture        a grain sampled in world space on the ground plane
//   second UV set, v < -0.5  baked occlusion factor in u
//   vertex colour alpha >= 1.5  grass vertex, alpha - 2 metres above the blade's root

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "engine/app/app.hpp"
#include "engine/render/shader_store.hpp"

namespace vornhall::base {

/// What a patch does at its hook.
enum class HookEdit {
    /// Inserts the text before the point's line; the point stays, so a later patch's text
    /// goes after this one's.
    Insert,
    /// Replaces the region's default lines, its begin and end lines included: a region is
    /// replaced at most once.
    Replace,
};

/// Fills one named hook of a module with `text` (whole lines, each ending in a line feed).
struct ShaderPatch {
    std::string_view hook;
    std::string_view text;
    HookEdit edit = HookEdit::Insert;
};

/// The module is not in the shader store.
struct NotEmbedded {};
/// The module's bytes are not valid UTF-8.
struct NotUtf8 {};
/// The module does not have the hook exactly once as the patch needs it (a point for
/// inserting, a region for replacing).
struct HookMismatch {
    std::string hook;
    HookEdit edit = HookEdit::Insert;
    /// Point lines (inserting) or region begin lines (replacing) with the hook's name.
    std::size_t found = 0;
};
/// A region's begin line has no end line after it.
struct UnclosedRegion {
    std::string hook;
};

/// Why a module or a list of patches was left out.
using PatchError = std::variant<NotEmbedded, NotUtf8, HookMismatch, UnclosedRegion>;

/// The display text of a patch error.
[[nodiscard]] std::string describe_patch_error(const PatchError& error);

/// The text in double quotes with escapes (tab, line feed, carriage return, quote,
/// backslash and other control characters escaped).
[[nodiscard]] std::string quoted_text(std::string_view text);

/// Applies the patches in order, each to the text the previous ones left; the first hook
/// the text does not have as its patch needs stops with the mismatch.
[[nodiscard]] std::expected<std::string, PatchError> apply_shader_patches(
    std::string_view text, std::span<const ShaderPatch> patches);

/// Patches one module of the store in place. On any failure it warns (naming the module
/// and the reason), leaves the module as it was and gives back false.
bool patch_embedded_shader(render::ShaderStore& store, std::string_view path,
                           std::span<const ShaderPatch> patches);

/// Runs every patch step on a store (what the plugin does at build). Gives back which of
/// the fragment module's groups that features read applied.
struct LeanShaderOutcome {
    bool grain = false;
    bool outline = false;
};
LeanShaderOutcome patch_lean_shaders(render::ShaderStore& store);

/// Present when the ground grain applied (the scenery reads it).
struct GrainPatched {};
/// Present when the outline shell applied (the unit outlines read it).
struct OutlinePatched {};

/// Patches the renderer's modules once, at build; adds no systems. Add it after the
/// render plugin (it stops the program when the shader store is missing).
struct LeanShadersPlugin {
    void build(ecs::App& app) const;
};

/// The patch lists, by module (exposed for tests).
namespace lean_patches {
inline constexpr std::string_view ambient_module = "render/pbr_ambient.glsl";
inline constexpr std::string_view shadow_module = "render/pbr_shadows.glsl";
inline constexpr std::string_view lighting_module = "render/pbr_lighting.glsl";
inline constexpr std::string_view fragment_module = "render/pbr_fragment.glsl";
inline constexpr std::string_view vertex_module = "render/mesh_vertex.glsl";

[[nodiscard]] std::span<const ShaderPatch> rim_light();
[[nodiscard]] std::span<const ShaderPatch> shadows();
[[nodiscard]] std::span<const ShaderPatch> fog();
[[nodiscard]] std::span<const ShaderPatch> grain();
[[nodiscard]] std::span<const ShaderPatch> cloak();
[[nodiscard]] std::span<const ShaderPatch> outline();
[[nodiscard]] std::span<const ShaderPatch> baked_occlusion();
[[nodiscard]] std::span<const ShaderPatch> ambient_specular();
[[nodiscard]] std::span<const ShaderPatch> wet_ground();
[[nodiscard]] std::span<const ShaderPatch> grass();
}  // namespace lean_patches

}  // namespace vornhall::base
