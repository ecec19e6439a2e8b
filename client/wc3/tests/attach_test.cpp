/*
 * Checks how an AttachedTo request becomes a place in the hierarchy: a point name is matched to an
 * attachment of the target's model, and the hanging entity is put under that point's node entity,
 * or under the target itself when no point fits. The name functions are tested alone on small
 * models made here. The fixture tests build a target's ModelInstance by hand, spawn a hanger and
 * run frames, then read its parent, Attached, Transform and Visibility. The last test takes the
 * whole path with loaded models and a running animation.
 */
#include "client/wc3/model/attach.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/ecs/hierarchy.hpp"

#include "client/art/figure.hpp"
#include "client/art/fixtures.hpp"
#include "client/wc3/tests/model_app.hpp"

namespace vornhall::wc3 {
namespace {

using ecs::Entity;
using transform::GlobalTransform;
using transform::InheritedVisibility;
using transform::Transform;
using transform::Visibility;

/// A model whose nodes are a root bone and one attachment node per name, each at height 100 +
/// 10 × its place; the point of name i sits on node i + 1. One looping "Stand" of 1000 ms.
ModelAsset pointed_model(std::vector<std::string> names) {
    ModelAsset model;
    model.name = "pointed.mdx";
    Node root;
    root.name = "Bone_Root";
    model.nodes.push_back(root);
    for (std::size_t i = 0; i < names.size(); ++i) {
        Node node;
        node.name = std::move(names[i]);
        node.kind = NodeKind::Attachment;
        // Node 0 is the root bone pushed above, so the attachment nodes are siblings below it.
        node.parent = 0;
        // Model units with z as the height. The x of 4 and y of −2 differ in size and sign, so a
        // swapped or unturned axis shows in the placement test.
        node.pivot = {4.0f, -2.0f, 100.0f + 10.0f * static_cast<float>(i)};
        model.nodes.push_back(node);
        Attachment point;
        // One more than the point's index because of the root bone. Point and node indices
        // therefore differ in these models, and a mix-up of the two is noticed.
        point.node = static_cast<std::uint16_t>(i + 1);
        model.attachments.push_back(point);
    }
    Sequence stand;
    stand.name = "Stand";
    stand.end = 1000;
    stand.looping = true;
    model.sequences.push_back(stand);
    return model;
}

/// A visibility track over Stand: `at_zero` at 0 ms, 1 at 500 ms.
Track<float> visibility_track(float at_zero) {
    Track<float> track;
    // Values are not blended between keys: a sample holds the key before it, so 600 ms gives the 1
    // of the key at 500 ms.
    track.interpolation = Interpolation::None;
    track.keys = {{0, at_zero, std::nullopt}, {500, 1.0f, std::nullopt}};
    return track;
}

// Gives Entity{} for an entity without a parent, so tests can compare the result directly. It
// stands outside the fixture because the last test uses it too.
Entity parent_of_in(ecs::World& world, Entity e) {
    const ecs::Parent* parent = world.get<ecs::Parent>(e);
    return parent != nullptr ? parent->entity : Entity{};
}

TEST(NormalizeKey, KeepsLettersAndDigitsLowerCasedWithoutAFinalRef) {
    // "Hand Left Ref" loses its spaces and capitals, then the final "ref", and leaves "handleft".
    // "Reference" keeps its "ref", which is not at the end, and "ref" alone leaves an empty key.
    // Both bytes of the non-ASCII letter are dropped. That literal is split in two because the "f"
    // would otherwise be read as part of the hex escape.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Hand Left Ref", "handleft"}, {"weapon ref", "weapon"}, {"Chest", "chest"},
        {"r\xC3\xA9" "f", "rf"},       {"ref", ""},            {"Over_Head-2", "overhead2"},
        {"Reference", "reference"},
    };
    for (const auto& [text, key] : cases) {
        EXPECT_EQ(normalize_key(text), key) << text;
    }
}

TEST(FindAttachmentPoint, MatchesNormalisedNamesAndFallsBackFromOverheadToHead) {
    ModelAsset broken = pointed_model({"Overhead Ref"});
    // The model has nodes 0 and 1, so node 7 is past the list. The lookup must treat such a point
    // as nameless and not index with it.
    broken.attachments[0].node = 7;
    struct Case {
        std::string_view what;
        ModelAsset model;
        std::string_view wanted;
        // The place in the model's attachments, not a node index. No value means that no point
        // matches.
        std::optional<std::size_t> found;
    };
    // The fallback from "overhead" to "head" is for models without an overhead point. With "Head
    // Ref" before "Overhead Ref" the answer is still 1, so a search that took the first of either
    // name would fail.
    const Case cases[] = {
        {"plain", pointed_model({"Overhead Ref"}), "overhead", 0},
        {"upper case", pointed_model({"Overhead Ref"}), "OVERHEAD", 0},
        {"spaced", pointed_model({"Overhead Ref"}), "over head", 0},
        {"the point's own name", pointed_model({"Chest", "Overhead Ref"}), "Overhead Ref", 1},
        {"overhead falls back to head", pointed_model({"Chest Ref", "Head Ref"}), "overhead", 1},
        {"an overhead point wins over a head point", pointed_model({"Head Ref", "Overhead Ref"}),
         "overhead", 1},
        {"head never falls back to overhead", pointed_model({"Overhead Ref"}), "head",
         std::nullopt},
        {"the first of two equal names", pointed_model({"Hand Left", "Hand Left Ref"}), "hand left",
         0},
        {"no points", pointed_model({}), "overhead", std::nullopt},
        {"a point on a node past the list has no name", std::move(broken), "overhead",
         std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_attachment_point(c.model, c.wanted), c.found) << c.what;
    }
}

TEST(FindAttachmentPoint, FindsThePlaceholderFiguresPoints) {
    // A figure built in code, so this check needs neither an app nor asset loading.
    const ModelAsset figure = art::build_figure("figure", art::class_figures()[0].shape);
    const std::pair<std::string_view, std::string_view> wanted[] = {
        {"overhead", "Overhead Ref"},  {"head", "Head Ref"},
        {"chest", "Chest Ref"},        {"hand left", "Hand Left Ref"},
        {"HandRight", "Hand Right Ref"}, {"origin", "Origin Ref"},
    };
    for (const auto& [name, node] : wanted) {
        const std::optional<std::size_t> found = find_attachment_point(figure, name);
        ASSERT_TRUE(found) << name;
        // Compared by the name of the node behind the point, so the figure's points may change
        // their order without breaking the test.
        EXPECT_EQ(attachment_name(figure, figure.attachments[*found]), node);
    }
}

// The app loads its manifest once in the constructor. The models under test are then added
// straight to Assets and the instances made by hand, so a test can also build states such as an
// instance with too few nodes.
class Attachments : public ::testing::Test {
protected:
    Attachments() {
        app.add_plugin();
        app.serve(art::minimal_pack());
        // A non-fatal check, as gtest's fatal ones cannot be used in a constructor.
        EXPECT_TRUE(app.settle_manifest());
    }

