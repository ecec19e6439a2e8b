/*
 * Builds a box-shaped humanoid model, with skeleton, animations, effects and optional weapons,
 * from a set of proportions, and holds the tables of ready-made variants. build_figure first turns
 * the proportions into measurements, then lays out nodes, then places the sequences on one
 * timeline while collecting their poses into tracks. Textures, materials and geosets follow, and
 * refer to one another and to the nodes by index. The Bone, Slot and Look enums supply the fixed
 * indices, so an enum and the list it numbers must change together. Emitters come after the
 * sequences because their visibility is keyed to sequence start times.
 */
#include "client/art/figure.hpp"

#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "client/art/builders.hpp"

namespace vornhall::art {

namespace {

using wc3::FilterMode;
using wc3::NodeKind;

/// Node indices of the skeleton, in file order (parents first).
enum Bone : std::uint16_t {
    // These values index both model.nodes and Channels::rotation. A new bone needs its entry at
    // the same position in the node list in build_figure, or tracks and boxes would attach to the
    // wrong node.
    root,
    pelvis,
    chest,
    head,
    arm_left,
    hand_left,
    arm_right,
    hand_right,
    leg_left,
    foot_left,
    leg_right,
    foot_right,
    // Comes to 12, which is also the index of the first node that build_figure appends after the
    // skeleton.
    bone_count
};

/// Texture slots, in file order.
enum Slot : std::uint16_t { skin_slot, team_color_slot, team_glow_slot, glow_slot, footprint_slot };

/// Materials, in file order.
enum Look : std::uint16_t { body_look, team_color_look, team_glow_look, eyes_look, ribbon_look };

// One bit per flag, so that a material can combine them with |, as the team glow and ribbon
// materials do.
inline constexpr std::uint32_t unshaded = 0x1;
inline constexpr std::uint32_t two_sided = 0x10;

/// One moment of the figure's animation: every animated channel, in degrees and model units.
struct Pose {
    float lift = 0.0F;    ///< root height
    float pitch = 0.0F;   ///< whole body about Y at the feet
    float scale = 1.0F;   ///< whole body
    float lean = 0.0F;    ///< chest about Y
    float twist = 0.0F;   ///< chest about Z
    float look = 0.0F;    ///< head about Z
    float nod = 0.0F;     ///< head about Y
    float arm_l = 0.0F;   ///< left arm about Y; negative raises it forward
    float arm_r = 0.0F;   ///< right arm about Y
    float spread = 0.0F;  ///< both arms outward about X
    float leg_l = 0.0F;   ///< left leg about Y; positive moves the foot back
    float leg_r = 0.0F;   ///< right leg about Y
    float step_l = 0.0F;  ///< left foot lift
    float step_r = 0.0F;  ///< right foot lift
};

// Keys are listed in rising order, from offset 0 to an offset equal to length. A looping sequence
// ends on the pose it began with, so that it restarts without a jump.
struct SequenceKeys {
    std::string_view name;
    std::uint32_t length = 0;  ///< ms
    bool looping = true;
    // Gives the sequence a move speed and footprint events in build_figure.
    bool walks = false;
    std::vector<std::pair<std::uint32_t, Pose>> keys;  ///< offsets from the sequence's start
};

/// Leg swing of the walk, degrees either way.
inline constexpr float walk_swing = 25.0F;
/// Gap between sequences on the model timeline, ms.
inline constexpr std::uint32_t sequence_gap = 100;

std::vector<SequenceKeys> sequence_keys() {
    const Pose rest;
    // Builds a pose by changing a copy of the rest pose, so channels that are not mentioned keep
    // their resting values.
    auto with = [&](auto change) {
        Pose pose = rest;
        change(pose);
        return pose;
    };
    // Makes a one-second cycle with the two contact poses at 0 and 500 ms and the passing poses
    // between them. The lean and spread go into all four poses, so they stay constant throughout
    // the walk.
    const auto walk = [&](float lean, float spread) {
        std::vector<std::pair<std::uint32_t, Pose>> keys;
        const Pose back = with([&](Pose& p) {
            // The left leg is behind and the right leg ahead, while the arms swing the opposite
            // way: the left arm goes forward with the right leg. The root drops by 2 here, where
            // the legs are apart, and rises by 1 as they pass.
            p.leg_l = walk_swing, p.leg_r = -walk_swing, p.arm_l = -20.0F, p.arm_r = 20.0F;
            p.lift = -2.0F, p.lean = lean, p.spread = spread;
        });
        // The left foot is lifted at 250 ms, on its way from behind to in front; pass_r does the
        // same for the right foot at 750 ms.
        const Pose pass_l = with(
            [&](Pose& p) { p.step_l = 8.0F, p.lift = 1.0F, p.lean = lean, p.spread = spread; });
        const Pose front = with([&](Pose& p) {
            p.leg_l = -walk_swing, p.leg_r = walk_swing, p.arm_l = 20.0F, p.arm_r = -20.0F;
            p.lift = -2.0F, p.lean = lean, p.spread = spread;
        });
        const Pose pass_r = with(
            [&](Pose& p) { p.step_r = 8.0F, p.lift = 1.0F, p.lean = lean, p.spread = spread; });
        keys = {{0, back}, {250, pass_l}, {500, front}, {750, pass_r}, {1000, back}};
        return keys;
    };
    // Negative pitch tips the body backward, so -90 lays the figure on its back. The lift of 8
    // raises it, as the turn is about a point at ground level.
    const Pose fallen = with([](Pose& p) { p.pitch = -90.0F, p.lift = 8.0F, p.spread = 40.0F; });
    const Pose cheer = with([](Pose& p) { p.spread = 150.0F; });
    const Pose cheer_up = with([](Pose& p) { p.spread = 150.0F, p.lift = 12.0F; });
    const Pose cast = with([](Pose& p) { p.arm_l = -80.0F, p.arm_r = -80.0F, p.nod = -10.0F; });
    const Pose ready = with([](Pose& p) {
        p.arm_l = -40.0F, p.arm_r = -40.0F, p.lean = 8.0F, p.leg_l = -10.0F, p.leg_r = 10.0F;
    });
    // Starts from the whole ready pose and changes the lift alone, so an edit to ready carries
    // over to the lower half of the bob.
    const Pose crouch = with([&](Pose& p) { p = ready, p.lift = -2.0F; });
    const Pose hunched = with([](Pose& p) { p.lean = 25.0F, p.spread = 20.0F; });
    const Pose channel =
        with([](Pose& p) { p.arm_l = -30.0F, p.arm_r = -30.0F, p.spread = 70.0F; });
    // The list order is the order on the timeline. A pose given twice in a row is held: "Death"
    // reaches fallen at 600 ms and stays there until 1500. shown_in looks for "Attack", "Spell"
    // and "Stand Channel" by exact name, so renaming one here without changing the emitters would
    // leave its effect hidden.
    return {
        {"Stand",
         2000,
         true,
         false,
         {{0, rest}, {1000, with([](Pose& p) { p.lift = -1.0F, p.lean = 3.0F; })}, {2000, rest}}},
        {"Stand 2",
         2000,
         true,
         false,
         {{0, rest},
          {600, with([](Pose& p) { p.look = 35.0F; })},
          {1400, with([](Pose& p) { p.look = -35.0F; })},
          {2000, rest}}},
        {"Stand Ready", 1000, true, false, {{0, ready}, {500, crouch}, {1000, ready}}},
        {"Stand Alternate",
         2000,
         true,
         false,
         {{0, hunched},
          {1000, with([&](Pose& p) { p = hunched, p.lean = 29.0F; })},
          {2000, hunched}}},
        {"Stand Channel",
         1000,
         true,
         false,
         {{0, channel},
          {500, with([&](Pose& p) { p = channel, p.spread = 80.0F; })},
          {1000, channel}}},
        {"Stand Victory",
         2000,
         true,
         false,
         {{0, cheer}, {500, cheer_up}, {1000, cheer}, {1500, cheer_up}, {2000, cheer}}},
        {"Walk", 1000, true, true, walk(0.0F, 0.0F)},
        {"Walk Alternate", 1000, true, true, walk(20.0F, 15.0F)},
        {"Attack",
         800,
         false,
         false,
         {{0, rest},
          {250, with([](Pose& p) { p.arm_r = -150.0F, p.twist = 15.0F, p.lean = -5.0F; })},
          {450, with([](Pose& p) { p.arm_r = -40.0F, p.twist = -20.0F, p.lean = 10.0F; })},
          {800, rest}}},
        {"Spell", 1000, false, false, {{0, rest}, {300, cast}, {700, cast}, {1000, rest}}},
        {"Death", 1500, false, false, {{0, rest}, {600, fallen}, {1500, fallen}}},
        {"Birth",
         1000,
         false,
         false,
         {{0, with([](Pose& p) { p.scale = 0.05F, p.lift = -20.0F; })}, {1000, rest}}},
    };
}

// Collects the keys of all sequences, one builder per animated channel. The rotation array has a
// place for every bone, but add_pose gives no keys to the pelvis or the hands; theirs stay empty
// and they follow their parents.
struct Channels {
    std::array<TrackBuilder<Quat>, bone_count> rotation;
    TrackBuilder<Vec3> root_translation;
    TrackBuilder<Vec3> root_scaling;
    TrackBuilder<Vec3> foot_left_translation;
    TrackBuilder<Vec3> foot_right_translation;
};

// Writes a key to each of its tracks on every call, even for channels at rest. A pose therefore
// returns a channel to its resting value instead of letting an earlier movement run on.
void add_pose(Channels& c, std::uint32_t time, const Pose& p, float hunch) {
    c.root_translation.add(time, {0.0F, 0.0F, p.lift});
    c.root_scaling.add(time, {p.scale, p.scale, p.scale});
    c.rotation[root].add(time, euler(0.0F, p.pitch, 0.0F));
    // The hunch is added to the lean of every pose, so a stooped figure stays stooped in all
    // sequences: a hunch of 8 with a lean of 3 turns the chest by 11 degrees.
    c.rotation[chest].add(time, euler(0.0F, p.lean + hunch, p.twist));
    c.rotation[head].add(time, euler(0.0F, p.nod, p.look));
    // Left is +Y and right is -Y, so the same spread needs opposite signs to move both arms
    // outward.
    c.rotation[arm_left].add(time, euler(p.spread, p.arm_l, 0.0F));
    c.rotation[arm_right].add(time, euler(-p.spread, p.arm_r, 0.0F));
    c.rotation[leg_left].add(time, euler(0.0F, p.leg_l, 0.0F));
    c.rotation[leg_right].add(time, euler(0.0F, p.leg_r, 0.0F));
    // NOTE: the feet turn back against their legs so that they stay flat on the ground.
    c.rotation[foot_left].add(time, euler(0.0F, -p.leg_l, 0.0F));
    c.rotation[foot_right].add(time, euler(0.0F, -p.leg_r, 0.0F));
    // The foot's own translation lifts it during a step, on top of the motion it inherits from the
    // leg.
    c.foot_left_translation.add(time, {0.0F, 0.0F, p.step_l});
    c.foot_right_translation.add(time, {0.0F, 0.0F, p.step_r});
}

/// Sizes of the body in model units.
struct Body {
    // The _z values are heights above the ground; the _half values are distances from the middle
    // line to a hip or shoulder joint.
    float foot_z, hip_z, chest_z, shoulder_z, head_z, head_size, hand_z, top_z;
    float hip_half, shoulder_half, limb, toe;
};

// With height, girth and all proportions at 1, the foot joint is at 6, the hip at 55, the chest at
// 75, the shoulder at 97 and the head from 101 to 119. Heights build on the ones before them, so
// the order of these lines matters.
Body measure(const FigureShape& shape) {
    const float s = shape.height;
    const float g = shape.girth;
    Body b{};
    b.foot_z = 6.0F * s;
    // The leg proportion stretches the part above the foot and shifts everything higher up: at 0.5
    // the hip falls from 55 to 30.5 and the shoulder from 97 to 72.5.
    b.hip_z = b.foot_z + 49.0F * s * shape.legs;
    b.chest_z = b.hip_z + 20.0F * s;
    b.shoulder_z = b.chest_z + 22.0F * s;
    b.head_z = b.shoulder_z + 4.0F * s;
    b.head_size = 18.0F * s * shape.head;
    // Measured down from the shoulder, so longer arms put the hands lower: 65 at a proportion of
    // 1, 58.6 at 1.2.
    b.hand_z = b.shoulder_z - 32.0F * s * shape.arms;
    b.top_z = b.head_z + b.head_size;
    // Girth acts on the sideways measures and the limb thickness, not on heights, so a stout
    // figure is no taller.
    b.hip_half = 9.0F * s * g;
    b.shoulder_half = 18.0F * s * g;
    b.limb = 4.5F * s * g;
    b.toe = 8.0F * s;
    return b;
}

// Regions of the skin texture (see the figure skin in textures.cpp).
inline constexpr UvRect cloth_uv{0.0F, 0.0F, 0.5F, 0.5F};
inline constexpr UvRect skin_uv{0.5F, 0.0F, 1.0F, 0.5F};
inline constexpr UvRect boots_uv{0.0F, 0.5F, 0.5F, 1.0F};
inline constexpr UvRect face_uv{0.5F, 0.5F, 1.0F, 1.0F};

// All boxes use one material and differ by the part of the skin texture they show. Each box is
// bound to a single bone and moves with it as a rigid block.
wc3::Geoset body_geoset(const Body& b, float girth, std::size_t sequences) {
    GeosetBuilder body(body_look);
    const float l = b.limb;
    // Half the chest's depth. team_color_geoset computes the same value to lay its tabard on the
    // chest surface, so the two must change together.
    const float sx = 8.0F * girth;
    body.add_box({-7.0F * girth, -(b.hip_half + l), b.hip_z - 6.0F},
                 {7.0F * girth, b.hip_half + l, b.hip_z + 6.0F}, pelvis, cloth_uv);
    // Starts 4 above the hip while the pelvis box ends 6 above it; the overlap of 2 covers the
    // seam when the chest leans or twists.
    body.add_box({-sx, -(b.shoulder_half - l), b.hip_z + 4.0F},
                 {sx, b.shoulder_half - l, b.shoulder_z + 2.0F}, chest, cloth_uv);
    const float hx = b.head_size * 0.5F;
    body.add_box({-hx, -hx * 0.9F, b.head_z}, {hx, hx * 0.9F, b.top_z}, head, face_uv);
    // Side 1 is the left half at +Y and side -1 the right half, and the bones are chosen by the
    // same sign.
    for (const float side : {1.0F, -1.0F}) {
        const std::uint16_t leg = side > 0.0F ? leg_left : leg_right;
        const std::uint16_t foot = side > 0.0F ? foot_left : foot_right;
        const std::uint16_t arm = side > 0.0F ? arm_left : arm_right;
        const std::uint16_t hand = side > 0.0F ? hand_left : hand_right;
        const float hy = side * b.hip_half;
        const float sy = side * b.shoulder_half;
        body.add_box({-l, hy - l, b.foot_z + 3.0F}, {l, hy + l, b.hip_z}, leg, boots_uv);
        // The sole lies at height 0, and the toe lengthens the box towards +X, the direction the
        // figure faces.
        body.add_box({-l, hy - l, 0.0F}, {l + b.toe, hy + l, b.foot_z + 3.0F}, foot, boots_uv);
        body.add_box({-l * 0.9F, sy - l * 0.9F, b.hand_z + 5.0F},
                     {l * 0.9F, sy + l * 0.9F, b.shoulder_z + 2.0F}, arm, cloth_uv);
        body.add_box({-l, sy - l, b.hand_z - 4.0F}, {l, sy + l, b.hand_z + 5.0F}, hand, skin_uv);
    }
    return std::move(body).finish(sequences);
}

wc3::Geoset team_color_geoset(const Body& b, float girth, std::size_t sequences) {
    GeosetBuilder tabard(team_color_look);
    const float sx = 8.0F * girth;
    // Half the chest's width, as in body_geoset. The panels use 0.7 of it, which leaves the body
    // texture visible at both sides.
    const float half = b.shoulder_half - b.limb;
    // A tabard over the chest's front and back, and a pad on each shoulder.
    tabard.add_box({sx, -half * 0.7F, b.hip_z}, {sx + 1.5F, half * 0.7F, b.shoulder_z}, chest);
    tabard.add_box({-sx - 1.5F, -half * 0.7F, b.hip_z}, {-sx, half * 0.7F, b.shoulder_z}, chest);
    // The pads are bound to the arms, not the chest, so they rise with a raised arm. At 1.4 times
    // the limb size they enclose the top of the arm box, which is 0.9 times.
    for (const float side : {1.0F, -1.0F}) {
        const float y = side * b.shoulder_half;
        tabard.add_box({-b.limb * 1.4F, y - b.limb * 1.4F, b.shoulder_z - 2.0F},
                       {b.limb * 1.4F, y + b.limb * 1.4F, b.shoulder_z + 5.0F},
                       side > 0.0F ? arm_left : arm_right);
    }
    return std::move(tabard).finish(sequences);
}

// A flat square lying around the figure: a shoulder half-width of 18 gives sides of 72. Its height
// is a constant and does not grow with the figure. Being bound to the root, it lifts, scales and
// tips with the whole body.
wc3::Geoset team_glow_geoset(const Body& b, std::size_t sequences) {
    GeosetBuilder glow(team_glow_look);
    const float r = b.shoulder_half * 2.0F;
    const float z = figure_glow_height;
    glow.add_quad({Vec3{-r, -r, z}, Vec3{r, -r, z}, Vec3{r, r, z}, Vec3{-r, r, z}}, root);
    return std::move(glow).finish(sequences);
}

wc3::Geoset eyes_geoset(const Body& b, std::size_t sequences) {
    GeosetBuilder eyes(eyes_look);
    // This is the front face of the head box in body_geoset. The eyes begin there and stand out by
    // 0.8, which keeps them from being hidden inside the head. For a head size of 18 they start at
    // 9 and sit 3.96 to either side.
    const float front = b.head_size * 0.5F;
    const float z = b.head_z + b.head_size * 0.6F;
    const float e = b.head_size * 0.09F;
    for (const float side : {1.0F, -1.0F}) {
        const float y = side * b.head_size * 0.22F;
        eyes.add_box({front, y - e, z - e}, {front + 0.8F, y + e, z + e}, head);
    }
    return std::move(eyes).finish(sequences);
}

/// Weapon geometry, solid like the body so that the weapon code finds it.
wc3::Geoset blade_geoset(const Body& b, float size, float side, std::uint16_t node,
                         std::size_t sequences) {
    // The side picks the hand's position and the node must be the weapon bone of that same hand,
    // since the boxes are placed in model space and then follow that node.
    GeosetBuilder blade(body_look);
    const float y = side * b.shoulder_half;
    // The front face of the hand box, so the guard touches the fist and the blade continues from
    // the guard to 26 times size ahead of it.
    const float from = b.limb;
    // A guard across the fist's front, then a flat blade forward of it.
    blade.add_box({from, y - 1.0F * size, b.hand_z - 3.0F * size},
                  {from + 1.5F * size, y + 1.0F * size, b.hand_z + 3.0F * size}, node, boots_uv);
    blade.add_box({from + 1.5F * size, y - 1.3F * size, b.hand_z - 0.5F * size},
                  {from + 26.0F * size, y + 1.3F * size, b.hand_z + 0.5F * size}, node, cloth_uv);
    return std::move(blade).finish(sequences);
}

// Made for the right hand, hence the negative Y. At size 1 with a limb of 4.5 the haft runs from
// -7.5 to 40 and the head from 30 to 39, so the haft's end shows just past the head.
wc3::Geoset axe_geoset(const Body& b, float size, std::uint16_t node, std::size_t sequences) {
    GeosetBuilder axe(body_look);
    const float y = -b.shoulder_half;
    const float h = 1.2F * size;
    // A haft through the fist, and a double head at its far end.
    axe.add_box({-b.limb - 3.0F * size, y - h, b.hand_z - h}, {40.0F * size, y + h, b.hand_z + h},
                node, boots_uv);
    axe.add_box({30.0F * size, y - 0.8F * size, b.hand_z - 9.0F * size},
                {39.0F * size, y + 0.8F * size, b.hand_z + 9.0F * size}, node, cloth_uv);
    return std::move(axe).finish(sequences);
}

/// Visibility of an emitter: on in the named sequences, off elsewhere (held, not blended).
wc3::Track<float> shown_in(const std::vector<wc3::Sequence>& sequences,
                           std::initializer_list<std::string_view> names) {
    // Adds a key at the start of each sequence, whose value holds until the next one begins,
    // across the gap as well. For the swing trail that means 1 at the start of "Attack" (12800 ms)
    // and 0 at the start of "Spell" (13700 ms). Start times must already be set.
    TrackBuilder<float> visibility;
    for (const wc3::Sequence& sequence : sequences) {
        bool on = false;
        for (const std::string_view name : names) {
            // Compares whole names, so asking for "Stand Channel" does not also match "Stand".
            on = on || sequence.name == name;
        }
        visibility.add(sequence.start, on ? 1.0F : 0.0F);
    }
    return visibility.finish(wc3::Interpolation::None);
}

/// Sparks from the casting hand, shown while a spell is cast or channelled.
wc3::ParticleEmitter spell_sparks(std::uint16_t node, const std::vector<wc3::Sequence>& sequences,
                                  float size) {
    wc3::ParticleEmitter sparks =
        rising_particles(node, glow_slot, 0.6F * size, 24.0F,
                         {1.0F, 0.9F, 0.6F, 0.8F, 0.7F, 1.0F, 0.4F, 0.5F, 1.0F});
    sparks.latitude = fixed(25.0F);
    sparks.visibility = shown_in(sequences, {"Spell", "Stand Channel"});
    return sparks;
}

wc3::RibbonEmitter swing_trail(std::uint16_t node, const std::vector<wc3::Sequence>& sequences,
                               float size) {
    wc3::RibbonEmitter trail;
    trail.node = node;
    // Equal distances above and below the hand give a band 16 times size across.
    trail.height_above = fixed(8.0F * size);
    trail.height_below = fixed(8.0F * size);
    trail.alpha = fixed(0.8F);
    trail.color = {1.0F, 1.0F, 1.0F};
    trail.lifespan = 0.3F;
    trail.emission_rate = 30;
    trail.rows = 1;
    trail.columns = 1;
    // A ribbon takes a material where the sparks take a texture slot; ribbon_look in turn draws
    // with glow_slot.
    trail.material = ribbon_look;
    trail.visibility = shown_in(sequences, {"Attack"});
    return trail;
}

// The times are positions on the model's whole timeline, not offsets within a walk. The texture is
// a slot number, so the texture list must keep the footprint at that place.
wc3::EventObject footprint(std::uint16_t node, std::string name, std::vector<std::uint32_t> times) {
    wc3::Splat splat;
    splat.texture = footprint_slot;
    splat.blend_mode = wc3::EmitterFilterMode::Blend;
    splat.scale = 10.0F;
    splat.lifespan = 0.2F;
    splat.pause = 2.0F;
    splat.decay = 3.0F;
    splat.rows = 1;
    splat.columns = 1;
    splat.lifespan_frames = {0, 0, 1};
    splat.decay_frames = {0, 0, 1};
    splat.colors = {255, 255, 255, 180, 255, 255, 255, 160, 255, 255, 255, 0};
    return wc3::EventObject{node, std::move(name), std::move(times), std::nullopt, splat};
}

}  // namespace

wc3::ModelAsset build_figure(std::string name, const FigureShape& shape,
                             const FigureTextures& textures) {
    const Body b = measure(shape);
    wc3::ModelAsset model;
    model.name = std::move(name);

    // Nodes: the skeleton, then attachment points, emitters and footprint events.
    const float hy = b.hip_half;
    const float sy = b.shoulder_half;
    // Listed in the order of Bone, so an entry's position equals its enumerator. Positions are in
    // model space and not relative to the parent, which is why a hand repeats its arm's sideways
    // offset.
    model.nodes = {
        bone("Bone_Root", std::nullopt, {0.0F, 0.0F, 0.0F}),
        bone("Bone_Pelvis", root, {0.0F, 0.0F, b.hip_z}),
        bone("Bone_Chest", pelvis, {0.0F, 0.0F, b.chest_z}),
        bone("Bone_Head", chest, {0.0F, 0.0F, b.head_z}),
        bone("Bone_Arm_Left", chest, {0.0F, sy, b.shoulder_z}),
        bone("Bone_Hand_Left", arm_left, {0.0F, sy, b.hand_z}),
        bone("Bone_Arm_Right", chest, {0.0F, -sy, b.shoulder_z}),
        bone("Bone_Hand_Right", arm_right, {0.0F, -sy, b.hand_z}),
        bone("Bone_Leg_Left", pelvis, {0.0F, hy, b.hip_z}),
        bone("Bone_Foot_Left", leg_left, {0.0F, hy, b.foot_z}),
        bone("Bone_Leg_Right", pelvis, {0.0F, -hy, b.hip_z}),
        bone("Bone_Foot_Right", leg_right, {0.0F, -hy, b.foot_z}),
    };
    // Paired by position with the names in figure_attachments, so reordering one list alone would
    // give points the wrong names.
    const std::array<std::pair<std::uint16_t, Vec3>, 6> points{{
        {root, {0.0F, 0.0F, b.top_z + 14.0F * shape.height}},
        {head, {0.0F, 0.0F, b.head_z + b.head_size * 0.5F}},
        {chest, {0.0F, 0.0F, b.chest_z + 10.0F * shape.height}},
        {hand_left, {0.0F, sy, b.hand_z}},
        {hand_right, {0.0F, -sy, b.hand_z}},
        {root, {0.0F, 0.0F, 0.0F}},
    }};
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The list's size before the push is the index the new node will have; the same pattern is
        // used for all nodes below. With 12 bones, the attachments take 12 to 17, the sparks 18,
        // the trail 19, the footprint events 20 and 21, and weapons start at 22.
        const auto node = static_cast<std::uint16_t>(model.nodes.size());
        model.nodes.push_back(bone(std::string(figure_attachments[i]), points[i].first,
                                   points[i].second, NodeKind::Attachment));
        model.attachments.push_back(
            wc3::Attachment{node, "", static_cast<std::uint32_t>(i), std::nullopt});
    }
    const auto sparks_node = static_cast<std::uint16_t>(model.nodes.size());
    // Sparks and trail both hang on the right hand, the one that the "Attack" poses swing.
    model.nodes.push_back(
        bone("Spell Sparks", hand_right, {0.0F, -sy, b.hand_z}, NodeKind::ParticleEmitter2));
    const auto trail_node = static_cast<std::uint16_t>(model.nodes.size());
    model.nodes.push_back(
        bone("Swing Trail", hand_right, {0.0F, -sy, b.hand_z}, NodeKind::RibbonEmitter));
    const auto step_left = static_cast<std::uint16_t>(model.nodes.size());
    model.nodes.push_back(bone("FPT1L", foot_left, {0.0F, hy, b.foot_z}, NodeKind::EventObject));
    const auto step_right = static_cast<std::uint16_t>(model.nodes.size());
    model.nodes.push_back(bone("FPT1R", foot_right, {0.0F, -hy, b.foot_z}, NodeKind::EventObject));
    // Weapons last, each on a bone that turns with its hand.
    std::vector<std::pair<float, std::uint16_t>> blades;  // side, bone
    std::optional<std::uint16_t> axe;
    // Puts the new bone at the hand's own position as its child, and returns its index for the
    // geoset made later.
    const auto weapon_bone = [&](std::string name, std::uint16_t hand, float side) {
        const auto node = static_cast<std::uint16_t>(model.nodes.size());
        model.nodes.push_back(bone(std::move(name), hand, {0.0F, side * sy, b.hand_z}));
        return node;
    };
    // Shapes with neither of these weapon kinds get no weapon nodes, and both blades and axe stay
    // empty.
    if (shape.weapons == FigureWeapons::blades) {
        blades.emplace_back(-1.0F, weapon_bone("blade_base", hand_right, -1.0F));
        blades.emplace_back(1.0F, weapon_bone("stand_blade_L", hand_left, 1.0F));
    } else if (shape.weapons == FigureWeapons::axe) {
        axe = weapon_bone("Bone_Weapon", hand_right, -1.0F);
        const auto point = static_cast<std::uint16_t>(model.nodes.size());
        // At 34 times the height this point lies inside the axe head, which axe_geoset places
        // between 30 and 39. Its attachment id is the count so far, 6, following the ids 0 to 5
        // given above.
        model.nodes.push_back(
            bone("Weapon Ref", *axe, {34.0F * shape.height, -sy, b.hand_z}, NodeKind::Attachment));
        model.attachments.push_back(wc3::Attachment{
            point, "", static_cast<std::uint32_t>(model.attachments.size()), std::nullopt});
    }

