/*
 * Builds simple models in code from boxes, cylinders and flat cards. build_prop makes a Prop,
 * build_shape fills it for the chosen kind, and finish turns the collected parts into a model
 * asset. While a shape is built, its pieces gather in one geoset builder per distinct look, and
 * the number passed last to a drawing call is the node the piece moves with. Sequences and tracks
 * share one timeline in milliseconds, so a shape that animates must use the same times in both.
 * Lengths are in units of 64 to the metre, with Z up.
 */
#include "client/art/props.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "client/art/builders.hpp"

namespace vornhall::art {

namespace {

using wc3::FilterMode;
using wc3::NodeKind;

// The kinds that all_props offers. MenuScene is not among them, though build_prop can make it.
constexpr std::array<PropKind, 20> kinds{
    PropKind::Block,  PropKind::Pillar, PropKind::Tower,   PropKind::Tree,  PropKind::Rock,
    PropKind::Banner, PropKind::Torch,  PropKind::Brazier, PropKind::Fence, PropKind::LampPost,
    PropKind::Crate,  PropKind::Statue, PropKind::Arch,    PropKind::Plant, PropKind::Gate,
    PropKind::Lever,  PropKind::Flame,  PropKind::Wall,    PropKind::Effect, PropKind::Bridge};

// Bits of a layer's shading, joined with |; both together give 0x11.
inline constexpr std::uint32_t unshaded = 0x1;
inline constexpr std::uint32_t two_sided = 0x10;

/// A prop under construction: textures and materials added by name, one geoset per material.
class Prop {
public:
    explicit Prop(std::string name) {
        model_.name = std::move(name);
        // Node 0 is always this root at the origin. The shapes rely on it: they bind still parts
        // to 0 and hang further nodes under 0.
        model_.nodes.push_back(bone("Bone_Root", std::nullopt, {0.0F, 0.0F, 0.0F}));
    }

    /// The geoset builder of a material showing the texture at `path` with `filter`.
    GeosetBuilder& look(const std::string& path, FilterMode filter = FilterMode::None,
                        std::uint32_t shading = 0) {
        return look_of(path_texture(path), filter, shading);
    }
    /// The geoset builder of a material showing the team colour.
    GeosetBuilder& team_color() { return look_of(replaceable_texture(1), FilterMode::None, 0); }

    // Returns the new node's index. Nodes are only appended, so an index stays valid while the
    // prop is built.
    std::uint16_t add_node(wc3::Node node) {
        model_.nodes.push_back(std::move(node));
        return static_cast<std::uint16_t>(model_.nodes.size() - 1);
    }
    // The reference lasts only until the next add_node, which may move the nodes; keep the index
    // instead. The index isn't checked.
    wc3::Node& node(std::uint16_t index) { return model_.nodes[index]; }
    // For emitters, which name a texture without a material. A look at the same path shares the
    // slot.
    std::uint16_t texture_slot(const std::string& path) { return slot_of(path_texture(path)); }
    void sequence(std::string name, std::uint32_t start, std::uint32_t end, bool looping) {
        wc3::Sequence sequence;
        sequence.name = std::move(name);
        sequence.start = start;
        sequence.end = end;
        sequence.looping = looping;
        model_.sequences.push_back(std::move(sequence));
    }
    wc3::ModelAsset& model() { return model_; }

