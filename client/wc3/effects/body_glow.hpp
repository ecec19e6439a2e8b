#pragma once
// A glowing body on a model instance. While the entity carries `BodyGlow`, every solidly
// drawn geoset gets two additive shells: an inner copy and an outer one pushed out along the
// normals with a moving pattern (wisps, smoke or stars); the glow is strongest on the limbs
// and head and keeps only `trunk` of it near the chest. Demon horns or antlers may grow from
// the head. Shells bend with the skeleton, breathe, follow their geoset's visibility and go
// with the glow; a change of the build key (`trunk`, `textured`, `horns`, `pattern`) or a
// rebuilt instance builds them again, a change of colour or strength only re-tints them.
//
// Sections: components · systems · textures and horns

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ecs/system.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/wc3/effects/startup_assets.hpp"
#include "client/wc3/effects/weapon_glow.hpp"
#include "client/wc3/format/model.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::wc3 {

// --- Components ---

/// Horns a body glow grows from the head.
enum class HornKind : std::uint8_t { Demon = 0, Antlers = 1 };

/// The moving pattern of a body glow's outer shells.
enum class GlowPattern : std::uint8_t { Wisps = 0, Smoke = 1, Stars = 2 };

/// Asks for the instance's body to glow (component beside `ModelInstance`); only `fade`
/// changes over time.
struct BodyGlow {
    /// sRGB, 0 to 1.
    glm::vec3 color{1.0f};
    /// Overall brightness factor (default 1).
    float strength = 1.0f;
    /// Glow kept on the trunk near the chest, 0 to 1 (default 0.08).
    float trunk = 0.08f;
    /// 0 invisible, 1 full; at 0 or below the glow is taken away.
    float fade = 0.0f;
    /// Horns to grow (default none).
    std::optional<HornKind> horns;
    GlowPattern pattern = GlowPattern::Wisps;
    /// The inner shell also shows the geoset's own texture (default false).
    bool textured = false;
    bool operator==(const BodyGlow&) const = default;
};

/// One glowing shell (or horn glow) of a body glow.
struct GlowShell {
    /// The geoset layer entity whose visibility it follows; none for horn glows.
    std::optional<ecs::Entity> source;
    ecs::Entity entity;
    render::Handle<render::StandardMaterial> material;
    /// The shell's own mesh; freed by its handle, as its entity may go first.
    render::Handle<render::Mesh> mesh;
    /// Fixed brightness factor of the shell.
    float brightness = 1.0f;
    bool scrolls = false;
    /// Texture repeats a second, (u, v).
    glm::vec2 scroll_speed{0.0f};
    /// A second, faster pulse applies (outer shells of `Stars`).
    bool twinkles = false;
    bool operator==(const GlowShell&) const = default;
};

/// One grown horn.
struct HornPart {
    ecs::Entity entity;
    /// The horn's root point in model space, the point it grows from.
    glm::vec3 root{0.0f};
    /// The horn's own mesh and material; freed by their handles, as its entity may go first.
    render::Handle<render::Mesh> mesh;
    render::Handle<render::StandardMaterial> material;
    bool operator==(const HornPart&) const = default;
};

/// What is built for a body glow (component beside `BodyGlow`).
struct BodyGlowParts {
    std::vector<GlowShell> shells;
    std::vector<HornPart> horn_parts;
    /// The "model space" entity of the instance they were built for.
    ecs::Entity root;
    // The build key: copies of the glow's fields.
    float trunk = 0.0f;
    bool textured = false;
    std::optional<HornKind> horns;
    GlowPattern pattern = GlowPattern::Wisps;
    bool operator==(const BodyGlowParts&) const = default;
};

/// Model units the outer shells stand off the body.
inline constexpr float body_shell_push = 1.6f;

// --- Systems ---

/// The generated glow textures, made on first use and kept for the program's lifetime.
struct GlowTextures {
    std::optional<render::Handle<render::Image>> smoke;
    std::optional<render::Handle<render::Image>> stars;
    std::array<std::optional<render::Handle<render::Image>>, 2> horns;
};

/// Update, model chain after the weapon glows: builds the shells (and horns) of every body
/// glow without parts for its instance and key, despawning stale ones first. A model still
/// loading, without a solid geoset or of no height is tried again next frame, silently; a glow
/// faded to 0 waits until it rises.
void build_body_glows(
    ecs::Query<ecs::Entity, const BodyGlow&, const ModelInstance&, const BodyGlowParts*> glows,
    GeosetLayers geosets, ecs::Res<asset::Assets<ModelAsset>> assets, ecs::Res<GlowNoise> noise,
    ecs::ResMut<render::RenderWorld> world, ecs::Local<GlowTextures> textures, ecs::Commands cmds);

