#pragma once
// The converted Warcraft III model record, as decoded from a model file. The field order of
// every record here is the file format (see model_layout.hpp); records are plain data and are
// not changed after loading.
//
// Sections: Shapes and tracks, Sequences and textures, Materials, Nodes and attachments,
// Geometry, Effects, The model, Version 7.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vornhall::wc3 {

// --- Shapes and tracks ---

/// (x, y), a texture coordinate.
using Vec2 = std::array<float, 2>;
/// (x, y, z) or a colour (red, green, blue).
using Vec3 = std::array<float, 3>;
/// A rotation quaternion (x, y, z, w).
using Quat = std::array<float, 4>;

/// A bounding volume.
struct Extent {
    float radius = 0.0F;  ///< bounding sphere radius
    Vec3 min{};           ///< lower corner of the box
    Vec3 max{};           ///< upper corner of the box
    bool operator==(const Extent&) const = default;
};

/// How values between two keys are computed.
enum class Interpolation : std::uint8_t { None, Linear, Hermite, Bezier };

/// One key of a track.
template <class T>
struct Key {
    std::uint32_t time = 0;                    ///< key time (ms)
    T value{};                                 ///< value at that time
    std::optional<std::array<T, 2>> tangents;  ///< in tangent, then out tangent
    bool operator==(const Key&) const = default;
};

/// A keyframe track; keys are in ascending time on the model's one timeline.
template <class T>
struct Track {
    Interpolation interpolation = Interpolation::None;
    std::optional<std::uint16_t>
        global_sequence;  ///< runs on that global sequence's clock when set
    std::vector<Key<T>> keys;
    bool operator==(const Track&) const = default;
};

/// A float that a track may animate; `value` is also the sampler's default.
struct AnimatedFloat {
    float value = 0.0F;
    std::optional<Track<float>> track;
    bool operator==(const AnimatedFloat&) const = default;
};

// --- Sequences and textures ---

/// One animation sequence: the keys in [start, end] of the model timeline.
struct Sequence {
    std::string name;
    std::uint32_t start = 0;  ///< first time (ms)
    std::uint32_t end = 0;    ///< last time (ms)
    bool looping = false;     ///< repeats when true, else holds at its end
    float move_speed = 0.0F;
    float rarity = 0.0F;
    Extent extent{};
    bool operator==(const Sequence&) const = default;
};

/// Where a texture slot's image comes from.
namespace texture_source {
/// An asset path, looked up in the asset manifest.
struct Path {
    std::string path;
    bool operator==(const Path&) const = default;
};
/// A replaceable texture id: 1 team colour, 2 team glow, others the fallback texture.
struct Replaceable {
    std::uint32_t id = 0;
    bool operator==(const Replaceable&) const = default;
};
/// Any other stored text; the slot gets the fallback texture.
struct Other {
    std::string text;
    bool operator==(const Other&) const = default;
};
}  // namespace texture_source
using TextureSource =
    std::variant<texture_source::Path, texture_source::Replaceable, texture_source::Other>;

/// A texture slot.
struct Texture {
    TextureSource source;
    bool wrap_width = false;
    bool wrap_height = false;
    bool operator==(const Texture&) const = default;
};

/// A transform of a layer's texture coordinates.
struct TextureAnimation {
    std::optional<Track<Vec3>> translation;
    std::optional<Track<Quat>> rotation;
    std::optional<Track<Vec3>> scaling;
    bool operator==(const TextureAnimation&) const = default;
};

// --- Materials ---

/// How a layer blends.
enum class FilterMode : std::uint8_t {
    None,
    Transparent,
    Blend,
    Additive,
    AddAlpha,
    Modulate,
    Modulate2x
};

/// One layer of a material.
struct Layer {
    FilterMode filter_mode = FilterMode::None;
    std::uint32_t shading = 0;
    std::uint16_t texture = 0;                          ///< index into `textures`
    std::optional<Track<std::uint32_t>> texture_track;  ///< texture index over time
    std::optional<std::uint16_t> texture_animation;     ///< index into `texture_animations`
    std::uint16_t coord_set = 0;                        ///< uv set of the geoset
    AnimatedFloat alpha;
    bool operator==(const Layer&) const = default;
};

/// A material: its layers, bottom first.
struct Material {
    std::uint32_t priority_plane = 0;
    std::uint32_t flags = 0;
    std::vector<Layer> layers;
    bool operator==(const Material&) const = default;
};