    // The order matters: the sequences must be complete before the geosets are finished, since
    // each geoset is told their count, and the bounds need the finished geosets.
    wc3::ModelAsset finish() && {
        // A prop that named no sequence gets a looping second, so each finished model has at least
        // one.
        if (model_.sequences.empty()) {
            sequence("Stand", 0, 1000, true);
        }
        // Geosets come out in order of first use, the same order in which look_of added the
        // materials, so geoset 2 shows material 2.
        for (auto& [key, builder] : looks_) {
            model_.geosets.push_back(std::move(builder).finish(model_.sequences.size()));
        }
        model_.extent = model_bounds(model_.geosets);
        // Every sequence takes the whole model's bounds, measured from the geosets alone and not
        // from the tracks.
        for (wc3::Sequence& sequence : model_.sequences) {
            sequence.extent = model_.extent;
        }
        return std::move(model_);
    }

private:
    // Equal textures share a slot, so asking again for the same path adds nothing.
    std::uint16_t slot_of(const wc3::Texture& texture) {
        for (std::size_t i = 0; i < model_.textures.size(); ++i) {
            if (model_.textures[i] == texture) {
                return static_cast<std::uint16_t>(i);
            }
        }
        model_.textures.push_back(texture);
        return static_cast<std::uint16_t>(model_.textures.size() - 1);
    }
    GeosetBuilder& look_of(const wc3::Texture& texture, FilterMode filter, std::uint32_t shading) {
        const std::uint16_t slot = slot_of(texture);
        // Texture, filter and shading must all match to reuse a builder. The menu scene's pillars
        // and statue thus end up in one stone geoset, while a glowing box that is two-sided and
        // one that isn't would need two.
        for (auto& [key, builder] : looks_) {
            if (key.slot == slot && key.filter == filter && key.shading == shading) {
                return builder;
            }
        }
        const auto material = static_cast<std::uint16_t>(model_.materials.size());
        model_.materials.push_back(single_layer(slot, filter, shading));
        // Growing this vector may move the builders, so a reference returned earlier is then
        // invalid. Callers chain their add call directly and never keep one.
        looks_.emplace_back(Key{slot, filter, shading}, GeosetBuilder(material));
        return looks_.back().second;
    }