    ecs::World& world() { return app.world(); }
    asset::Handle<ModelAsset> add(ModelAsset model) {
        return world().resource<asset::Assets<ModelAsset>>().add(std::move(model));
    }

    /// A target at `at` with an instance of `model` built by hand: a "model space" entity (−90°
    /// about x, 1/64) with one identity node entity per node, or `node_entities` of them.
    Entity spawn_target(asset::Handle<ModelAsset> model, glm::vec3 at,
                        std::optional<std::size_t> node_entities = std::nullopt,
                        Wc3Animation animation = {}) {
        // Null for an empty handle. The count of node entities is then 0 unless the caller gives
        // one, which is how a target whose model is not there is made.
        const ModelAsset* asset = world().resource<asset::Assets<ModelAsset>>().get(model);
        const std::size_t count = node_entities.value_or(asset ? asset->nodes.size() : 0);
        const Entity target = world().spawn(Transform::from_xyz(at.x, at.y, at.z), Visibility{});
        Transform space;
        // This turn takes the model's z axis to the world's y axis, and the scale makes 64 model
        // units one metre: a point at height 110 ends up 1.71875 m above the target.
        space.rotation = glm::angleAxis(-glm::half_pi<float>(), glm::vec3(1.0f, 0.0f, 0.0f));
        space.scale = glm::vec3(1.0f / 64.0f);
        ModelInstance instance;
        instance.model = std::move(model);
        instance.model_space = world().spawn(space, Visibility{});
        (void)world().set_parent(instance.model_space, target);
        // The place in instance.nodes is what ties an entity to a node of the model, so entity i
        // must stand for node i. A smaller count cuts the end of the list off.
        for (std::size_t i = 0; i < count; ++i) {
            const Entity node = world().spawn(Transform{}, Visibility{});
            (void)world().set_parent(node, instance.model_space);
            instance.nodes.push_back(node);
        }
        // Added after the whole hierarchy is built, so no system meets an instance with half its
        // nodes.
        world().insert(target, std::move(instance), animation);
        return target;
    }
    Entity spawn_hanger(AttachedTo request) {
        // Spawned without a parent, so any parent found later was set by the attaching systems.
        return world().spawn(Transform{}, Visibility{}, std::move(request));
    }
    Entity parent_of(Entity e) { return parent_of_in(world(), e); }
    Visibility::Mode mode_of(Entity e) { return world().get<Visibility>(e)->mode; }

