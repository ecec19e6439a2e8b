#pragma once
// The records of a Warcraft III model in the world, shared by the model systems and the
// features that show models: the request (`Wc3Model`, which brings its transform,
// visibility, `Wc3Animation` and `TeamColor` along), the spawned instance (`ModelInstance`
// with one `LayerPart` per drawn layer), the sequence request (`PlaySequence`), the look
// components (`Opacity`, `Cloak`, `Tint`, `Flash`, `SkinBlend`; absent means neutral), the
// upper-body pose (`Bend`, `Twist`), and
// the key under which the model cache shares a material (`MaterialKey`).
//
// Sections: Request and animation, Look, Instance, Materials.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/asset/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/render/asset_store.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "engine/transform/transform.hpp"

#include "client/wc3/format/model.hpp"

namespace vornhall::wc3 {

// --- Request and animation ---

/// Whether and how a cross-fade between sequences is running.
enum class Fade : std::uint8_t {
    /// `fade_from` is fading out.
    FadingOut = 0,
    /// `fade_from` is fading out and is itself still mixed with `older_fade`.
    FadingOutOverOlder = 1,
    /// No fade.
    None = 2,
};

/// How the upper-body overlay sequence plays.
enum class OverlayMode : std::uint8_t { Once = 0, Loop = 1, None = 2 };

/// The sequence still fading out when the current fade began.
struct OlderFade {
    std::uint64_t sequence = 0;
    /// Milliseconds since that sequence's start.
    float time = 0.0f;
    float weight = 0.0f;
    bool operator==(const OlderFade&) const = default;
};

/// The sequence being faded out.
struct FadeFrom {
    std::uint64_t sequence = 0;
    /// Milliseconds since that sequence's start.
    float time = 0.0f;
    float rate = 0.0f;
    bool operator==(const FadeFrom&) const = default;
};

/// A sequence laid over the upper body.
struct Overlay {
    std::uint64_t sequence = 0;
    /// Milliseconds since that sequence's start.
    float time = 0.0f;
    /// 0 to 1, moving toward `target`.
    float weight = 0.0f;
    float target = 0.0f;
    OverlayMode mode = OverlayMode::None;
    bool operator==(const Overlay&) const = default;
};

/// A model instance's animation state (component beside `ModelInstance`). Times are
/// milliseconds; the default plays sequence 0 from its start at rate 1 with no fade.
struct Wc3Animation {
    Fade fade = Fade::None;
    /// Used only while `fade` is `FadingOutOverOlder`.
    OlderFade older_fade;
    /// Used while a fade runs.
    FadeFrom fade_from;
    /// Time left of the running fade.
    float fade_left = 0.0f;
    /// Full length of the running fade.
    float fade_length = 0.0f;
    Overlay overlay;
    /// Index of the current sequence in the model's sequence list.
    std::uint64_t sequence = 0;
    /// The instance's global-sequence clock.
    double clock = 0.0;
    /// Time since the current sequence's start.
    float time = 0.0f;
    /// Playback rate of the current sequence.
    float rate = 1.0f;
    /// Kept beside `rate` by features that change or pause the playback rate; the model
    /// systems read only `rate`.
    float base_rate = 1.0f;
    /// Cross-fade length when a new sequence is requested; 0 switches at once.
    float blend = 0.0f;
    /// Play even a non-looping sequence over and over.
    bool repeat = false;
    /// Hold the sequences' times.
    bool paused = false;
    bool operator==(const Wc3Animation&) const = default;
};

/// The team colour of a model instance, linear RGBA (component). The default is the red of
/// sRGB (1.0, 0.012, 0.012, 1.0).
struct TeamColor {
    glm::vec4 color = render::srgb_color(1.0f, 0.012f, 0.012f, 1.0f);
    bool operator==(const TeamColor&) const = default;
};

/// A request to show a Warcraft III model on this entity (component). It brings an identity
/// transform, inherited visibility, `Wc3Animation` and `TeamColor` where the entity has none.
/// The request settles once as `ModelInstance` or `FailedModel`; changing it afterwards does
/// nothing.
struct Wc3Model {
    using Requires =
        std::tuple<transform::Transform, transform::Visibility, Wc3Animation, TeamColor>;