    // Sequences one after another on the timeline, and the tracks of their poses.
    Channels channels;
    std::vector<std::uint32_t> left_steps;
    std::vector<std::uint32_t> right_steps;
    std::uint32_t start = 0;
    // The distance a foot covers between its rear and front positions: twice the leg length times
    // the sine of the swing. A leg of 49 at 25 degrees gives about 41.4 units.
    const float stride =
        2.0F * (b.hip_z - b.foot_z) * std::sin(walk_swing * std::numbers::pi_v<float> / 180.0F);
    // Runs before the emitters and geosets are made, since they need the finished sequence list or
    // its count. Pose offsets become timeline positions here by adding start.
    for (const SequenceKeys& keys : sequence_keys()) {
        wc3::Sequence sequence;
        sequence.name = std::string(keys.name);
        sequence.start = start;
        sequence.end = start + keys.length;
        sequence.looping = keys.looping;
        // NOTE: two strides a cycle: the speed at which the planted feet do not slide.
        sequence.move_speed = keys.walks ? 2.0F * stride * 1000.0F / keys.length : 0.0F;
        for (const auto& [offset, pose] : keys.keys) {
            add_pose(channels, start + offset, pose, shape.hunch);
        }
        if (keys.walks) {
            // At offset 0 the right foot is in front and comes down, and half a cycle later the
            // left one does. For "Walk", which starts at 10600 ms, the prints fall at 10600 and
            // 11100.
            right_steps.push_back(start);
            left_steps.push_back(start + keys.length / 2);
        }
        model.sequences.push_back(std::move(sequence));
        // The gap keeps the last key of one sequence and the first key of the next from falling on
        // the same time: "Stand" ends at 2000 and "Stand 2" starts at 2100.
        start += keys.length + sequence_gap;
    }
    // Bones without keys are skipped and keep the rotation they were created with. The root and
    // foot tracks below need no such test, because add_pose fills them for every pose.
    for (std::uint16_t node = 0; node < bone_count; ++node) {
        if (!channels.rotation[node].empty()) {
            model.nodes[node].rotation = channels.rotation[node].finish();
        }
    }
    model.nodes[root].translation = channels.root_translation.finish();
    model.nodes[root].scaling = channels.root_scaling.finish();
    model.nodes[foot_left].translation = channels.foot_left_translation.finish();
    model.nodes[foot_right].translation = channels.foot_right_translation.finish();