// --- Nodes and attachments ---

/// What a node is; only `Bone` and `Helper` are skeleton nodes.
enum class NodeKind : std::uint8_t {
    Bone,
    Helper,
    Attachment,
    ParticleEmitter,
    ParticleEmitter2,
    RibbonEmitter,
    EventObject,
    Light,
    CollisionShape,
};

/// One node of the node tree; tracks are relative to the parent and turn about the pivot.
struct Node {
    std::string name;
    NodeKind kind = NodeKind::Bone;
    std::optional<std::uint16_t> parent;  ///< lower index than the node itself; empty for a root
    Vec3 pivot{};
    std::uint32_t flags = 0;  ///< billboard bits 0x8..0x40; 0x80000 on a particle emitter's node
    std::optional<Track<Vec3>> translation;
    std::optional<Track<Quat>> rotation;
    std::optional<Track<Vec3>> scaling;
    bool operator==(const Node&) const = default;
};

/// An attachment point.
struct Attachment {
    std::uint16_t node = 0;  ///< index into `nodes`
    std::string path;
    std::uint32_t attachment_id = 0;
    std::optional<Track<float>> visibility;
    bool operator==(const Attachment&) const = default;
};

/// A camera.
struct Camera {
    std::string name;
    Vec3 position{};
    std::optional<Track<Vec3>> position_track;
    Vec3 target{};
    std::optional<Track<Vec3>> target_track;
    AnimatedFloat roll;
    float field_of_view = 0.0F;
    float far_clip = 0.0F;
    float near_clip = 0.0F;
    bool operator==(const Camera&) const = default;
};

// --- Geometry ---

/// Colour and alpha animation of a geoset.
struct GeosetAnimation {
    float alpha = 0.0F;
    std::optional<Track<float>> alpha_track;
    Vec3 color{};
    std::optional<Track<Vec3>> color_track;
    bool uses_color = false;  ///< when false the geoset is drawn white
    bool operator==(const GeosetAnimation&) const = default;
};

/// One mesh of the model.
struct Geoset {
    std::uint16_t material = 0;  ///< index into `materials`
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<std::vector<Vec2>> uv_sets;
    std::vector<std::array<std::uint16_t, 4>> joints;  ///< indices into `nodes`
    std::vector<std::array<std::uint8_t, 4>> weights;  ///< 0..255 for 0.0..1.0
    std::vector<std::uint16_t> indices;                ///< triangle list
    Extent extent;
    std::vector<Extent> sequence_extents;  ///< one per sequence, in sequence order
    std::uint32_t selection_group = 0;
    std::optional<GeosetAnimation> animation;
    std::vector<std::uint8_t> vertex_shade;  ///< one byte a vertex (255 unshaded), or empty
    bool operator==(const Geoset&) const = default;
};

// --- Effects ---

/// How particles and splats blend.
enum class EmitterFilterMode : std::uint8_t { Blend, Additive, Modulate, Modulate2x, AlphaKey };

/// Which particle shapes are drawn.
enum class HeadOrTail : std::uint8_t { Head, Tail, Both };

/// A particle emitter.
struct ParticleEmitter {
    std::uint16_t node = 0;  ///< index into `nodes`
    AnimatedFloat speed;
    AnimatedFloat variation;
    AnimatedFloat latitude;  ///< degrees
    AnimatedFloat gravity;
    float lifespan = 0.0F;  ///< seconds
    AnimatedFloat emission_rate;
    AnimatedFloat width;
    AnimatedFloat length;
    std::optional<Track<float>> visibility;
    EmitterFilterMode filter_mode = EmitterFilterMode::Blend;
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    HeadOrTail head_or_tail = HeadOrTail::Head;
    float tail_length = 0.0F;
    float time = 0.0F;
    std::array<float, 9> segment_colors{};
    std::array<std::uint8_t, 3> segment_alphas{};
    Vec3 segment_scaling{};
    std::array<std::uint32_t, 3> head_frames{};
    std::array<std::uint32_t, 3> head_decay_frames{};
    std::array<std::uint32_t, 3> tail_frames{};
    std::array<std::uint32_t, 3> tail_decay_frames{};
    std::uint16_t texture = 0;  ///< index into `textures`
    bool squirt = false;
    std::uint32_t priority_plane = 0;
    std::uint32_t replaceable_id = 0;
    bool operator==(const ParticleEmitter&) const = default;
};