    /// The model's Warcraft III asset path, exactly as the manifest keys it.
    std::string path;
    /// Uniform scale; 1 is the model's own size.
    float scale = 1.0f;
    /// Factor on the texture coordinates of every layer; 1 leaves them unchanged.
    float texture_scale = 1.0f;
    bool operator==(const Wc3Model&) const = default;
};

/// A request to play the named sequence with a cross-fade (component); removed once handled.
struct PlaySequence {
    std::string name;
    bool operator==(const PlaySequence&) const = default;
};

// --- Look ---

/// Opacity of the whole instance, clamped to 0..1 when used (absent: 1).
struct Opacity {
    float value = 1.0f;
    bool operator==(const Opacity&) const = default;
};

/// Cloak amount of the whole instance, clamped to 0..1 when used (absent: 0).
struct Cloak {
    float value = 0.0f;
    bool operator==(const Cloak&) const = default;
};

/// Colour multiplier of the instance, red, green and blue (absent: white).
struct Tint {
    glm::vec3 color{1.0f};
    bool operator==(const Tint&) const = default;
};

/// A second colour multiplier, multiplied into the tint (absent: white).
struct Flash {
    glm::vec3 color{1.0f};
    bool operator==(const Flash&) const = default;
};

/// Layers that draw the named texture get at least `weight` as alpha (absent: no effect).
struct SkinBlend {
    /// A texture path as the model names it.
    std::string texture;
    float weight = 0.0f;
    bool operator==(const SkinBlend&) const = default;
};

/// Bends the upper body (absent: no bend).
struct Bend {
    /// Radians: the lean about the model's Y axis through the topmost upper-body node's
    /// posed pivot.
    float angle = 0.0f;
    /// 0 to 1: how far every node is pulled toward its rest pose.
    float rest_weight = 0.0f;
    bool operator==(const Bend&) const = default;
};

/// Turns the upper body about the model's up axis through the topmost upper-body node's
/// posed pivot, radians (absent: 0).
struct Twist {
    float angle = 0.0f;
    bool operator==(const Twist&) const = default;
};

// --- Instance ---

/// A viewer's rotation and position in a model's own space (X forward, Y left, Z up).
struct ViewPoint {
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 position{0.0f};
    bool operator==(const ViewPoint&) const = default;
};

/// What a layer's texture lookup resolved to.
enum class TextureKind : std::uint8_t {
    /// Replaceable texture 1: the team-colour image.
    TeamTexture = 0,
    /// Replaceable texture 2: the team-glow image.
    GlowTexture = 1,
    /// A file texture, another replaceable id, or no texture.
    OtherTexture = 2,
};

/// The renderer's blending modes by the numbers the model records store.
namespace blend_code {
inline constexpr std::uint32_t opaque = 0;
inline constexpr std::uint32_t mask = 1;
inline constexpr std::uint32_t blend = 2;
inline constexpr std::uint32_t premultiplied = 3;
inline constexpr std::uint32_t alpha_to_coverage = 4;
inline constexpr std::uint32_t additive = 5;
inline constexpr std::uint32_t multiply = 6;
}  // namespace blend_code

/// The renderer's alpha mode of a blend code; codes past 6 are opaque.
[[nodiscard]] render::AlphaModeKind alpha_mode_kind(std::uint32_t code) noexcept;
/// The blend code of a renderer alpha mode.
[[nodiscard]] std::uint32_t blend_code_of(render::AlphaModeKind kind) noexcept;

/// One drawn geoset layer of an instance and its material state.
struct LayerPart {
    /// The images the layer's texture-index track switches to, by ascending texture index;
    /// empty without such a track.
    std::vector<std::pair<std::uint32_t, render::Handle<render::Image>>> flips;
    /// The blend code of the layer's filter mode.
    std::uint32_t alpha_mode = blend_code::opaque;
    /// The material the layer entity shows now.
    render::Handle<render::StandardMaterial> material;
    /// The material every instance of the model shares while the layer's look cannot change
    /// by itself; none otherwise.
    std::optional<render::Handle<render::StandardMaterial>> shared;
    /// The instance's own material, parked while the layer shows `shared`.
    std::optional<render::Handle<render::StandardMaterial>> override;
    /// The layer entity.
    ecs::Entity entity;
    std::uint64_t geoset = 0;
    /// The geoset's material index.
    std::uint64_t material_index = 0;
    /// The layer's index within the material.
    std::uint64_t layer = 0;
    /// The texture index the material shows.
    std::uint32_t texture = 0;
    /// The request's texture scale.
    float texture_scale = 1.0f;
    TextureKind texture_kind = TextureKind::OtherTexture;
    bool operator==(const LayerPart&) const = default;
};

/// A spawned model instance (component on the entity that carries the `Wc3Model`).
struct ModelInstance {
    /// The 3D camera in the model's space.
    ViewPoint view;
    /// The camera's distance in world units.
    float view_distance = 0.0f;
    /// The "model space" child, root of the node entities.
    ecs::Entity model_space;
    /// Keeps the model loaded while the instance exists.
    asset::Handle<ModelAsset> model;
    /// Entry i is the entity of node i.
    std::vector<ecs::Entity> nodes;
    /// Each node's model-space matrix; empty until first posed.
    std::vector<glm::mat4> poses;
    /// One per drawn geoset layer, in drawing order.
    std::vector<LayerPart> parts;
    /// One flag per node taking the upper-body overlay, or empty.
    std::vector<std::uint8_t> upper_body;
};

// --- Materials ---

/// Owner of a shared material: a geoset layer.
struct GeosetLayerOwner {
    std::uint64_t geoset = 0;
    std::uint64_t layer = 0;
    bool operator==(const GeosetLayerOwner&) const = default;
};
/// Owner of a shared material: a particle emitter.
struct ParticlesOwner {
    std::uint64_t emitter = 0;
    bool operator==(const ParticlesOwner&) const = default;
};
/// Owner of a shared material: a ribbon emitter.
struct RibbonOwner {
    std::uint64_t emitter = 0;
    bool operator==(const RibbonOwner&) const = default;
};
using MaterialOwner = std::variant<GeosetLayerOwner, ParticlesOwner, RibbonOwner>;

/// The key of a shared material in a model's cache entry.
struct MaterialKey {
    MaterialOwner owner;
    /// `texture_scale_key` of the instance's texture scale; 1000 for emitters.
    std::uint32_t texture_scale = 1000;
    /// The packed team colour, present exactly when the texture is a team texture.
    std::optional<std::uint32_t> team_color;
    bool operator==(const MaterialKey&) const = default;
};

/// max(s, 0) × 1000 rounded half away from zero, saturating at 4294967295 (NaN gives 0).
[[nodiscard]] std::uint32_t texture_scale_key(float scale) noexcept;

}  // namespace vornhall::wc3

template <>
struct std::hash<vornhall::wc3::MaterialKey> {
    std::size_t operator()(const vornhall::wc3::MaterialKey& key) const noexcept;
};