    // In the order of Slot; materials, sparks and footprints refer to these entries by number.
    model.textures = {path_texture(textures.skin), replaceable_texture(1), replaceable_texture(2),
                      path_texture(textures.glow), path_texture(textures.footprint)};
    // In the order of Look. Eyes and ribbon share the glow texture, but the ribbon is also
    // two-sided so that the trail shows from either side.
    model.materials = {single_layer(skin_slot, FilterMode::None),
                       single_layer(team_color_slot, FilterMode::None),
                       single_layer(team_glow_slot, FilterMode::Additive, unshaded | two_sided),
                       single_layer(glow_slot, FilterMode::Additive, unshaded),
                       single_layer(glow_slot, FilterMode::Additive, unshaded | two_sided)};
    // Counted after the last sequence is added, because all geosets are finished with this number.
    const std::size_t sequences = model.sequences.size();
    model.geosets.push_back(body_geoset(b, shape.girth, sequences));
    model.geosets.push_back(team_color_geoset(b, shape.girth, sequences));
    model.geosets.push_back(team_glow_geoset(b, sequences));
    model.geosets.push_back(eyes_geoset(b, sequences));
    // The figure's height doubles as the weapon size, so weapons grow with their bearer.
    for (const auto& [side, node] : blades) {
        model.geosets.push_back(blade_geoset(b, shape.height, side, node, sequences));
    }
    if (axe) {
        model.geosets.push_back(axe_geoset(b, shape.height, *axe, sequences));
    }