    testing::ModelApp app;
    // A member, so it is constructed before the constructor's body runs and is in place while the
    // manifest settles.
    ecs::LogCapture log;
};

TEST_F(Attachments, HangsAtThePointsPivotTurnedIntoTheNodesFrameWithLiftAndScale) {
    const Entity target = spawn_target(add(pointed_model({"Chest", "Overhead Ref"})), {3, 0, -1});
    // Matches "Overhead Ref", which is point 1 on node 2. The scale is 2 and the lift is 0.5 m.
    const Entity hanger = spawn_hanger(AttachedTo{"OVERHEAD", target, 2.0f, 0.5f});
    app.frame();

    const ModelInstance& instance = *world().get<ModelInstance>(target);
    EXPECT_EQ(parent_of(hanger), instance.nodes[2]);
    EXPECT_EQ(*world().get<Attached>(hanger), Attached{1});
    const Transform& local = *world().get<Transform>(hanger);
    // The hanger lives in model units below the 1/64 scale, so the lift is multiplied by 64 and
    // added to the pivot's z: 110 + 32 = 142.
    EXPECT_EQ(local.translation, glm::vec3(4.0f, -2.0f, 110.0f + 32.0f)) << "0.5 m is 32 units";
    // The wanted scale times 64, which the 1/64 above it brings back to 2.
    EXPECT_EQ(local.scale, glm::vec3(128.0f));
    // A quarter turn the other way, to undo that of the model space. The dot product is 1 when
    // both quaternions agree, sign included.
    const glm::quat quarter = glm::angleAxis(glm::half_pi<float>(), glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(glm::dot(local.rotation, quarter), 1.0f, 1e-6f);

    // Through the hierarchy: the point 110 units up is 110/64 m up, the lift 0.5 m more, the
    // model keeps world axes at twice its size.
    app.frame();
    const glm::mat4& placed = world().get<GlobalTransform>(hanger)->matrix;
    // The −90° turn maps model (x, y, z) to world (x, z, −y). The pivot (4, −2, 110) thus adds
    // 4/64 to x, 110/64 to y and 2/64 to z, on top of the target's (3, 0, −1).
    const glm::vec3 expected(3.0f + 4.0f / 64.0f, 110.0f / 64.0f + 0.5f, -1.0f + 2.0f / 64.0f);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(placed[3][axis], expected[axis], 1e-5f) << axis;
        for (int row = 0; row < 3; ++row) {
            // glm stores columns first, so this walks the rotation and scale part: 2 on the
            // diagonal and 0 elsewhere means that the turns cancel and the scale is 2.
            EXPECT_NEAR(placed[axis][row], axis == row ? 2.0f : 0.0f, 1e-5f) << axis << row;
        }
    }
    EXPECT_EQ(log.count("attaching at its root"), 0);
}

TEST_F(Attachments, AMissingPointHangsAtTheRootWithOneWarning) {
    const std::pair<std::string_view, ModelAsset> cases[] = {
        {"head on an overhead-only model", pointed_model({"Overhead Ref"})},
        {"a model without points", pointed_model({})},
    };
    for (const auto& [what, model] : cases) {
        // A fresh capture for each case, so a warning from the case before does not count.
        ecs::LogCapture seen;
        const Entity target = spawn_target(add(model), {0, 0, 0});
        const Entity hanger = spawn_hanger(AttachedTo{"head", target, 2.0f, 0.5f});
        // More frames than placing needs, so that a warning repeated in each frame would raise the
        // count above 1.
        for (int i = 0; i < 3; ++i) {
            app.frame();
        }
        EXPECT_EQ(parent_of(hanger), target) << what;
        // An Attached without a point index marks a hanger that sits at the root.
        EXPECT_EQ(*world().get<Attached>(hanger), Attached{}) << what;
        const Transform& local = *world().get<Transform>(hanger);
        // The target itself is in world metres with y up, so at the root the lift goes on y as it
        // is, the scale stays 2 and no turn is needed. Using the factors of a node here would make
        // the model 64 times too large.
        EXPECT_EQ(local.translation, glm::vec3(0.0f, 0.5f, 0.0f)) << what;
        EXPECT_EQ(local.scale, glm::vec3(2.0f)) << what;
        EXPECT_EQ(local.rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) << what;
        EXPECT_EQ(seen.count("pointed.mdx has no attachment point \"head\"; attaching at its root"),
                  1)
            << what;
    }
}

TEST_F(Attachments, ARequestWaitsSilentlyForItsTargetAndModel) {
    const asset::Handle<ModelAsset> model = add(pointed_model({"Overhead Ref"}));
    // Despawned at once, so the request below names an entity that no longer exists.
    const Entity gone = world().spawn(Transform{});
    world().despawn(gone);
    const Entity bare = world().spawn(Transform{}, Visibility{});
    // Has an instance with two node entities but an empty model handle, so there are no points to
    // search yet.
    const Entity unloaded = spawn_target(asset::Handle<ModelAsset>{}, {0, 0, 0}, 2);
    const Entity to_gone = spawn_hanger(AttachedTo{"overhead", gone});
    const Entity to_bare = spawn_hanger(AttachedTo{"overhead", bare});
    const Entity to_unloaded = spawn_hanger(AttachedTo{"overhead", unloaded});
    for (int i = 0; i < 3; ++i) {
        app.frame();
    }
    for (const Entity e : {to_gone, to_bare, to_unloaded}) {
        // Neither placed at a point nor at the root: falling back to the root now would fix a
        // place before the model's points are known.
        EXPECT_FALSE(world().has<Attached>(e));
        EXPECT_EQ(parent_of(e), Entity{});
    }
    // Waiting is normal while models load, so it must not warn. The capture also covers the
    // fixture's set-up, which has to be quiet as well.
    EXPECT_EQ(log.text(), "");

    // The target's instance arrives: the waiting request is placed in the next frame.
    const Entity late = spawn_target(model, {0, 0, 0});
    // Inserting AttachedTo again replaces the request on the same entity. The new target already
    // has its instance and model, so one frame is enough, and point 0 is on node 1.
    world().insert(to_bare, AttachedTo{"overhead", late});
    app.frame();
    EXPECT_EQ(parent_of(to_bare), world().get<ModelInstance>(late)->nodes[1]);
}

TEST_F(Attachments, PointsOutsideTheInstanceHangAtTheRootWithoutIndexingPastIt) {
    // The model's point sits on node 1, but the instance has only one node entity.
    const Entity target = spawn_target(add(pointed_model({"Overhead Ref"})), {0, 0, 0}, 1);
    const Entity hanger = spawn_hanger(AttachedTo{"overhead", target});
    app.frame();
    app.frame();
    // The name is found, but its node index 1 is not below the instance's node count of 1. The
    // hanger goes to the target, as with an unknown name.
    EXPECT_EQ(parent_of(hanger), target);
    EXPECT_EQ(*world().get<Attached>(hanger), Attached{});
    // Still 1 after the second frame, so the fallback is settled once and not tried again with a
    // new warning.
    EXPECT_EQ(log.count("attaching at its root"), 1);
}

TEST_F(Attachments, APointThatNoLongerFitsAfterASwapMovesToTheRootAndKeepsTheVisibility) {
    ModelAsset hidden = pointed_model({"Chest", "Overhead Ref"});
    // "Overhead Ref" is point 1, and its track is 0 from the start, so the hanger is hidden once
    // it is placed.
    hidden.attachments[1].visibility = visibility_track(0.0f);
    const Entity target = spawn_target(add(std::move(hidden)), {0, 0, 0});
    const Entity hanger = spawn_hanger(AttachedTo{"overhead", target, 1.0f, 0.25f});
    app.frame();
    app.frame();
    ASSERT_EQ(*world().get<Attached>(hanger), Attached{1});
    EXPECT_EQ(mode_of(hanger), Visibility::Mode::Hidden);

    // The target's model is swapped for one with a single point.
    ModelInstance swapped = *world().get<ModelInstance>(target);
    // The copied instance keeps its three node entities and gets a model with a single point. The
    // stored index 1 is now past the end of the new attachments and must be checked again before
    // use.
    swapped.model = add(pointed_model({"Head Ref"}));
    world().insert(target, std::move(swapped));
    for (int i = 0; i < 3; ++i) {
        app.frame();
    }
    EXPECT_EQ(parent_of(hanger), target);
    EXPECT_EQ(*world().get<Attached>(hanger), Attached{});
    // The place is worked out anew for the root: a lift of 0.25 m on y, with nothing left of the
    // old pivot.
    EXPECT_EQ(world().get<Transform>(hanger)->translation, glm::vec3(0.0f, 0.25f, 0.0f));
    // The old track set this value. At the root there is no track to change it, so the move leaves
    // it as it was.
    EXPECT_EQ(mode_of(hanger), Visibility::Mode::Hidden);
    // One warning over three frames: once the hanger is at the root, the lost point is not looked
    // up again.
    EXPECT_EQ(log.count("no longer fits"), 1);
}

TEST_F(Attachments, ThePointsVisibilityTrackShowsAndHidesAtTheTargetsMoment) {
    struct Case {
        std::string_view what;
        // The value of the key at 0 ms, with the key at 500 ms fixed at 1.
        std::optional<float> at_zero;  ///< none: no track
        std::uint64_t sequence;
        float time;
        Visibility::Mode before;
        Visibility::Mode after;
    };
    using Mode = Visibility::Mode;
    // Each case starts from a mode that differs from the expected one, so a system that writes
    // nothing fails them all. Not-a-number counts as hidden, as it does in a check for greater
    // than 0. Sequence 9 does not exist and samples moment 0, not the given 600 ms, which is why
    // its result is hidden.
    const Case cases[] = {
        {"exactly 0 hides", 0.0f, 0, 0.0f, Mode::Inherited, Mode::Hidden},
        {"0.01 shows", 0.01f, 0, 0.0f, Mode::Hidden, Mode::Inherited},
        {"not a number hides", std::nanf(""), 0, 0.0f, Mode::Inherited, Mode::Hidden},
        {"no track shows", std::nullopt, 0, 0.0f, Mode::Hidden, Mode::Inherited},
        {"a visible setting becomes inherited", 0.5f, 0, 0.0f, Mode::Visible, Mode::Inherited},
        {"later in the sequence the key of 500 ms counts", 0.0f, 0, 600.0f, Mode::Hidden,
         Mode::Inherited},
        {"a sequence past the list samples 0 in [0, 0]", 0.0f, 9, 600.0f, Mode::Inherited,
         Mode::Hidden},
    };
    for (const Case& c : cases) {
        ModelAsset model = pointed_model({"Overhead Ref"});
        if (c.at_zero) {
            model.attachments[0].visibility = visibility_track(*c.at_zero);
        }
        Wc3Animation animation;
        animation.sequence = c.sequence;
        animation.time = c.time;
        // Holds the target at the case's moment during the two frames below.
        animation.paused = true;
        const Entity target =
            spawn_target(add(std::move(model)), {0, 0, 0}, std::nullopt, animation);
        const Entity hanger = spawn_hanger(AttachedTo{"overhead", target});
        // Replaces the default Visibility given at spawn with the case's starting mode.
        world().insert(hanger, Visibility{c.before});
        app.frame();
        app.frame();
        EXPECT_EQ(mode_of(hanger), c.after) << c.what;
    }
}

TEST_F(Attachments, RootHangersKeepTheirVisibilityAndFollowAHiddenTarget) {
    ModelAsset model = pointed_model({"Overhead Ref"});
    // Both keys are 1, so the track shows its point at every moment, and whatever hides a hanger
    // here comes from elsewhere.
    model.attachments[0].visibility = visibility_track(1.0f);
    const asset::Handle<ModelAsset> handle = add(std::move(model));
    const Entity target = spawn_target(handle, {0, 0, 0});
    const Entity on_point = spawn_hanger(AttachedTo{"overhead", target});
    // No point has this name, so this hanger goes to the root, although the model has a point with
    // a track.
    const Entity at_root = spawn_hanger(AttachedTo{"nowhere", target});
    app.frame();
    app.frame();
    EXPECT_EQ(mode_of(on_point), Visibility::Mode::Inherited);
    EXPECT_TRUE(world().get<InheritedVisibility>(on_point)->visible);

    // Hides the root hanger and the target together, so one frame tests both rules: a root hanger
    // keeps its own setting, and a hanger on a point is hidden through its parents.
    world().insert(at_root, Visibility{Visibility::Mode::Hidden});
    world().insert(target, Visibility{Visibility::Mode::Hidden});
    app.frame();
    EXPECT_EQ(mode_of(at_root), Visibility::Mode::Hidden) << "the track never shows a root hanger";
    EXPECT_EQ(mode_of(on_point), Visibility::Mode::Inherited) << "the track shows it";
    // Visibility is the entity's own setting and InheritedVisibility the result down the
    // hierarchy. The track writes the former, so it cannot bring a hanger back into view below a
    // hidden target.
    EXPECT_FALSE(world().get<InheritedVisibility>(on_point)->visible) << "the target hides it";
}

TEST(AttachedFigure, AFigureInTheHandOfAWalkingFigureFollowsTheAnimatedHand) {
    testing::ModelApp app;
    app.add_plugin();
    app.serve(art::figure_pack());
    ASSERT_TRUE(app.settle_manifest());
    ecs::World& world = app.world();
    const std::string path(art::figure_model_path);
    const Entity unit = world.spawn(Wc3Model{path}, Transform::from_xyz(1.0f, 0.0f, 2.0f),
                                    PlaySequence{"Walk"});
    // Spawned before either model is loaded, so the request has to wait for the unit's instance.
    // It gives no Transform of its own.
    const Entity held = world.spawn(Wc3Model{path, 0.25f}, AttachedTo{"hand right", unit});
    // Waits for Attached as well as for both instances, since the reads below dereference all
    // three.
    ASSERT_TRUE(asset::testing::update_until(app.app, [&] {
        return world.has<ModelInstance>(unit) && world.has<ModelInstance>(held) &&
               world.has<Attached>(held);
    }));
    const ModelInstance& instance = *world.get<ModelInstance>(unit);
    const ModelAsset& model =
        *world.resource<asset::Assets<ModelAsset>>().get(instance.model);
    // The index is optional and empty for a hanger at the root, so this line relies on the right
    // hand having been found.
    const std::size_t point = *world.get<Attached>(held)->point;
    // Three steps lead to the entity: the point index gives the attachment, that gives the node
    // index, and the same index picks the entity in instance.nodes.
    const std::size_t node = model.attachments[point].node;
    EXPECT_EQ(model.nodes[node].name, "Hand Right Ref");
    EXPECT_EQ(parent_of_in(world, held), instance.nodes[node]);

    // Over a walk the hand swings; the held figure stays on the point's posed pivot.
    std::optional<glm::vec3> first;
    float swing = 0.0f;
    for (int frame = 0; frame < 30; ++frame) {
        // 30 frames of 1/30 s play one second of the walk.
        app.frame(1.0 / 30.0);
        const glm::mat4& hand = world.get<GlobalTransform>(instance.nodes[node])->matrix;
        const Vec3& pivot = model.nodes[node].pivot;
        // The pivot is in model units, and the node's world matrix carries it to where the pose
        // puts it in this frame. The 1 in w lets the matrix's translation apply.
        const glm::vec3 expected(hand * glm::vec4(pivot[0], pivot[1], pivot[2], 1.0f));
        const glm::vec3 placed = world.get<GlobalTransform>(held)->translation();
        EXPECT_NEAR(glm::distance(placed, expected), 0.0f, 1e-4f) << "frame " << frame;
        // Keeps the position of the first frame; later frames leave it as it is.
        first = first.value_or(placed);
        swing = std::max(swing, glm::distance(placed, *first));
    }
    // The check in the loop would hold for a figure that stands still too. More than 5 cm of
    // movement from the first frame shows that the animation ran.
    EXPECT_GT(swing, 0.05f) << "the hand moved";
    // The mode a shown point gives its hanger, so the figure in the hand is not hidden by its own
    // setting.
    EXPECT_EQ(world.get<Visibility>(held)->mode, Visibility::Mode::Inherited);
}

}  // namespace
}  // namespace vornhall::wc3
