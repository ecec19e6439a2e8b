/*
 * Builds small models in code and puts them, with drawn textures, into asset packs that serve as
 * fixtures. A model function fills a wc3::ModelAsset, and a pack function passes it through
 * add_checked into a PackBuilder, adds the textures that the model names by path, and moves the
 * finished pack out. skinned_model is the base of animated_model and emitter_model, which address
 * its nodes, materials, layers and texture slots by index, so the order in which it adds them must
 * hold. Two packs take another way: broken_manifest_pack alters a finished minimal pack, and
 * figure_pack asks build_pack for a single path. The functions keep no state between calls.
 */
#include "client/art/fixtures.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/panic.hpp"

#include "client/art/builders.hpp"
#include "client/art/development.hpp"
#include "client/art/props.hpp"
#include "client/art/textures.hpp"
#include "client/wc3/format/asset_file.hpp"
#include "content/pack/build.hpp"

namespace vornhall::art {

namespace {

/// Adds a model that must pass the model checks: one that fails is a broken fixture.
void add_checked(PackBuilder& pack, const std::string& source, wc3::ModelAsset model) {
    // A failed check panics here with the path and the reason, so a pack is not returned with a
    // model quietly left out.
    if (auto added = pack.add_model(source, std::move(model)); !added) {
        panic(fmt::format("fixture model {} fails the model checks: {}", source, added.error()));
    }
}

/// The skinned model and its texture.
void add_skinned(PackBuilder& pack) {
    // The animated and emitter packs call this too, because their models grow out of skinned_model
    // and still name its texture.
    add_checked(pack, std::string(skinned_model_path), skinned_model());
    pack.add_texture(std::string(skinned_texture_path),
                     draw_texture({.kind = TextureKind::Swatch, .tint = {90, 150, 200}}));
}

}  // namespace

wc3::ModelAsset minimal_model(std::string name) {
    wc3::ModelAsset model;
    model.name = std::move(name);
    model.nodes.push_back(bone("Bone_Root", std::nullopt, {0.0F, 0.0F, 0.0F}));
    model.textures.push_back(path_texture(std::string(minimal_texture_path)));
    model.materials.push_back(single_layer(0, wc3::FilterMode::None));
    wc3::Sequence stand;
    stand.name = "Stand";
    stand.end = 1000;
    stand.looping = true;
    model.sequences.push_back(stand);
    // The builder takes the index of the material, so the material pushed above has to be number
    // 0.
    GeosetBuilder box(0);
    box.add_box({-32.0F, -32.0F, 0.0F}, {32.0F, 32.0F, 64.0F}, 0);
    // The argument is the number of sequences, one here; it has to follow the sequence list, as
    // scene_unit_model shows by passing sequences.size().
    model.geosets.push_back(std::move(box).finish(1));
    // The bounds are read from the geosets, so this has to come after the box is in the model, and
    // the sequence can only get its extent afterwards.
    model.extent = model_bounds(model.geosets);
    model.sequences[0].extent = model.extent;
    return model;
}

AssetPack minimal_pack() {
    PackBuilder pack;
    add_checked(pack, std::string(minimal_model_path), minimal_model());
    pack.add_texture(std::string(minimal_texture_path),
                     draw_texture({.kind = TextureKind::Swatch, .tint = {180, 120, 60}}));
    return std::move(pack).finish();
}

// Makes a column of three boxes on a chain of three bones, plus a flat quad at its foot. Callers
// that extend the result count on nodes 0 to 2 being the bones, texture slots 0 to 2 being filled,
// material 0 holding team, glow and skin, and material 1 holding glow and bright.
wc3::ModelAsset skinned_model(std::string name) {
    wc3::ModelAsset model;
    model.name = std::move(name);
    // Layers refer to these slots by position: 0 is the skin, 1 and 2 are the replaceable
    // textures. Reordering the list would change what each layer below draws.
    model.textures = {path_texture(std::string(skinned_texture_path)), replaceable_texture(1),
                      replaceable_texture(2)};

    const char* const bones[] = {"Bone_Root", "Bone_Mid", "Bone_Tip"};
    for (std::uint16_t b = 0; b < 3; ++b) {
        // Stays empty for the root; each later bone hangs on the one before it, so bone 2 gets
        // parent 1.
        std::optional<std::uint16_t> parent;
        if (b > 0) {
            parent = static_cast<std::uint16_t>(b - 1);
        }
        // Positions are in model space, not relative to the parent: the bones sit at heights 0, 32
        // and 64, where their boxes begin.
        wc3::Node node = bone(bones[b], parent, {0.0F, 0.0F, 32.0F * b});
        TrackBuilder<Quat> rotation;
        rotation.add(0, euler(0.0F, 0.0F, 0.0F));
        // The root turns about Z while the other two bend about Y. Bends add up along the chain:
        // at 500 the middle is bent by 25 degrees and the tip by 50 relative to the root. The keys
        // at 0 and 1000 are equal, so the loop closes without a jump.
        rotation.add(500, b == 0 ? euler(0.0F, 0.0F, 30.0F) : euler(0.0F, 25.0F, 0.0F));
        rotation.add(1000, euler(0.0F, 0.0F, 0.0F));
        node.rotation = rotation.finish();
        model.nodes.push_back(std::move(node));
    }

    wc3::Layer team;
    team.texture = 1;
    team.alpha = fixed(1.0F);
    // The later layers start as copies, so glow, skin and bright all inherit the alpha of 1 set on
    // team. A change to team or skin therefore reaches the layers copied from it further down.
    wc3::Layer glow = team;
    glow.texture = 2;
    glow.filter_mode = wc3::FilterMode::Additive;
    wc3::Layer skin = team;
    skin.texture = 0;
    skin.filter_mode = wc3::FilterMode::Blend;
    skin.shading = 0x10;
    // Points at the second texture coordinate set, which exists only once the loop over the
    // geosets below has added it.
    skin.coord_set = 1;
    model.materials.push_back(wc3::Material{0, 0, {team, glow, skin}});
    wc3::Layer bright = skin;
    bright.filter_mode = wc3::FilterMode::Additive;
    bright.shading = 0x1;
    // Copied from skin, this layer would otherwise keep set 1; it goes back to the first set.
    bright.coord_set = 0;
    model.materials.push_back(wc3::Material{0, 0, {glow, bright}});

    wc3::Sequence stand;
    stand.name = "Stand";
    stand.end = 1000;
    stand.looping = true;
    model.sequences.push_back(stand);

    GeosetBuilder column(0);
    for (std::uint16_t b = 0; b < 3; ++b) {
        // Each box is bound wholly to one bone. They span 0 to 32, 32 to 64 and 64 to 96, so they
        // meet exactly while the bones are at rest.
        column.add_box({-12.0F, -12.0F, 32.0F * b}, {12.0F, 12.0F, 32.0F * (b + 1)}, b);
    }
    GeosetBuilder ground(1);
    // The quad lies 2 units above the floor and is bound to the root, so it turns with it.
    ground.add_quad({Vec3{-40.0F, -40.0F, 2.0F}, Vec3{40.0F, -40.0F, 2.0F},
                     Vec3{40.0F, 40.0F, 2.0F}, Vec3{-40.0F, 40.0F, 2.0F}},
                    0);
    model.geosets.push_back(std::move(column).finish(1));
    model.geosets.push_back(std::move(ground).finish(1));
    for (wc3::Geoset& geoset : model.geosets) {
        // A second set that repeats the texture twice across, and the baked occlusion.
        std::vector<Vec2> twice = geoset.uv_sets[0];
        for (Vec2& uv : twice) {
            uv[0] *= 2.0F;
        }
        geoset.uv_sets.push_back(std::move(twice));
        for (const Vec3& p : geoset.positions) {
            const float height = std::clamp(p[2] / 96.0F, 0.0F, 1.0F);
            // The column, on material 0, darkens towards its foot: height 0 gives 64, height 32
            // gives 127 after truncation, and height 96 gives 255. The clamp above keeps the sum
            // within a byte. The ground quad gets a flat 160.
            geoset.vertex_shade.push_back(geoset.material == 0
                                              ? static_cast<std::uint8_t>(64.0F + 191.0F * height)
                                              : std::uint8_t{160});
        }
    }
    model.extent = model_bounds(model.geosets);
    model.sequences[0].extent = model.extent;
    return model;
}

AssetPack scenery_pack() {
    PackBuilder pack;
    pack.add_texture(std::string(scenery_wide_atlas_path),
                     draw_texture({.kind = TextureKind::TileAtlas, .tint = {92, 130, 60}}));
    pack.add_texture(std::string(scenery_narrow_atlas_path),
                     draw_texture({.kind = TextureKind::SmallAtlas, .tint = {130, 118, 104}}));
    pack.add_texture(std::string(scenery_cliff_path),
                     draw_texture({.kind = TextureKind::SmallAtlas, .tint = {96, 88, 80}}));
    pack.add_texture(std::string(scenery_sky_path),
                     draw_texture({.kind = TextureKind::Sky,
                                   .tint = {70, 110, 170},
                                   .third = {190, 205, 220}}));
    pack.add_texture(std::string(scenery_ground_lightmap_path),
                     draw_texture({.kind = TextureKind::Lightmap}));
    pack.add_texture(std::string(scenery_outskirts_lightmap_path),
                     draw_texture({.kind = TextureKind::Lightmap}));
    const std::string water(scenery_water_path);
    for (std::uint32_t frame = 0; frame < 45; ++frame) {
        if (std::ranges::find(scenery_missing_water_frames, frame) !=
            std::end(scenery_missing_water_frames)) {
            // A listed frame is left out of the pack on purpose, and the later frames keep their
            // own numbers instead of closing the gap.
            continue;
        }
        std::string path = water;
        // Overwrites the two characters that start six from the end, those just before a
        // four-character ending such as .png, so frame 7 becomes 07. The water path must be at
        // least six characters long and carry its frame number at that place.
        path.replace(path.size() - 6, 2, fmt::format("{:02}", frame));
        pack.add_texture(path, draw_texture({.kind = TextureKind::Water, .frame = frame}));
    }
    wc3::ModelAsset gate = build_prop(std::string(scenery_gate_path), PropKind::Gate);
    for (const wc3::Texture& slot : gate.textures) {
        // Only slots that name a path need a texture; get_if gives null for the other kinds. The
        // has() test keeps a path used by several slots from being added twice. The loop must run
        // before the gate is moved into the pack.
        if (const auto* path = std::get_if<wc3::texture_source::Path>(&slot.source);
            path != nullptr && !pack.has(path->path)) {
            pack.add_texture(path->path,
                             draw_texture({.kind = TextureKind::Swatch, .tint = {120, 110, 100}}));
        }
    }
    add_checked(pack, std::string(scenery_gate_path), std::move(gate));
    return std::move(pack).finish();
}

AssetPack skinned_pack() {
    PackBuilder pack;
    add_skinned(pack);
    return std::move(pack).finish();
}

// Extends skinned_model with six more sequences on the same timeline, then adds a colour track, a
// texture flip, a fading layer and a turning texture. The keys of those tracks at 0 to 1000 fall
// within the first sequence, Stand.
wc3::ModelAsset animated_model(std::string name) {
    wc3::ModelAsset model = skinned_model(std::move(name));
    struct Made {
        std::string_view name;
        std::uint32_t length;
        bool looping;
        float move_speed;
        /// Bone_Root, Bone_Mid and Bone_Tip at the middle and at the end (degrees about Y).
        std::array<float, 3> middle;
        std::array<float, 3> end;
    };
    const Made made[] = {
        {"Stand 2", 1000, true, 0.0F, {0.0F, 10.0F, 10.0F}, {0.0F, 0.0F, 0.0F}},
        {"Stand Ready", 1000, true, 0.0F, {15.0F, 0.0F, 0.0F}, {0.0F, 0.0F, 0.0F}},
        {"Walk", 1000, true, 270.0F, {0.0F, 40.0F, 0.0F}, {0.0F, 0.0F, 0.0F}},
        {"Walk Alternate", 1000, true, 270.0F, {0.0F, -40.0F, 20.0F}, {0.0F, 0.0F, 0.0F}},
        {"Attack", 800, false, 0.0F, {-20.0F, 30.0F, 45.0F}, {0.0F, 0.0F, 0.0F}},
        {"Death", 1500, false, 0.0F, {30.0F, 20.0F, 0.0F}, {90.0F, 0.0F, 0.0F}},
    };
    // Sequences follow each other with gaps of 100 so their keys never share a time. Stand ends at
    // 1000, so Stand 2 runs from 1100 to 2100, Stand Ready from 2200 to 3200, and Death, the last,
    // from 6400 to 7900.
    std::uint32_t at = model.sequences.back().end + 100;
    for (const Made& m : made) {
        wc3::Sequence sequence;
        sequence.name = std::string(m.name);
        sequence.start = at;
        sequence.end = at + m.length;
        sequence.looping = m.looping;
        sequence.move_speed = m.move_speed;
        sequence.extent = model.extent;
        model.sequences.push_back(sequence);
        for (std::size_t b = 0; b < 3; ++b) {
            // Appends to the track that skinned_model gave each bone, which must therefore exist.
            // Since the start time only grows, the keys stay in rising order.
            std::vector<wc3::Key<Quat>>& keys = model.nodes[b].rotation->keys;
            keys.push_back({at, euler(0.0F, 0.0F, 0.0F), std::nullopt});
            keys.push_back({at + m.length / 2, euler(0.0F, m.middle[b], 0.0F), std::nullopt});
            // Only Death has an end pose other than rest: the root finishes pitched by 90 degrees,
            // so the column stays down.
            keys.push_back({at + m.length, euler(0.0F, m.end[b], 0.0F), std::nullopt});
        }
        at += m.length + 100;
    }
    model.global_sequences = {2000};
    // This becomes slot 3, the number that the flip track below switches to.
    model.textures.push_back(path_texture(std::string(animated_flip_path)));

    wc3::GeosetAnimation colors;
    colors.alpha = 1.0F;
    colors.color = {1.0F, 1.0F, 1.0F};
    colors.uses_color = true;
    TrackBuilder<Vec3> color;
    color.add(0, {1.0F, 1.0F, 1.0F});
    color.add(500, {1.0F, 0.2F, 0.2F});
    color.add(1000, {1.0F, 1.0F, 1.0F});
    colors.color_track = color.finish();
    model.geosets[0].animation = colors;

    TrackBuilder<std::uint32_t> flips;
    flips.add(0, 0);
    flips.add(500, 3);
    // Layer 2 of material 0 is the skin. The values are slot numbers, so they must step: blending
    // from 0 to 3 would pass through 1 and 2, the replaceable textures.
    model.materials[0].layers[2].texture_track = flips.finish(wc3::Interpolation::None);

    TrackBuilder<float> fading;
    fading.add(0, 1.0F);
    fading.add(500, 0.0F);
    fading.add(1000, 1.0F);
    // Layer 1 of material 1 is the additive layer on the ground quad. Its alpha falls to 0 at 500
    // and is back at 1 by 1000.
    wc3::Layer& ground = model.materials[1].layers[1];
    ground.alpha.track = fading.finish();
    ground.texture_animation = 0;
    wc3::TextureAnimation turning;
    TrackBuilder<Quat> turn;
    turn.add(0, euler(0.0F, 0.0F, 0.0F));
    // 0 and 360 degrees are the same orientation, so the key halfway is what makes the texture
    // turn at all.
    turn.add(1000, euler(0.0F, 0.0F, 180.0F));
    turn.add(2000, euler(0.0F, 0.0F, 360.0F));
    turning.rotation = turn.finish();
    // Ties the turn to the global sequence of length 2000 declared above, so it runs on its own
    // clock whichever sequence plays.
    turning.rotation->global_sequence = 0;
    model.texture_animations.push_back(std::move(turning));

    for (wc3::Geoset& geoset : model.geosets) {
        // The geosets were finished for one sequence, but the model now has seven. Each geoset
        // gets one entry per sequence, all equal to its own extent.
        geoset.sequence_extents.assign(model.sequences.size(), geoset.extent);
    }
    return model;
}

AssetPack animated_pack() {
    PackBuilder pack;
    add_skinned(pack);
    add_checked(pack, std::string(animated_model_path), animated_model());
    pack.add_texture(std::string(animated_flip_path),
                     draw_texture({.kind = TextureKind::Swatch, .tint = {220, 180, 60}}));
    return std::move(pack).finish();
}

// Adds three particle emitters and a ribbon to skinned_model. Their nodes follow the three bones
// and so take the indices 3 to 6, which the emitters below repeat as plain numbers; a node
// inserted earlier would make them point at the wrong one.
wc3::ModelAsset emitter_model(std::string name) {
    wc3::ModelAsset model = skinned_model(std::move(name));
    constexpr std::uint32_t model_space = 0x80000;
    wc3::Node spark = bone("Spark", 2, {0.0F, 0.0F, 96.0F}, wc3::NodeKind::ParticleEmitter);
    // Replaces the flags that bone() set, for this emitter only; the nodes after it keep theirs.
    spark.flags = model_space;
    model.nodes.push_back(std::move(spark));
    model.nodes.push_back(bone("Motes", 1, {0.0F, 0.0F, 48.0F}, wc3::NodeKind::ParticleEmitter));
    model.nodes.push_back(bone("Embers", 0, {0.0F, 0.0F, 4.0F}, wc3::NodeKind::ParticleEmitter));
    model.nodes.push_back(bone("Trail", 2, {0.0F, 0.0F, 80.0F}, wc3::NodeKind::RibbonEmitter));

    const std::array<float, 9> warm{1.0F, 0.8F, 0.4F, 1.0F, 0.5F, 0.2F, 0.6F, 0.2F, 0.1F};
    wc3::ParticleEmitter sparks = rising_particles(3, 0, 0.5F, 20.0F, warm);
    sparks.filter_mode = wc3::EmitterFilterMode::Blend;
    wc3::ParticleEmitter motes = rising_particles(4, 0, 0.5F, 10.0F, warm);
    motes.replaceable_id = 1;
    wc3::ParticleEmitter embers = rising_particles(5, 0, 1.0F, 15.0F, warm);
    embers.filter_mode = wc3::EmitterFilterMode::AlphaKey;
    // The list copies the emitters, so their filter modes and replaceable id have to be set before
    // this line.
    model.particle_emitters = {sparks, motes, embers};

    model.materials.push_back(wc3::Material{});
    wc3::RibbonEmitter trail;
    trail.node = 6;
    // The material just pushed is the last one, index 2 after the two of skinned_model.
    trail.material = static_cast<std::uint16_t>(model.materials.size() - 1);
    trail.height_above = fixed(6.0F);
    trail.height_below = fixed(6.0F);
    trail.alpha = fixed(1.0F);
    trail.color = {1.0F, 1.0F, 1.0F};
    trail.lifespan = 0.5F;
    trail.emission_rate = 30;
    trail.rows = 1;
    trail.columns = 1;
    model.ribbon_emitters.push_back(std::move(trail));
    return model;
}

AssetPack emitter_pack() {
    PackBuilder pack;
    add_skinned(pack);
    add_checked(pack, std::string(emitter_model_path), emitter_model());
    return std::move(pack).finish();
}

AssetPack broken_manifest_pack() {
    AssetPack pack = minimal_pack();
    // The reference points into the pack that is returned, so the added byte stays in it. at()
    // throws if the manifest is absent, where a map's operator[] would create an empty one.
    std::vector<std::uint8_t>& manifest = pack.files.at(std::string(manifest_file_name));
    // One byte past the record: every reader must use the payload to its last byte.
    manifest.push_back(0);
    return pack;
}

wc3::ModelAsset scene_unit_model(std::string name) {
    wc3::ModelAsset model;
    model.name = std::move(name);
    model.textures.push_back(path_texture(std::string(scene_texture_path)));
    model.materials.push_back(single_layer(0, wc3::FilterMode::None));
    model.nodes.push_back(bone("Bone_Root", std::nullopt, {0.0F, 0.0F, 0.0F}));
    // Kept aside until its translation track is complete, then added as node 1; its parent is node
    // 0.
    wc3::Node hand = bone("Hand Right", 0, {20.0F, 0.0F, 48.0F});

    struct Made {
        std::string_view name;
        std::uint32_t length;
        bool looping;
        float move_speed;
    };
    const Made made[] = {
        {"Stand", 1000, true, 0.0F},           {"Stand - 2", 2000, false, 0.0F},
        {"Stand Ready", 1000, true, 0.0F},     {"Stand Alternate", 1000, true, 0.0F},
        {"Walk", 1000, true, 270.0F},          {"Attack - 1", 800, false, 0.0F},
        {"Attack 2", 800, false, 0.0F},        {"Spell", 1000, false, 0.0F},
        {"Spell Channel", 1000, true, 0.0F},   {"Morph", 600, false, 0.0F},
        {"Morph Alternate", 600, false, 0.0F}, {"Death", 1500, false, 0.0F}};
    TrackBuilder<Vec3> swing;
    std::uint32_t at = 0;
    for (const Made& m : made) {
        wc3::Sequence sequence;
        sequence.name = std::string(m.name);
        sequence.start = at;
        sequence.end = at + m.length;
        sequence.looping = m.looping;
        sequence.move_speed = m.move_speed;
        model.sequences.push_back(sequence);
        if (m.name.starts_with("Attack")) {
            swing.add(at, {0.0F, 0.0F, 0.0F});
            swing.add(at + scene_swing_fastest_at - 50, {8.0F, 0.0F, 0.0F});
            // The hand covers 64 units in these 50 time units, 1.28 per unit, which makes this the
            // fastest stretch as long as the way back takes more than 56.25. For the keys to stay
            // in order, scene_swing_fastest_at must be above 50 and below the attack's length of
            // 800.
            swing.add(at + scene_swing_fastest_at, {72.0F, 0.0F, 0.0F});
            swing.add(at + m.length, {0.0F, 0.0F, 0.0F});
        } else {
            // A rest key at the start of each other sequence gives it a key of its own, so the
            // hand stays at its node's position there.
            swing.add(at, {0.0F, 0.0F, 0.0F});
        }
        at += m.length + 100;
    }
    hand.translation = swing.finish();
    model.nodes.push_back(std::move(hand));

    GeosetBuilder box(0);
    box.add_box({-32.0F, -32.0F, 0.0F}, {32.0F, 32.0F, 128.0F}, 0);
    // The sequences are complete by now, so the geoset is finished for all twelve.
    model.geosets.push_back(std::move(box).finish(model.sequences.size()));
    model.extent = model_bounds(model.geosets);
    for (wc3::Sequence& sequence : model.sequences) {
        // Set in a second pass because the sequences were made before there was a box to measure.
        sequence.extent = model.extent;
    }
    return model;
}

// Collects the model paths of three fixed effects and of all classes and pets in the built-in
// content, and stores the same simple model under each path, named after it. Every copy shares one
// texture, which is added once at the end.
AssetPack scene_pack() {
    const auto content = content::assemble_builtin_content();
    if (!content) {
        panic("the scene fixture needs the built-in content");
    }
    std::vector<std::string> paths = {std::string(golem_statue_path),
                                      std::string(polymorph_puff_path),
                                      std::string(undead_dissipate_path)};
    for (const content::ClassEntry& entry : content->classes) {
        paths.push_back(entry.model);
    }
    for (const content::PetEntry& entry : content->pets) {
        paths.push_back(entry.model);
    }
    PackBuilder pack;
    for (const std::string& path : paths) {
        // Entries may leave the path empty or share one; those are skipped, so each path gets
        // exactly one model.
        if (!path.empty() && !pack.has(path)) {
            add_checked(pack, path, scene_unit_model(path));
        }
    }
    pack.add_texture(std::string(scene_texture_path),
                     draw_texture({.kind = TextureKind::Swatch, .tint = {120, 160, 90}}));
    return std::move(pack).finish();
}

AssetPack figure_pack() {
    auto pack = build_pack({.paths = {std::string(figure_model_path)}});
    if (!pack) {
        // Only the first of the reported errors goes into the message.
        panic(fmt::format("the figure fixture can't be made: {}", pack.error().front()));
    }
    return std::move(*pack);
}

}  // namespace vornhall::art