/// A ribbon emitter.
struct RibbonEmitter {
    std::uint16_t node = 0;  ///< index into `nodes`
    AnimatedFloat height_above;
    AnimatedFloat height_below;
    AnimatedFloat alpha;
    Vec3 color{};
    std::optional<Track<Vec3>> color_track;
    float lifespan = 0.0F;
    std::uint32_t texture_slot = 0;
    std::optional<Track<std::uint32_t>> texture_slot_track;
    std::uint32_t emission_rate = 0;
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    std::uint16_t material = 0;  ///< index into `materials`
    float gravity = 0.0F;
    std::optional<Track<float>> visibility;
    bool operator==(const RibbonEmitter&) const = default;
};

/// A ground decal left by an event.
struct Splat {
    std::uint16_t texture = 0;  ///< index into `textures`; must be a `Path` slot
    EmitterFilterMode blend_mode = EmitterFilterMode::Blend;
    float scale = 0.0F;
    float lifespan = 0.0F;
    float pause = 0.0F;
    float decay = 0.0F;
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    std::array<std::uint32_t, 3> lifespan_frames{};
    std::array<std::uint32_t, 3> decay_frames{};
    std::array<std::uint8_t, 12> colors{};  ///< start, middle, end: red, green, blue, alpha
    bool operator==(const Splat&) const = default;
};

/// What an event does when it fires.
namespace event_effect {
/// Plays the sound with this label at the event's node.
struct Sound {
    std::string label;
    bool operator==(const Sound&) const = default;
};
/// Spawns the model at this asset path at the event's node.
struct Spawn {
    std::string path;
    bool operator==(const Spawn&) const = default;
};
/// Nothing.
struct NoEffect {
    bool operator==(const NoEffect&) const = default;
};
}  // namespace event_effect
using EventEffect =
    std::variant<event_effect::Sound, Splat, event_effect::Spawn, event_effect::NoEffect>;

/// An event object keyed to times.
struct EventObject {
    std::uint16_t node = 0;  ///< index into `nodes`
    std::string name;        ///< names beginning with "FPT" are footprints
    std::vector<std::uint32_t> times;
    std::optional<std::uint16_t> global_sequence;
    EventEffect effect;
    bool operator==(const EventObject&) const = default;
};

// --- The model ---

/// One converted Warcraft III model (current format version 8).
struct ModelAsset {
    std::string name;
    Extent extent;
    std::vector<Sequence> sequences;
    std::vector<std::uint32_t> global_sequences;  ///< durations (ms)
    std::vector<Texture> textures;
    std::vector<TextureAnimation> texture_animations;
    std::vector<Material> materials;
    std::vector<Geoset> geosets;
    std::vector<Node> nodes;
    std::vector<Attachment> attachments;
    std::vector<EventObject> events;
    std::vector<ParticleEmitter> particle_emitters;
    std::vector<RibbonEmitter> ribbon_emitters;
    std::vector<Camera> cameras;
    bool operator==(const ModelAsset&) const = default;
};

// --- Version 7 ---

/// A version-7 geoset: a `Geoset` without `vertex_shade`.
struct GeosetV7 {
    std::uint16_t material = 0;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<std::vector<Vec2>> uv_sets;
    std::vector<std::array<std::uint16_t, 4>> joints;
    std::vector<std::array<std::uint8_t, 4>> weights;
    std::vector<std::uint16_t> indices;
    Extent extent;
    std::vector<Extent> sequence_extents;
    std::uint32_t selection_group = 0;
    std::optional<GeosetAnimation> animation;
    bool operator==(const GeosetV7&) const = default;
};

/// A version-7 model; exists only inside the model file reader.
struct ModelAssetV7 {
    std::string name;
    Extent extent;
    std::vector<Sequence> sequences;
    std::vector<std::uint32_t> global_sequences;
    std::vector<Texture> textures;
    std::vector<TextureAnimation> texture_animations;
    std::vector<Material> materials;
    std::vector<GeosetV7> geosets;
    std::vector<Node> nodes;
    std::vector<Attachment> attachments;
    std::vector<EventObject> events;
    std::vector<ParticleEmitter> particle_emitters;
    std::vector<RibbonEmitter> ribbon_emitters;
    std::vector<Camera> cameras;
    bool operator==(const ModelAssetV7&) const = default;
};

/// Turns a version-7 model into the current record; moves every list, cannot fail.
[[nodiscard]] ModelAsset upgrade_model_v7(ModelAssetV7 model);

}  // namespace vornhall::wc3
