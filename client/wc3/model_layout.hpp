/*
 * Gives each record of the model format a compile-time tuple of member pointers in stored order,
 * and each plain enum its number of variants. The lists nest by type: the top-level model names
 * its materials, whose own list names their layers, which have a list in turn. `ModelLayout` holds
 * the one top-level list, and both model versions inherit it. Each specialisation has to be
 * declared before its template is first used with that type, so code that works with these layouts
 * needs this header first.
 */
#pragma once
// Field order of every model record: this list is the model file format. Changing an order, a
// type or an enum's variant count makes the converted files unreadable.

#include <tuple>

#include "client/wc3/binary_layout.hpp"
#include "client/wc3/model.hpp"

namespace vornhall::wc3 {

// The count is written by hand here and in the enums below, so a new enumerator does not change it
// by itself.
template <>
struct UnitEnum<Interpolation> {
    static constexpr unsigned variants = 4;
};
// Besides the count, the order of these enumerators matters to the weapon search, where `is_solid`
// compares a layer's mode with `Additive`.
template <>
struct UnitEnum<FilterMode> {
    static constexpr unsigned variants = 7;
};
template <>
struct UnitEnum<NodeKind> {
    static constexpr unsigned variants = 9;
};
// Particle emitters have their own filter enum, apart from the one that layers use.
// `spawn_model_emitters` therefore translates this one with `particle_blend_code` and a ribbon's
// layer mode with `ribbon_blend_code`.
template <>
struct UnitEnum<EmitterFilterMode> {
    static constexpr unsigned variants = 5;
};
template <>
struct UnitEnum<HeadOrTail> {
    static constexpr unsigned variants = 3;
};

template <>
struct Layout<Extent> {
    // The tuple sets the order, not the struct's declaration, so members can move within the
    // struct freely. Their types come from the pointers, however, so a changed member type changes
    // the layout with no edit here.
    static constexpr auto fields = std::tuple{&Extent::radius, &Extent::min, &Extent::max};
};
// One partial specialisation serves every value type, so a change here affects the keys of all
// tracks at once.
template <class T>
struct Layout<Key<T>> {
    static constexpr auto fields = std::tuple{&Key<T>::time, &Key<T>::value, &Key<T>::tangents};
};
template <class T>
struct Layout<Track<T>> {
    static constexpr auto fields =
        std::tuple{&Track<T>::interpolation, &Track<T>::global_sequence, &Track<T>::keys};
};
// Value and track form a record of their own here, while `GeosetAnimation` and `Camera` list a
// value and its track as neighbouring fields.
template <>
struct Layout<AnimatedFloat> {
    static constexpr auto fields = std::tuple{&AnimatedFloat::value, &AnimatedFloat::track};
};
template <>
struct Layout<Sequence> {
    static constexpr auto fields =
        std::tuple{&Sequence::name,       &Sequence::start,  &Sequence::end,   &Sequence::looping,
                   &Sequence::move_speed, &Sequence::rarity, &Sequence::extent};
};
// Each kind of texture source has its own one-field list, so a kind that gains data is extended
// here and not in `Texture`.
template <>
struct Layout<texture_source::Path> {
    static constexpr auto fields = std::tuple{&texture_source::Path::path};
};
// A particle emitter can also supply this id directly: `spawn_model_emitters` wraps a nonzero
// `replaceable_id` in this type for the texture lookup.
template <>
struct Layout<texture_source::Replaceable> {
    static constexpr auto fields = std::tuple{&texture_source::Replaceable::id};
};
template <>
struct Layout<texture_source::Other> {
    static constexpr auto fields = std::tuple{&texture_source::Other::text};
};
template <>
struct Layout<Texture> {
    static constexpr auto fields =
        std::tuple{&Texture::source, &Texture::wrap_width, &Texture::wrap_height};
};
template <>
struct Layout<TextureAnimation> {
    static constexpr auto fields = std::tuple{
        &TextureAnimation::translation, &TextureAnimation::rotation, &TextureAnimation::scaling};
};
// The order inside `layers` carries meaning: the first layer alone decides whether a geoset is
// solid and which texture and blend a ribbon gets.
template <>
struct Layout<Material> {
    static constexpr auto fields =
        std::tuple{&Material::priority_plane, &Material::flags, &Material::layers};
};
// `texture` is resolved against the textures of the same model, so a layer cannot be moved to
// another model without remapping it.
template <>
struct Layout<Layer> {
    static constexpr auto fields = std::tuple{
        &Layer::filter_mode,       &Layer::shading,   &Layer::texture, &Layer::texture_track,
        &Layer::texture_animation, &Layer::coord_set, &Layer::alpha};
};
// `parent` is an index into the model's own node list, as are geoset joints and the node fields of
// attachments and emitters. Reordering the nodes means rewriting all of these, and
// `weapon_subtree` also needs parents listed before their children.
template <>
struct Layout<Node> {
    static constexpr auto fields =
        std::tuple{&Node::name,  &Node::kind,        &Node::parent,   &Node::pivot,
                   &Node::flags, &Node::translation, &Node::rotation, &Node::scaling};
};
// An attachment has no name field; `own_weapon_node` reads the name from the node that `node`
// points to.
template <>
struct Layout<Attachment> {
    static constexpr auto fields = std::tuple{&Attachment::node, &Attachment::path,
                                              &Attachment::attachment_id, &Attachment::visibility};
};
template <>
struct Layout<Camera> {
    static constexpr auto fields =
        std::tuple{&Camera::name,          &Camera::position,     &Camera::position_track,
                   &Camera::target,        &Camera::target_track, &Camera::roll,
                   &Camera::field_of_view, &Camera::far_clip,     &Camera::near_clip};
};
template <>
struct Layout<GeosetAnimation> {
    static constexpr auto fields =
        std::tuple{&GeosetAnimation::alpha, &GeosetAnimation::alpha_track, &GeosetAnimation::color,
                   &GeosetAnimation::color_track, &GeosetAnimation::uses_color};
};
// The first eleven fields match `GeosetV7` in order, and `vertex_shade` follows as the twelfth.
// `positions`, `joints` and `weights` run in parallel, one entry per vertex.
template <>
struct Layout<Geoset> {
    static constexpr auto fields =
        std::tuple{&Geoset::material,        &Geoset::positions, &Geoset::normals,
                   &Geoset::uv_sets,         &Geoset::joints,    &Geoset::weights,
                   &Geoset::indices,         &Geoset::extent,    &Geoset::sequence_extents,
                   &Geoset::selection_group, &Geoset::animation, &Geoset::vertex_shade};
};
// The older geoset keeps its own list because it has no `vertex_shade`. Read with the twelve-field
// list, the data after `animation` would be taken for the shade and everything behind it would
// shift.
template <>
struct Layout<GeosetV7> {
    static constexpr auto fields =
        std::tuple{&GeosetV7::material,        &GeosetV7::positions, &GeosetV7::normals,
                   &GeosetV7::uv_sets,         &GeosetV7::joints,    &GeosetV7::weights,
                   &GeosetV7::indices,         &GeosetV7::extent,    &GeosetV7::sequence_extents,
                   &GeosetV7::selection_group, &GeosetV7::animation};
};
// Swapping two of these 27 entries still compiles, and fields of equal type would then trade
// values without any error. A nonzero `replaceable_id` takes precedence over `texture` when the
// emitter is built.
template <>
struct Layout<ParticleEmitter> {
    static constexpr auto fields = std::tuple{&ParticleEmitter::node,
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
};
// A ribbon names a material where a particle emitter names a texture; its image and blend come
// from that material's first layer.
template <>
struct Layout<RibbonEmitter> {
    static constexpr auto fields = std::tuple{&RibbonEmitter::node,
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
};
template <>
struct Layout<Splat> {
    static constexpr auto fields =
        std::tuple{&Splat::texture,         &Splat::blend_mode,   &Splat::scale, &Splat::lifespan,
                   &Splat::pause,           &Splat::decay,        &Splat::rows,  &Splat::columns,
                   &Splat::lifespan_frames, &Splat::decay_frames, &Splat::colors};
};
template <>
struct Layout<event_effect::Sound> {
    static constexpr auto fields = std::tuple{&event_effect::Sound::label};
};
template <>
struct Layout<event_effect::Spawn> {
    static constexpr auto fields = std::tuple{&event_effect::Spawn::path};
};
template <>
struct Layout<event_effect::NoEffect> {
    // The braces deduce an empty tuple, so the type has a layout like its siblings but contributes
    // no fields.
    static constexpr auto fields = std::tuple{};
};
template <>
struct Layout<EventObject> {
    static constexpr auto fields =
        std::tuple{&EventObject::node, &EventObject::name, &EventObject::times,
                   &EventObject::global_sequence, &EventObject::effect};
};

/// The top-level model records of both versions share their field order except for the geosets.
template <class M>
struct ModelLayout {
    // `&M::geosets` takes its type from `M`, which lets one list serve both versions; each must
    // have all fourteen members under these names. Geosets come before the nodes that their joints
    // index, so joints can be checked against the node count only once the nodes are read too.
    static constexpr auto fields = std::tuple{&M::name,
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
};
// `fields` is inherited, so an edit to `ModelLayout` alters both versions together. A member that
// only one version has needs a separate list.
template <>
struct Layout<ModelAsset> : ModelLayout<ModelAsset> {};
template <>
struct Layout<ModelAssetV7> : ModelLayout<ModelAssetV7> {};

}  // namespace vornhall::wc3