    model.events.push_back(footprint(step_left, "FPT1L", left_steps));
    model.events.push_back(footprint(step_right, "FPT1R", right_steps));
    // Visibility is worked out from the start times in model.sequences, so these calls must follow
    // the loop that fills it.
    model.particle_emitters.push_back(spell_sparks(sparks_node, model.sequences, shape.height));
    model.ribbon_emitters.push_back(swing_trail(trail_node, model.sequences, shape.height));

    // Taken after the last geoset so that weapons are included. All sequences then share this one
    // extent.
    model.extent = model_bounds(model.geosets);
    for (wc3::Sequence& sequence : model.sequences) {
        sequence.extent = model.extent;
    }
    return model;
}

// --- Variants ---

namespace {

using Rgb = std::array<std::uint8_t, 3>;

constexpr FigureColors colors(Rgb body, Rgb cloth, Rgb skin) { return {body, cloth, skin}; }

// A row gives a name, the proportions with an optional weapon, and the body, cloth and skin
// colours. The name is also part of file paths, as in "placeholder/units/warrior.mdx", so renaming
// a row moves its files. The array size is written out and must grow with the rows.
constexpr std::array<FigureVariant, 10> classes{{
    {"warrior",
     {1.05F, 1.25F, 0.95F, 1.0F, 1.05F, 4.0F, FigureWeapons::axe},
     colors({140, 140, 150}, {150, 50, 40}, {205, 165, 130})},
    {"mage",
     {1.0F, 0.9F, 1.05F, 1.0F, 0.95F, 0.0F},
     colors({70, 90, 170}, {200, 200, 230}, {215, 180, 150})},
    {"priest",
     {0.98F, 0.95F, 1.05F, 1.0F, 0.95F, 0.0F},
     colors({225, 220, 200}, {200, 170, 60}, {215, 180, 150})},
    {"rogue",
     {0.95F, 0.9F, 1.0F, 1.05F, 1.0F, 8.0F, FigureWeapons::blades},
     colors({60, 60, 60}, {110, 60, 120}, {200, 165, 135})},
    {"hunter",
     {1.0F, 1.0F, 1.0F, 1.05F, 1.0F, 3.0F},
     colors({110, 90, 60}, {60, 110, 60}, {200, 160, 125})},
    {"paladin",
     {1.08F, 1.2F, 0.95F, 1.0F, 1.0F, 0.0F, FigureWeapons::axe},
     colors({210, 190, 120}, {170, 170, 190}, {210, 175, 140})},
    {"shaman",
     {1.05F, 1.15F, 1.0F, 0.95F, 1.05F, 6.0F, FigureWeapons::axe},
     colors({60, 100, 150}, {120, 90, 60}, {120, 150, 100})},
    {"warlock",
     {0.98F, 0.9F, 1.05F, 1.0F, 0.95F, 5.0F},
     colors({80, 40, 90}, {60, 150, 60}, {190, 170, 160})},
    {"druid",
     {1.05F, 1.05F, 1.0F, 1.0F, 1.0F, 2.0F},
     colors({120, 80, 50}, {80, 130, 60}, {170, 140, 110})},
    {"death_knight",
     {1.1F, 1.2F, 0.95F, 1.0F, 1.05F, 3.0F, FigureWeapons::axe},
     colors({60, 70, 90}, {110, 160, 200}, {150, 160, 170})},
}};

// None of these rows names a weapon, so that member keeps its default, as in the two tables below.
constexpr std::array<FigureVariant, 6> pets{{
    {"beast",
     {0.85F, 1.4F, 1.25F, 0.65F, 0.85F, 35.0F},
     colors({120, 100, 80}, {90, 75, 60}, {140, 120, 100})},
    {"demon",
     {1.1F, 1.3F, 1.1F, 1.0F, 1.15F, 12.0F},
     colors({150, 40, 40}, {60, 30, 30}, {170, 60, 60})},
    {"brute",
     {1.45F, 1.6F, 0.9F, 0.9F, 1.2F, 10.0F},
     colors({80, 80, 70}, {150, 70, 30}, {120, 110, 90})},
    {"elemental",
     {1.15F, 1.35F, 0.9F, 0.8F, 1.1F, 0.0F},
     colors({60, 120, 200}, {140, 190, 240}, {90, 150, 220})},
    {"totem",
     {0.7F, 1.6F, 1.4F, 0.3F, 0.5F, 0.0F},
     colors({120, 90, 60}, {170, 60, 40}, {200, 170, 110})},
    {"undead",
     {0.95F, 0.8F, 1.1F, 1.0F, 1.1F, 18.0F},
     colors({110, 120, 100}, {70, 70, 80}, {150, 160, 130})},
}};

constexpr std::array<FigureVariant, 3> critters{{
    {"critter",
     {0.35F, 1.3F, 1.3F, 0.6F, 0.6F, 30.0F},
     colors({230, 230, 220}, {200, 200, 190}, {60, 60, 60})},
    {"fish",
     {0.3F, 0.8F, 1.2F, 0.4F, 0.4F, 60.0F},
     colors({90, 140, 170}, {200, 170, 90}, {220, 220, 220})},
    {"crawler",
     {0.4F, 1.8F, 1.0F, 0.5F, 0.8F, 40.0F},
     colors({170, 80, 60}, {120, 60, 40}, {200, 140, 100})},
}};

// base_set also asks for a portrait for each of these, where the classes get icons.
constexpr std::array<FigureVariant, 7> townsfolk{{
    {"elder",
     {0.95F, 0.95F, 1.05F, 0.95F, 0.95F, 14.0F},
     colors({120, 110, 150}, {210, 200, 180}, {210, 180, 160})},
    {"guard",
     {1.1F, 1.3F, 0.95F, 1.0F, 1.05F, 0.0F},
     colors({150, 150, 160}, {40, 70, 140}, {200, 165, 130})},
    {"merchant",
     {0.95F, 1.35F, 1.05F, 0.9F, 0.95F, 2.0F},
     colors({160, 110, 50}, {90, 60, 30}, {215, 180, 150})},
    {"angler",
     {1.0F, 1.0F, 1.0F, 1.0F, 1.05F, 6.0F},
     colors({70, 110, 90}, {180, 170, 120}, {200, 160, 125})},
    {"smith",
     {1.05F, 1.45F, 0.95F, 0.95F, 1.1F, 4.0F},
     colors({90, 70, 60}, {60, 60, 60}, {190, 150, 120})},
    {"scholar",
     {0.95F, 0.85F, 1.1F, 1.0F, 0.9F, 6.0F},
     colors({100, 60, 110}, {220, 210, 170}, {215, 185, 160})},
    {"child",
     {0.6F, 0.9F, 1.35F, 0.85F, 0.85F, 0.0F},
     colors({200, 120, 90}, {90, 130, 190}, {220, 185, 160})},
}};

}  // namespace

// The spans view constant tables with static lifetime, so callers may keep them, and the name
// pointers or views inside, without copying the rows.
std::span<const FigureVariant> class_figures() { return classes; }
std::span<const FigureVariant> pet_figures() { return pets; }
std::span<const FigureVariant> critter_figures() { return critters; }
std::span<const FigureVariant> town_figures() { return townsfolk; }

}  // namespace vornhall::art