/// PostUpdate, after the weapon glows: breathes, twinkles, scrolls and shows or hides the
/// shells, grows the horns; a glow whose `BodyGlow` is gone or faded to 0 loses its parts.
void update_body_glows(
    ecs::Query<ecs::Entity, const BodyGlowParts&, const BodyGlow*, const Opacity*> glows,
    ecs::Query<transform::Visibility&> visibility, ecs::Query<transform::Transform&> horns,
    ecs::Res<ecs::Time> time, ecs::ResMut<render::RenderWorld> world, ecs::Commands cmds);

/// Observer: when a glow's parts go (taken away, or with their entity), the shells and horns
/// are despawned and their meshes and materials freed by their own handles.
void free_body_glow_parts(ecs::Trigger<ecs::OnRemove<BodyGlowParts>> trigger,
                          ecs::Query<const BodyGlowParts&> parts,
                          ecs::OptResMut<render::RenderWorld> world, ecs::Commands cmds);

// --- Textures and horns ---

/// Side of the generated pattern textures in texels.
inline constexpr std::uint32_t pattern_size = 64;

/// The grey value of the stars pattern at texel (x, y), 0 to 1.
[[nodiscard]] float stars_value(std::uint32_t x, std::uint32_t y) noexcept;
/// The grey value of the smoke pattern at texel (x, y), 0 to 1, before squaring.
[[nodiscard]] float smoke_value(std::uint32_t x, std::uint32_t y) noexcept;
/// A 64 × 64 pattern image (grey in all four channels, sRGB, repeating, linear).
[[nodiscard]] render::Image make_pattern_image(GlowPattern pattern);

/// The horn growth factor at `fade`: 1 + 1.2 x² + 2.2 x³ with x = clamp(fade) − 1.
[[nodiscard]] float horn_growth(float fade) noexcept;

/// How a swept tube is textured and shaded along its length.
struct TubeStyle {
    /// 1: v = `v_scale` × (1 − (1 − t)^1.5); otherwise v = `v_offset` + (1 − `v_offset`) × t.
    std::uint8_t v_mode = 0;
    float v_scale = 1.0f;
    float shade_base = 0.0f;
    float shade_tip = 1.0f;
    /// Tip radius as a share of the root radius; 0 gives a pointed tube.
    float tip = 0.0f;
    /// Extra radius near the root.
    float flare = 0.0f;
    float v_offset = 0.0f;
};

/// The geometry of one horn, appended to by each of its tubes.
struct HornBuffers {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<float> shades;
    std::vector<std::uint16_t> indices;
};

/// Rings in a tube without a cap, and vertices in a ring.
inline constexpr std::size_t tube_rings = 14;
inline constexpr std::size_t ring_vertices = 9;

/// Appends one tube swept along the cubic Bezier `points` with root radius `radius`.
void sweep_horn_tube(HornBuffers& buffers, const std::array<glm::vec3, 4>& points, float radius,
                     const TubeStyle& style);

/// A triangle-list mesh of `positions` with the buffers' normals, texture coordinates and
/// indices.
[[nodiscard]] render::Mesh horn_mesh(const HornBuffers& buffers, std::vector<glm::vec3> positions);

/// The head box of a model's "head" point: the vertices of `geosets` weighted above 127 to the
/// head bone's subtree at or above its pivot, else the head point's pivot ± 12. None when
/// the model has no usable "head" point (`node_count` is the instance's node entity count).
struct HeadBox {
    std::size_t head_node = 0;
    glm::vec3 low{0.0f};
    glm::vec3 high{0.0f};
};
[[nodiscard]] std::optional<HeadBox> head_box(const ModelAsset& model,
                                              std::span<const std::size_t> geosets,
                                              std::size_t node_count);

/// One horn's geometry and the model-space point it grows from.
struct SweptHorn {
    HornBuffers buffers;
    glm::vec3 root{0.0f};
};

/// The two horns (side +1, then −1, mirrored across y) of `kind` on `box`.
[[nodiscard]] std::array<SweptHorn, 2> sweep_horns(HornKind kind, const HeadBox& box);

/// The horn texture of `kind`: 32 × 64 texels, opaque, sRGB, repeating, linear.
[[nodiscard]] render::Image make_horn_image(HornKind kind);

}  // namespace vornhall::wc3