    struct Key {
        std::uint16_t slot;
        FilterMode filter;
        std::uint32_t shading;
    };
    wc3::ModelAsset model_;
    // A vector rather than a map, because the order of first use decides the material numbers. The
    // few looks of a prop are searched one by one.
    std::vector<std::pair<Key, GeosetBuilder>> looks_;
};

// These strings are built during static initialisation, so build_prop must not be called from
// another source file's static initialiser, where they may still be empty.
const std::string stone = "placeholder/textures/stone.png";
const std::string wood = "placeholder/textures/wood.png";
const std::string metal = "placeholder/textures/metal.png";
const std::string leaves = "placeholder/textures/leaves.png";
const std::string cloth = "placeholder/textures/cloth.png";
const std::string glow = "placeholder/textures/glow.png";
const std::string wall = "placeholder/textures/wall_stone.png";
const std::string grass = "placeholder/textures/grass.png";
const std::string paving = "placeholder/textures/cobble.png";
const std::string sky = "placeholder/environment/sky.dds";

constexpr std::array<float, 9> flame_colors{1.0F,  0.85F, 0.45F, 1.0F, 0.5F,
                                            0.12F, 0.6F,  0.15F, 0.05F};
constexpr std::array<float, 9> spark_colors{0.8F, 0.9F, 1.0F, 0.5F, 0.7F, 1.0F, 0.3F, 0.4F, 1.0F};

/// A burning point at `at`: an emitter node, its flames and a glowing card.
void add_flame(Prop& prop, wc3::Vec3 at, float size) {
    // The emitter finds its place through this node, whose pivot is the burning point. The card
    // below hangs on the root instead.
    const std::uint16_t node =
        prop.add_node(bone("Fire Emitter", 0, at, NodeKind::ParticleEmitter2));
    prop.model().particle_emitters.push_back(
        rising_particles(node, prop.texture_slot(glow), size, 30.0F, flame_colors));
    // Half the card's width; its height is twice this. At size 0.6 that is 6, so the card is 12 by
    // 12 units and stands on the burning point.
    const float r = 10.0F * size;
    prop.look(glow, FilterMode::Additive, unshaded | two_sided)
        .add_card({wc3::Vec3{at[0], at[1] - r, at[2]}, wc3::Vec3{at[0], at[1] + r, at[2]},
                   wc3::Vec3{at[0], at[1] + r, at[2] + 2.0F * r},
                   wc3::Vec3{at[0], at[1] - r, at[2] + 2.0F * r}},
                  0);
}

/// A turn about Z from `from` to `to` degrees between `start` and `end`, held at both ends.
wc3::Track<Quat> swing(std::uint32_t stand_end, std::uint32_t start, std::uint32_t end, float from,
                       float to, Vec3 axis) {
    // Turns about whichever axis is passed in: Z for the gate, Y for the lever. The repeated first
    // angle at stand_end and start keeps the part still through the gap between the sequences. The
    // gate's left leaf gets 0 degrees at 0, 1000 and 1100, then 100 at 2300. The times must be
    // given in rising order.
    TrackBuilder<Quat> rotation;
    rotation.add(0, axis_rotation(axis, from));
    rotation.add(stand_end, axis_rotation(axis, from));
    rotation.add(start, axis_rotation(axis, from));
    rotation.add(end, axis_rotation(axis, to));
    return rotation.finish();
}

/// The point at `radius` and `degrees` round the origin, `height` up.
wc3::Vec3 on_circle(float radius, float degrees, float height) {
    // 0 degrees points along X and 90 along Y, so radius 36 at 90 degrees gives about (0, 36).
    const float a = degrees * std::numbers::pi_v<float> / 180.0F;
    return {radius * std::cos(a), radius * std::sin(a), height};
}

/// Milliseconds the menu scene's camera takes to circle it once.
constexpr std::uint32_t menu_orbit_ms = 60000;

/// The courtyard behind the sign-in screen: grass under a sky, a paved square, a ring of pillars
/// with banners between them, braziers at the square's corners, a statue in the middle and
/// trees around, seen by a camera that circles outside the pillars, looking at the statue.
void build_menu_scene(Prop& prop) {
    // The one sequence lasts exactly one orbit, so the camera's path and the loop end together.
    prop.sequence("Stand", 0, menu_orbit_ms, true);
    // NOTE: the sky is a tall tube round the whole place, seen from inside and lit by nothing.
    prop.look(sky, FilterMode::None, unshaded | two_sided)
        .add_cylinder({0.0F, 0.0F, -200.0F}, 3200.0F, 3200.0F, 2600.0F, 16, 0);
    // The grass has its top at 0 and the paving at 6, which is why whatever stands on the square
    // starts at height 6 and the trees at 0.
    prop.look(grass).add_tiled_box({-2400.0F, -2400.0F, -16.0F}, {2400.0F, 2400.0F, 0.0F}, 0,
                                   256.0F);
    prop.look(paving).add_tiled_box({-720.0F, -720.0F, 0.0F}, {720.0F, 720.0F, 6.0F}, 0, 128.0F);
    for (int i = 0; i < 8; ++i) {
        // Pillars stand at 22.5, 67.5 degrees and so on, poles at 0, 45 and so on, which puts each
        // pole midway between two pillars. The measures match PropKind::Pillar, raised by 6.
        const wc3::Vec3 at = on_circle(560.0F, 45.0F * static_cast<float>(i) + 22.5F, 6.0F);
        prop.look(stone).add_box({at[0] - 34.0F, at[1] - 34.0F, at[2]},
                                 {at[0] + 34.0F, at[1] + 34.0F, at[2] + 20.0F}, 0);
        prop.look(stone).add_cylinder({at[0], at[1], at[2] + 20.0F}, 24.0F, 22.0F, 236.0F, 10, 0);
        prop.look(stone).add_box({at[0] - 30.0F, at[1] - 30.0F, at[2] + 256.0F},
                                 {at[0] + 30.0F, at[1] + 30.0F, at[2] + 272.0F}, 0);
        // A banner hangs from a pole between this pillar and the next.
        const wc3::Vec3 pole = on_circle(560.0F, 45.0F * static_cast<float>(i), 6.0F);
        // An offset along the circle, not a position: a quarter turn on from the pole's angle. For
        // the first pole at (560, 0) it is (0, 36), so the cloth runs from y 0 to 36.
        const wc3::Vec3 side = on_circle(36.0F, 45.0F * static_cast<float>(i) + 90.0F, 0.0F);
        prop.look(wood).add_cylinder(pole, 4.0F, 3.0F, 230.0F, 6, 0);
        prop.team_color().add_card({wc3::Vec3{pole[0], pole[1], 100.0F},
                                    wc3::Vec3{pole[0] + side[0], pole[1] + side[1], 100.0F},
                                    wc3::Vec3{pole[0] + side[0], pole[1] + side[1], 220.0F},
                                    wc3::Vec3{pole[0], pole[1], 220.0F}},
                                   0);
    }
    for (int corner = 0; corner < 4; ++corner) {
        // Radius 860 at 45 degrees is about 608 along both axes, inside the paving's edge at 720.
        const wc3::Vec3 at = on_circle(860.0F, 90.0F * static_cast<float>(corner) + 45.0F, 6.0F);
        prop.look(metal).add_cylinder(at, 10.0F, 8.0F, 60.0F, 6, 0);
        prop.look(metal).add_cylinder({at[0], at[1], at[2] + 56.0F}, 22.0F, 36.0F, 20.0F, 10, 0);
        // Height 80, just under the bowl's rim at 82, so the fire seems to sit in the bowl.
        add_flame(prop, {at[0], at[1], at[2] + 74.0F}, 1.0F);
    }
    prop.look(stone).add_box({-90.0F, -90.0F, 6.0F}, {90.0F, 90.0F, 60.0F}, 0);
    prop.look(stone).add_box({-24.0F, -32.0F, 60.0F}, {24.0F, 32.0F, 200.0F}, 0);
    prop.look(stone).add_box({-18.0F, -18.0F, 200.0F}, {18.0F, 18.0F, 244.0F}, 0);
    prop.look(stone).add_box({-8.0F, -58.0F, 160.0F}, {8.0F, 58.0F, 178.0F}, 0);
    for (int i = 0; i < 14; ++i) {
        const float turn = 360.0F / 14.0F * static_cast<float>(i) + 9.0F;
        // Trees alternate between two distances. Their number is even, so the pattern also holds
        // where the ring closes. Even the nearer crowns, 100 wide from the trunk, stay beyond 1400
        // and clear of the camera's circle at 1180.
        const wc3::Vec3 at = on_circle(i % 2 == 0 ? 1500.0F : 1750.0F, turn, 0.0F);
        prop.look(wood).add_cylinder(at, 16.0F, 12.0F, 160.0F, 8, 0);
        // The lower crown starts at 100, below the trunk's top at 160, and the upper one at 190,
        // inside the lower, so no gap shows.
        prop.look(leaves).add_cylinder({at[0], at[1], 100.0F}, 100.0F, 0.0F, 170.0F, 9, 0);
        prop.look(leaves).add_cylinder({at[0], at[1], 190.0F}, 72.0F, 0.0F, 150.0F, 9, 0);
    }
    wc3::Camera camera;
    camera.name = "Menu Camera";
    TrackBuilder<Vec3> path;
    constexpr int steps = 48;
    for (int step = 0; step <= steps; ++step) {
        const float share = static_cast<float>(step) / static_cast<float>(steps);
        // NOTE: the last key repeats the first exactly, so the loop closes without a jump.
        const float turn = 360.0F * static_cast<float>(step % steps) / static_cast<float>(steps);
        // There are 49 keys, 7.5 degrees apart. At step 48 the time is 60000 while the turn is 0
        // again, the same point as step 0.
        path.add(static_cast<std::uint32_t>(share * static_cast<float>(menu_orbit_ms)),
                 on_circle(1180.0F, 200.0F + turn, 300.0F));
    }
    camera.position_track = path.finish();
    camera.target = {0.0F, 0.0F, 150.0F};
    camera.roll = fixed(0.0F);
    camera.field_of_view = 0.9F;
    camera.near_clip = 8.0F;
    // Must reach the sky across the courtyard: 1180 + 3200 sideways and 2100 up is about 4860
    // units. A shorter distance would cut holes into it.
    camera.far_clip = 6000.0F;
    prop.model().cameras.push_back(std::move(camera));
}

/// Three legs under a bowl with a flame.
void build_brazier(Prop& prop) {
    for (const float angle : {0.0F, 120.0F, 240.0F}) {
        const Quat turn = axis_rotation({0.0F, 0.0F, 1.0F}, angle);
        // These two lines turn the point (24, 0) by the quaternion, stored as x, y, z, w. At 120
        // degrees they give about (-12, 20.8).
        const float x = 24.0F * (1.0F - 2.0F * (turn[1] * turn[1] + turn[2] * turn[2]));
        const float y = 24.0F * 2.0F * (turn[0] * turn[1] + turn[2] * turn[3]);
        prop.look(metal).add_box({x - 3.0F, y - 3.0F, 0.0F}, {x + 3.0F, y + 3.0F, 40.0F}, 0);
    }
    // The bowl begins 4 units below the tops of the legs, so they reach into it. The flame at 54
    // starts just under the rim at 56.
    prop.look(metal).add_cylinder({0.0F, 0.0F, 36.0F}, 22.0F, 36.0F, 20.0F, 10, 0);
    add_flame(prop, {0.0F, 0.0F, 54.0F}, 1.0F);
}

/// Two posts and two rails.
void build_fence(Prop& prop) {
    for (const float y : {-64.0F, 64.0F}) {
        prop.look(wood).add_box({-5.0F, y - 5.0F, 0.0F}, {5.0F, y + 5.0F, 80.0F}, 0);
    }
    // The rails end at the posts' centres, 128 units or two metres apart.
    for (const float z : {30.0F, 62.0F}) {
        prop.look(wood).add_box({-3.0F, -64.0F, z}, {3.0F, 64.0F, z + 8.0F}, 0);
    }
}

/// A 9.5 m section of a log bridge standing on its deck's top: the 5 m wide, 0.5 m thick deck
/// under the origin, and on both edges, 2.3 m out from the middle, a post every 2.375 m and two
/// rails.
void build_bridge(Prop& prop) {
    prop.look(wood).add_box({-304.0F, -160.0F, -32.0F}, {304.0F, 160.0F, 0.0F}, 0);
    for (const float y : {-147.0F, 147.0F}) {
        for (int post = 0; post <= 4; ++post) {
            // Posts fall at -304, -152, 0, 152 and 304. The outer ones are centred on the deck's
            // ends, so sections set 608 units apart have their end posts in the same place.
            const float x = -304.0F + 152.0F * static_cast<float>(post);
            prop.look(wood).add_box({x - 5.0F, y - 5.0F, 0.0F}, {x + 5.0F, y + 5.0F, 72.0F}, 0);
        }
        for (const float z : {34.0F, 66.0F}) {
            prop.look(wood).add_box({-308.0F, y - 3.0F, z}, {308.0F, y + 3.0F, z + 6.0F}, 0);
        }
    }
}

/// Two crossed leaf cards.
void build_plant(Prop& prop) {
    for (const float turn : {0.0F, 1.0F}) {
        // The first pass gives a card from y -36 to 36 at x 0, the second one from x -36 to 36 at
        // y 0.
        const float a = 36.0F * (1.0F - turn);
        const float b = 36.0F * turn;
        prop.look(leaves, FilterMode::Transparent, two_sided)
            .add_quad({wc3::Vec3{-b, -a, 0.0F}, wc3::Vec3{b, a, 0.0F}, wc3::Vec3{b, a, 60.0F},
                       wc3::Vec3{-b, -a, 60.0F}},
                      0);
    }
}

/// Two leaves hinged at the posts; "Stand" holds them shut, "Death" swings them open.
void build_gate(Prop& prop) {
    prop.sequence("Stand", 0, 1000, true);
    // Starts 100 ms after Stand ends. The times passed to swing below repeat these, so change them
    // together.
    prop.sequence("Death", 1100, 2300, false);
    for (const float side : {1.0F, -1.0F}) {
        prop.look(stone).add_box({-20.0F, side * 96.0F - 16.0F, 0.0F},
                                 {20.0F, side * 96.0F + 16.0F, 200.0F}, 0);
        // The hinge sits at 80, the inner face of a post centred on 96 and 32 wide.
        const std::uint16_t leaf = prop.add_node(bone(
            side > 0.0F ? "Bone_Leaf_Left" : "Bone_Leaf_Right", 0, {0.0F, side * 80.0F, 0.0F}));
        // The opposite signs mirror the leaves, so both open towards positive X.
        prop.node(leaf).rotation = swing(1000, 1100, 2300, 0.0F, side * 100.0F, {0.0F, 0.0F, 1.0F});
        // Vertices are given in model space, not relative to the hinge. The left leaf covers y 0
        // to 80 and the right -80 to 0, so they meet in the middle when shut.
        const float inner = side > 0.0F ? 0.0F : -80.0F;
        prop.look(wood).add_box({-6.0F, inner, 0.0F}, {6.0F, inner + 80.0F, 180.0F}, leaf);
    }
}

/// A handle on a stone base that swings over in "Death".
void build_lever(Prop& prop) {
    prop.sequence("Stand", 0, 1000, true);
    prop.sequence("Death", 1100, 1600, false);
    prop.look(stone).add_box({-20.0F, -14.0F, 0.0F}, {20.0F, 14.0F, 20.0F}, 0);
    const std::uint16_t handle = prop.add_node(bone("Bone_Handle", 0, {0.0F, 0.0F, 20.0F}));
    // The handle's box is modelled upright, and the track tilts it 35 degrees even at rest. Death
    // carries it 70 degrees over to the other side about the top of the base.
    prop.node(handle).rotation = swing(1000, 1100, 1600, 35.0F, -35.0F, {0.0F, 1.0F, 0.0F});
    prop.look(metal).add_box({-3.0F, -3.0F, 20.0F}, {3.0F, 3.0F, 70.0F}, handle);
    // Bound to the handle's node so that the grip travels with the bar.
    prop.look(cloth).add_box({-6.0F, -6.0F, 66.0F}, {6.0F, 6.0F, 78.0F}, handle);
}

/// A stretch of wall whose pattern repeats at a fixed size.
void build_wall(Prop& prop) {
    const float length = 256.0F;
    const float height = 192.0F;
    // NOTE: texture coordinates run past 1 so the pattern repeats at a fixed size; the
    // model code scales them with the placement when the wall is placed larger.
    prop.look(wall).add_tiled_box({-16.0F, -length * 0.5F, 0.0F}, {16.0F, length * 0.5F, height}, 0,
                                  wall_metres_per_repeat * 64.0F);
}

/// A glowing cylinder that grows in, pulses and shrinks away, throwing sparks.
void build_effect(Prop& prop) {
    prop.sequence("Birth", 0, 400, false);
    prop.sequence("Stand", 500, 1500, true);
    prop.sequence("Death", 1600, 2100, false);
    // Equal keys at 400 and 500, and at 1500 and 1600, hold the size across the gaps between
    // sequences. Stand begins and ends at 1, so its loop doesn't jump.
    TrackBuilder<Vec3> scaling;
    scaling.add(0, {0.1F, 0.1F, 0.1F});
    scaling.add(400, {1.0F, 1.0F, 1.0F});
    scaling.add(500, {1.0F, 1.0F, 1.0F});
    scaling.add(1000, {1.15F, 1.15F, 1.15F});
    scaling.add(1500, {1.0F, 1.0F, 1.0F});
    scaling.add(1600, {1.0F, 1.0F, 1.0F});
    scaling.add(2100, {0.05F, 0.05F, 0.05F});
    // Set on the root, whose pivot is on the ground, so the cylinder grows from there and the
    // spark node below inherits the scale.
    prop.node(0).scaling = scaling.finish();
    prop.look(glow, FilterMode::Additive, unshaded | two_sided)
        .add_cylinder({0.0F, 0.0F, 10.0F}, 18.0F, 18.0F, 36.0F, 8, 0);
    // Height 28 is the middle of the cylinder, which runs from 10 to 46.
    const std::uint16_t node =
        prop.add_node(bone("Sparks", 0, {0.0F, 0.0F, 28.0F}, NodeKind::ParticleEmitter2));
    prop.model().particle_emitters.push_back(
        rising_particles(node, prop.texture_slot(glow), 0.7F, 20.0F, spark_colors));
}

void build_shape(Prop& prop, PropKind kind) {
    // There is no default, so a kind without a case would yield a model with a root bone and no
    // geosets.
    switch (kind) {
        case PropKind::Block:
            prop.look(stone).add_box({-64.0F, -64.0F, 0.0F}, {64.0F, 64.0F, 128.0F}, 0);
            break;
        case PropKind::Pillar:
            prop.look(stone).add_box({-34.0F, -34.0F, 0.0F}, {34.0F, 34.0F, 20.0F}, 0);
            prop.look(stone).add_cylinder({0.0F, 0.0F, 20.0F}, 24.0F, 22.0F, 236.0F, 10, 0);
            prop.look(stone).add_box({-30.0F, -30.0F, 256.0F}, {30.0F, 30.0F, 272.0F}, 0);
            break;
        case PropKind::Tower:
            prop.look(stone).add_cylinder({0.0F, 0.0F, 0.0F}, 96.0F, 88.0F, 480.0F, 12, 0);
            // The roof's foot is wider than the tower's top, 110 against 88, and overhangs it. A
            // top radius of 0 makes a cone.
            prop.look(wood).add_cylinder({0.0F, 0.0F, 480.0F}, 110.0F, 0.0F, 160.0F, 12, 0);
            break;
        case PropKind::Tree:
            prop.look(wood).add_cylinder({0.0F, 0.0F, 0.0F}, 14.0F, 10.0F, 150.0F, 8, 0);
            prop.look(leaves).add_cylinder({0.0F, 0.0F, 90.0F}, 90.0F, 0.0F, 150.0F, 9, 0);
            prop.look(leaves).add_cylinder({0.0F, 0.0F, 170.0F}, 65.0F, 0.0F, 130.0F, 9, 0);
            break;
        case PropKind::Rock:
            prop.look(stone).add_cylinder({0.0F, 0.0F, 0.0F}, 50.0F, 28.0F, 44.0F, 7, 0);
            prop.look(stone).add_cylinder({20.0F, 12.0F, 0.0F}, 26.0F, 12.0F, 30.0F, 5, 0);
            break;
        case PropKind::Banner:
            prop.look(wood).add_cylinder({0.0F, 0.0F, 0.0F}, 3.5F, 3.0F, 230.0F, 6, 0);
            // The cloth starts 4 units from the pole's axis, just outside its radius of 3.5.
            prop.team_color().add_card(
                {wc3::Vec3{0.0F, 4.0F, 110.0F}, wc3::Vec3{0.0F, 70.0F, 110.0F},
                 wc3::Vec3{0.0F, 70.0F, 215.0F}, wc3::Vec3{0.0F, 4.0F, 215.0F}},
                0);
            break;
        case PropKind::Torch:
            prop.look(wood).add_cylinder({0.0F, 0.0F, 0.0F}, 4.0F, 5.0F, 120.0F, 6, 0);
            prop.look(metal).add_cylinder({0.0F, 0.0F, 112.0F}, 7.0F, 9.0F, 14.0F, 6, 0);
            // The flame starts at the cup's upper edge: 112 + 14 = 126.
            add_flame(prop, {0.0F, 0.0F, 126.0F}, 0.6F);
            break;
        case PropKind::Brazier:
            build_brazier(prop);
            break;
        case PropKind::Fence:
            build_fence(prop);
            break;
        case PropKind::Bridge:
            build_bridge(prop);
            break;
        case PropKind::LampPost:
            prop.look(metal).add_cylinder({0.0F, 0.0F, 0.0F}, 5.0F, 4.0F, 200.0F, 6, 0);
            prop.look(metal).add_box({-10.0F, -10.0F, 200.0F}, {10.0F, 10.0F, 204.0F}, 0);
            // A closed box is only seen from outside, so it goes without two_sided.
            prop.look(glow, FilterMode::Additive, unshaded)
                .add_box({-8.0F, -8.0F, 204.0F}, {8.0F, 8.0F, 222.0F}, 0);
            prop.look(metal).add_cylinder({0.0F, 0.0F, 222.0F}, 12.0F, 0.0F, 10.0F, 6, 0);
            break;
        case PropKind::Crate:
            prop.look(wood).add_box({-28.0F, -28.0F, 0.0F}, {28.0F, 28.0F, 56.0F}, 0);
            break;
        case PropKind::Statue:
            prop.look(stone).add_box({-40.0F, -40.0F, 0.0F}, {40.0F, 40.0F, 40.0F}, 0);
            prop.look(stone).add_box({-16.0F, -22.0F, 40.0F}, {16.0F, 22.0F, 140.0F}, 0);
            prop.look(stone).add_box({-12.0F, -12.0F, 140.0F}, {12.0F, 12.0F, 170.0F}, 0);
            prop.look(stone).add_box({-6.0F, -40.0F, 110.0F}, {6.0F, 40.0F, 124.0F}, 0);
            break;
        case PropKind::Arch:
            // Posts 48 wide centred on 96 leave an opening 144 units across. The lintel reaches 4
            // units past them.
            for (const float y : {-96.0F, 96.0F}) {
                prop.look(stone).add_box({-24.0F, y - 24.0F, 0.0F}, {24.0F, y + 24.0F, 224.0F}, 0);
            }
            prop.look(stone).add_box({-28.0F, -124.0F, 224.0F}, {28.0F, 124.0F, 264.0F}, 0);
            break;
        case PropKind::Plant:
            build_plant(prop);
            break;
        case PropKind::Gate:
            build_gate(prop);
            break;
        case PropKind::Lever:
            build_lever(prop);
            break;
        case PropKind::Flame:
            add_flame(prop, {0.0F, 0.0F, 0.0F}, 1.0F);
            break;
        case PropKind::Wall:
            build_wall(prop);
            break;
        case PropKind::MenuScene:
            build_menu_scene(prop);
            break;
        case PropKind::Effect:
            build_effect(prop);
            break;
    }
}

}  // namespace

std::span<const PropKind> all_props() { return kinds; }

// The kind's numeric value is the index and isn't checked, so the words must follow the
// enumerators' order, and a new kind needs its word at the matching place. The views point at
// literals and outlive the call.
std::string_view prop_word(PropKind kind) {
    constexpr std::array<std::string_view, 21> words{
        "block", "pillar", "tower", "tree",  "rock",  "banner", "torch",  "brazier",
        "fence", "lamp",   "crate", "statue", "arch", "plant",  "gate",   "lever",
        "flame", "wall",   "effect", "bridge", "menuscene"};
    return words[static_cast<std::size_t>(kind)];
}

wc3::ModelAsset build_prop(std::string name, PropKind kind) {
    Prop prop(std::move(name));
    build_shape(prop, kind);
    // finish can only be called on an rvalue, since it moves the model out; the prop is spent
    // afterwards.
    return std::move(prop).finish();
}

}  // namespace vornhall::art
