/*
 * Describes the model records to the binary codec at compile time: `wire_fields` gives a tuple of
 * member pointers for a record type, and `wire_variant_count` gives the number of variants of an
 * enum. Both are overload sets picked by argument type, with an empty `std::type_identity` tag
 * standing in for a record so that no object has to exist. Member pointers fit both directions,
 * since one list can be applied to a record being filled or being written. Records nested in other
 * records have their own overloads, so the whole format is built from these small lists.
 */
#pragma once
// Field order of every model record: this list is the model file format. Changing an order, a
// type or an enum's variant count makes the converted files unreadable.

#include <cstddef>
#include <tuple>
#include <type_traits>

#include "client/wc3/format/binary_layout.hpp"
#include "client/wc3/format/model.hpp"

namespace vornhall::wc3 {

// The argument has no name because its type alone picks the overload; its value plays no part. The
// numbers are written by hand, so nothing here notices when an enum gains or loses a variant.
constexpr std::size_t wire_variant_count(Interpolation) { return 4; }
constexpr std::size_t wire_variant_count(FilterMode) { return 7; }
constexpr std::size_t wire_variant_count(NodeKind) { return 9; }
constexpr std::size_t wire_variant_count(EmitterFilterMode) { return 5; }
constexpr std::size_t wire_variant_count(HeadOrTail) { return 3; }

// Order here is what counts, not the order of declaration in the struct. Swapping two members of
// the same type would still compile, but `min` and `max`, for example, would trade values in
// existing files.
constexpr auto wire_fields(std::type_identity<Extent>) {
    return std::tuple{&Extent::radius, &Extent::min, &Extent::max};
}
// One template covers the keys of every value type, as `T` is deduced from the tag.
template <class T>
constexpr auto wire_fields(std::type_identity<Key<T>>) {
    return std::tuple{&Key<T>::time, &Key<T>::value, &Key<T>::tangents};
}
// The interpolation comes before the keys, so it is already known when they are read in this
// order.
template <class T>
constexpr auto wire_fields(std::type_identity<Track<T>>) {
    return std::tuple{&Track<T>::interpolation, &Track<T>::global_sequence, &Track<T>::keys};
}
// The plain value and the track both have a place in the record, with the value first.
constexpr auto wire_fields(std::type_identity<AnimatedFloat>) {
    return std::tuple{&AnimatedFloat::value, &AnimatedFloat::track};
}
constexpr auto wire_fields(std::type_identity<Sequence>) {
    return std::tuple{&Sequence::name,    &Sequence::start,      &Sequence::end,
                      &Sequence::looping, &Sequence::move_speed, &Sequence::rarity,
                      &Sequence::extent};
}
namespace texture_source {
// These overloads sit in `texture_source` because argument-dependent lookup searches the namespace
// of the tagged type, and for a type in a nested namespace that does not include the enclosing
// one. Moved outside, they could be missed by a template that looks them up later.
constexpr auto wire_fields(std::type_identity<texture_source::Path>) {
    return std::tuple{&texture_source::Path::path};
}
constexpr auto wire_fields(std::type_identity<texture_source::Replaceable>) {
    return std::tuple{&texture_source::Replaceable::id};
}
constexpr auto wire_fields(std::type_identity<texture_source::Other>) {
    return std::tuple{&texture_source::Other::text};
}
}  // namespace texture_source
constexpr auto wire_fields(std::type_identity<Texture>) {
    return std::tuple{&Texture::source, &Texture::wrap_width, &Texture::wrap_height};
}
constexpr auto wire_fields(std::type_identity<TextureAnimation>) {
    return std::tuple{&TextureAnimation::translation, &TextureAnimation::rotation,
                      &TextureAnimation::scaling};
}
constexpr auto wire_fields(std::type_identity<Material>) {
    return std::tuple{&Material::priority_plane, &Material::flags, &Material::layers};
}
// The fixed texture index, its track and the texture animation index stand side by side but are
// separate fields; `check_model` tests the first and the last against different lists.
constexpr auto wire_fields(std::type_identity<Layer>) {
    return std::tuple{&Layer::filter_mode,   &Layer::shading,           &Layer::texture,
                      &Layer::texture_track, &Layer::texture_animation, &Layer::coord_set,
                      &Layer::alpha};
}
// Nodes form a flat list, and `parent` is an index into that same list, so the tree lives in this
// one field.
constexpr auto wire_fields(std::type_identity<Node>) {
    return std::tuple{&Node::name,  &Node::kind,        &Node::parent,   &Node::pivot,
                      &Node::flags, &Node::translation, &Node::rotation, &Node::scaling};
}
constexpr auto wire_fields(std::type_identity<Attachment>) {
    return std::tuple{&Attachment::node, &Attachment::path, &Attachment::attachment_id,
                      &Attachment::visibility};
}
// `far_clip` stands before `near_clip`, which is easy to turn round by mistake when editing.
constexpr auto wire_fields(std::type_identity<Camera>) {
    return std::tuple{&Camera::name,          &Camera::position,     &Camera::position_track,
                      &Camera::target,        &Camera::target_track, &Camera::roll,
                      &Camera::field_of_view, &Camera::far_clip,     &Camera::near_clip};
}
constexpr auto wire_fields(std::type_identity<GeosetAnimation>) {
    return std::tuple{&GeosetAnimation::alpha, &GeosetAnimation::alpha_track,
                      &GeosetAnimation::color, &GeosetAnimation::color_track,
                      &GeosetAnimation::uses_color};
}
// `vertex_shade` comes last and is the one field that the version 7 list lacks.
constexpr auto wire_fields(std::type_identity<Geoset>) {
    return std::tuple{&Geoset::material,        &Geoset::positions, &Geoset::normals,
                      &Geoset::uv_sets,         &Geoset::joints,    &Geoset::weights,
                      &Geoset::indices,         &Geoset::extent,    &Geoset::sequence_extents,
                      &Geoset::selection_group, &Geoset::animation, &Geoset::vertex_shade};
}
// Existing version 7 files follow this list, so it stays fixed when `Geoset` changes. A field
// added to `Geoset` gets its starting value in `upgrade_model_v7` instead.
constexpr auto wire_fields(std::type_identity<GeosetV7>) {
    return std::tuple{&GeosetV7::material,        &GeosetV7::positions, &GeosetV7::normals,
                      &GeosetV7::uv_sets,         &GeosetV7::joints,    &GeosetV7::weights,
                      &GeosetV7::indices,         &GeosetV7::extent,    &GeosetV7::sequence_extents,
                      &GeosetV7::selection_group, &GeosetV7::animation};
}
// `node` and `texture` are plain indices into the model's lists. Decoding by this list does not
// compare them with the list sizes; `check_model` does so afterwards.
constexpr auto wire_fields(std::type_identity<ParticleEmitter>) {
    return std::tuple{&ParticleEmitter::node,
                      &ParticleEmitter::speed,
                      &ParticleEmitter::variation,
                      &ParticleEmitter::latitude,
                      &ParticleEmitter::gravity,
                      &ParticleEmitter::lifespan,
                      &ParticleEmitter::emission_rate,
                      &ParticleEmitter::width,
                      &ParticleEmitter::length,
                      &ParticleEmitter::visibility,
                      &ParticleEmitter::filter_mode,
                      &ParticleEmitter::rows,
                      &ParticleEmitter::columns,
                      &ParticleEmitter::head_or_tail,
                      &ParticleEmitter::tail_length,
                      &ParticleEmitter::time,
                      &ParticleEmitter::segment_colors,
                      &ParticleEmitter::segment_alphas,
                      &ParticleEmitter::segment_scaling,
                      &ParticleEmitter::head_frames,
                      &ParticleEmitter::head_decay_frames,
                      &ParticleEmitter::tail_frames,
                      &ParticleEmitter::tail_decay_frames,
                      &ParticleEmitter::texture,
                      &ParticleEmitter::squirt,
                      &ParticleEmitter::priority_plane,
                      &ParticleEmitter::replaceable_id};
}
// A ribbon refers to a material where a particle emitter refers to a texture, so the two index
// fields are checked against different lists.
constexpr auto wire_fields(std::type_identity<RibbonEmitter>) {
    return std::tuple{&RibbonEmitter::node,
                      &RibbonEmitter::height_above,
                      &RibbonEmitter::height_below,
                      &RibbonEmitter::alpha,
                      &RibbonEmitter::color,
                      &RibbonEmitter::color_track,
                      &RibbonEmitter::lifespan,
                      &RibbonEmitter::texture_slot,
                      &RibbonEmitter::texture_slot_track,
                      &RibbonEmitter::emission_rate,
                      &RibbonEmitter::rows,
                      &RibbonEmitter::columns,
                      &RibbonEmitter::material,
                      &RibbonEmitter::gravity,
                      &RibbonEmitter::visibility};
}
// `Splat` can be held by `EventObject::effect`, but its type belongs to the outer namespace, so
// its overload stands here and not in `event_effect` below.
constexpr auto wire_fields(std::type_identity<Splat>) {
    return std::tuple{&Splat::texture,      &Splat::blend_mode, &Splat::scale,
                      &Splat::lifespan,     &Splat::pause,      &Splat::decay,
                      &Splat::rows,         &Splat::columns,    &Splat::lifespan_frames,
                      &Splat::decay_frames, &Splat::colors};
}
namespace event_effect {
constexpr auto wire_fields(std::type_identity<event_effect::Sound>) {
    return std::tuple{&event_effect::Sound::label};
}
constexpr auto wire_fields(std::type_identity<event_effect::Spawn>) {
    return std::tuple{&event_effect::Spawn::path};
}
// The empty tuple states that the record has no fields. That differs from having no overload,
// which would leave the type without a layout.
constexpr auto wire_fields(std::type_identity<event_effect::NoEffect>) { return std::tuple{}; }
}  // namespace event_effect
// The effect comes last, after the fields that an event has whatever its effect is.
constexpr auto wire_fields(std::type_identity<EventObject>) {
    return std::tuple{&EventObject::node, &EventObject::name, &EventObject::times,
                      &EventObject::global_sequence, &EventObject::effect};
}

/// The top-level model records of both versions share their field order except for the geosets.
template <class M>
constexpr auto model_fields() {
    // `&M::geosets` names a list of `GeosetV7` or of `Geoset` depending on `M`, so the same line
    // leads to the right geoset layout in both versions. A field added, removed or moved here
    // changes both versions at once, including files already written as version 7; a change meant
    // for one version needs a separate list.
    return std::tuple{&M::name,
                      &M::extent,
                      &M::sequences,
                      &M::global_sequences,
                      &M::textures,
                      &M::texture_animations,
                      &M::materials,
                      &M::geosets,
                      &M::nodes,
                      &M::attachments,
                      &M::events,
                      &M::particle_emitters,
                      &M::ribbon_emitters,
                      &M::cameras};
}
// The record type alone selects the version's layout: `decode_payload<ModelAsset>` and
// `decode_payload<ModelAssetV7>` differ in nothing else.
constexpr auto wire_fields(std::type_identity<ModelAsset>) { return model_fields<ModelAsset>(); }
constexpr auto wire_fields(std::type_identity<ModelAssetV7>) {
    return model_fields<ModelAssetV7>();
}

}  // namespace vornhall::wc3
