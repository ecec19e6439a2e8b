/*
 * Poses the model instances and colours their layers, doing the work only for those whose turn it
 * is. animate_models decides per instance whether to step it, from distance, visibility and
 * whether the model moves at all. A stepped instance has its animation state turned into sample
 * times by moments_of, its nodes posed parent first by pose_nodes_of, and its materials updated by
 * color_layers. The matrices in ModelInstance::poses carry over between frames, and an empty list
 * marks an instance that still needs its first pose. PosedWith plays that part for still models,
 * recording the look they were last posed with.
 */
#include "client/wc3/animation/animate.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "client/wc3/animation/clock.hpp"
#include "client/wc3/animation/layer_colors.hpp"
#include "client/wc3/animation/pose.hpp"
#include "client/wc3/animation/view.hpp"

namespace vornhall::wc3 {

using namespace vornhall::ecs;
using transform::InheritedVisibility;
using transform::Transform;
using transform::Visibility;

namespace {

constexpr float singular_determinant = 1e-12f;

/// The look components of one instance, as they are now.
struct Look {
    // A null pointer means that the entity lacks the component, and the neutral value is used:
    // full opacity, no cloak, a white multiplier, no bend and no twist.
    const Opacity* opacity = nullptr;
    const Cloak* cloak = nullptr;
    const Tint* tint = nullptr;
    const Flash* flash = nullptr;
    const SkinBlend* skin_blend = nullptr;
    const Bend* bend = nullptr;
    const Twist* twist = nullptr;
};

/// The moments an instance is posed at.
struct Moments {
    SampleTime main;
    std::optional<BlendSource> fade;
    // Set only while a fade began over another that was still running; its weight is the stored
    // one, not recomputed here.
    std::optional<BlendSource> older_fade;
    // Reaches only the nodes flagged in upper_body.
    std::optional<BlendSource> overlay;
};

PosedWith posed_with(const Look& look);
bool is_in_view(const ModelInstance& instance,
                Query<Visibility&, Without<ModelInstance>>& layers,
                Query<const render::ViewVisibility&>& seen);
Moments moments_of(const Wc3Animation& animation, const ModelAsset& model);
void pose_nodes_of(ModelInstance& instance, const ModelAsset& model, const Moments& moments,
                   const Look& look, Query<Transform&, Without<ModelInstance>>& nodes);
std::optional<NodePose> twisted(const NodePose& pose, const Node& node, const glm::mat4* parent,
                                float twist);

}  // namespace

// Near instances step every frame, unseen ones beyond that never, and the rest every second or
// third frame. Adding ~entity_index equals subtracting the index and one, with unsigned wrap, so
// neighbouring indices take different frames and the load is spread. At middle distance, index 4
// steps on frames 5, 7 and 9, and index 5 on 6, 8 and 10.
bool is_slot_open(float distance, bool in_view, std::uint32_t frame,
                  std::uint32_t entity_index) noexcept {
    if (distance < near_distance) {
        return true;
    }
    if (!in_view) {
        return false;
    }
    const std::uint32_t every = distance < far_distance ? 2 : 3;
    return (frame + ~entity_index) % every == 0;
}

void animate_models(LookTerms instances, Query<Ref<Visibility>, With<ModelInstance>> settings,
                    AnimatedParts parts, ResMut<render::RenderWorld> world,
                    Res<asset::Assets<ModelAsset>> models, Local<AnimateState> state,
                    Commands cmds) {
    ++state->frame;
    for (auto [entity, instance_ref, animation, opacity, cloak, tint, flash, skin_blend, bend,
               twist, inherited, posed] : instances) {
        // Reading goes through this const reference; the mutable access waits until the instance
        // is really stepped.
        const ModelInstance& instance = instance_ref.get();
        const ModelAsset* model = models->get(instance.model);
        if (model == nullptr) {
            continue;
        }
        // The model is examined once per id, when try_emplace inserts a new entry, and the answer
        // is reused on later frames.
        const auto known = state->animates.try_emplace(instance.model.id(), false);
        if (known.second) {
            known.first->second = model_has_animation(*model);
        }
        const bool animates = known.first->second;

        const bool fresh = instance.poses.empty();
        auto own = settings.get(entity);
        const bool hidden = is_hidden_instance(instance, inherited, own ? &*own : nullptr);
        const Look look{opacity, cloak, tint, flash, skin_blend, bend, twist};
        const float distance = instance.view_distance;
        bool stepped = false;
        // A still model gets its first pose even when hidden or out of view; only distance can
        // delay it by a few frames.
        if (!animates && fresh) {
            stepped = is_slot_open(distance, true, state->frame, entity.index);
        } else if (!animates && (hidden || (posed && posed.get() == posed_with(look)))) {
            // Once posed, a still model is left alone until its look changes. A change made while
            // it is hidden is not lost, since the recorded look still differs when it is shown
            // again.
            stepped = false;
        } else if (!hidden) {
            // NOTE: near instances are stepped whether seen or not, so their layers are not
            // looked at.
            const bool in_view =
                fresh || distance < near_distance || is_in_view(instance, parts.layers, parts.seen);
            // A fresh instance counts as in view, so its first pose does not depend on its layers
            // having been seen.
            stepped = is_slot_open(distance, in_view, state->frame, entity.index);
        }
        if (!stepped) {
            continue;
        }
        if (!animates) {
            if (posed) {
                *posed = posed_with(look);
            } else {
                // The first step adds the record through the command queue; later steps overwrite
                // it in place.
                cmds.entity(entity).insert(posed_with(look));
            }
        }

        ModelInstance& written = *instance_ref;
        // pose_nodes_of appends one matrix per node and finds parents by index, so the list has to
        // start empty.
        written.poses.clear();
        const Moments moments = moments_of(animation, *model);
        pose_nodes_of(written, *model, moments, look, parts.nodes);

        LayerLook colors;
        colors.opacity = opacity != nullptr ? std::clamp(opacity->value, 0.0f, 1.0f) : 1.0f;
        colors.cloak = cloak != nullptr ? std::clamp(cloak->value, 0.0f, 1.0f) : 0.0f;
        // Tint and flash multiply per channel and are not clamped here: (1, 0.5, 0.5) with a flash
        // of (2, 1, 1) gives (2, 0.5, 0.5).
        colors.multiplier = (tint != nullptr ? tint->color : glm::vec3(1.0f)) *
                            (flash != nullptr ? flash->color : glm::vec3(1.0f));
        colors.skin_blend = skin_blend;
        colors.main = moments.main;
        // Layer colours blend the main moment with the newest fade only; the older fade and the
        // overlay affect nodes alone.
        colors.fade = moments.fade;
        // NOTE: material edits are tracked by the store's revisions; the resource itself is
        // not marked, so a steady frame writes nothing.
        color_layers(
            written, *model, colors,
            LayerTargets{world.bypass_change_detection().materials, parts.layers, parts.shown});
    }
}

namespace {

// Collects the look values that decide whether a still model must be stepped again. A look
// component missing here could change without the model following. Values are stored as given,
// before the clamping done for the colours.
PosedWith posed_with(const Look& look) {
    PosedWith with;
    if (look.skin_blend != nullptr) {
        with.skin_blend = *look.skin_blend;
    }
    if (look.opacity != nullptr) {
        with.opacity = look.opacity->value;
    }
    if (look.cloak != nullptr) {
        with.cloak = look.cloak->value;
    }
    if (look.tint != nullptr) {
        with.tint = look.tint->color;
    }
    if (look.flash != nullptr) {
        with.flash = look.flash->color;
    }
    if (look.twist != nullptr) {
        with.twist = look.twist->angle;
    }
    if (look.bend != nullptr) {
        with.bend = glm::vec2(look.bend->angle, look.bend->rest_weight);
    }
    return with;
}

// Layers switched off by their own Visibility are skipped, and one seen layer among the others is
// enough. With no layer switched on, the instance counts as in view; otherwise a distant one would
// stop stepping, and color_layers, which is handed the same Visibility query, would no longer run
// for it.
bool is_in_view(const ModelInstance& instance, Query<Visibility&, Without<ModelInstance>>& layers,
                Query<const render::ViewVisibility&>& seen) {
    bool any_shown = false;
    for (const LayerPart& part : instance.parts) {
        if (auto setting = layers.get(part.entity);
            setting && setting->get().mode == Visibility::Mode::Hidden) {
            continue;
        }
        any_shown = true;
        if (auto view = seen.get(part.entity); view && view->visible) {
            return true;
        }
    }
    return !any_shown;
}

/// Milliseconds as a u32: negative gives 0, too large the largest value.
std::uint32_t whole_ms(float time) noexcept {
    // Written as a negated comparison so that NaN also gives 0.
    if (!(time > 0.0f)) {
        return 0;
    }
    // As a float this constant rounds up to 2^32, so each value that passes is below it and the
    // cast cannot overflow.
    if (time >= 4294967295.0f) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(time);
}

// Follows the rules of whole_ms in 64 bits: NaN and negatives give 0, and the limit rounds to
// 2^64.
std::uint64_t clock_ms(double clock) noexcept {
    if (!(clock > 0.0)) {
        return 0;
    }
    if (clock >= 18446744073709551615.0) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(clock);
}

// Turns a time within a sequence into a time on the model's own line. For a sequence from 1000 to
// 2000, 250.7 gives 1250 and 1500 gives 2000: a time past the end holds there and does not loop.
// An unknown sequence index leaves the default start and end.
SampleTime moment(const ModelAsset& model, std::uint64_t global, std::uint64_t sequence,
                  float time) noexcept {
    SampleTime at;
    at.global_sequences = model.global_sequences;
    at.global_time = global;
    if (sequence < model.sequences.size()) {
        at.start = model.sequences[sequence].start;
        at.end = model.sequences[sequence].end;
    }
    // Summed in 64 bits, because a start plus a saturated time would wrap in 32 bits and land
    // before the end.
    const std::uint64_t t = std::uint64_t{at.start} + whole_ms(time);
    at.time = static_cast<std::uint32_t>(std::min<std::uint64_t>(t, at.end));
    return at;
}

// The sources share one global clock and differ in sequence, time and weight. Each optional source
// stays empty unless its mode is active.
Moments moments_of(const Wc3Animation& animation, const ModelAsset& model) {
    const std::uint64_t global = clock_ms(animation.clock);
    Moments moments;
    moments.main = moment(model, global, animation.sequence, animation.time);
    if (animation.fade != Fade::None) {
        moments.fade = BlendSource{
            moment(model, global, animation.fade_from.sequence, animation.fade_from.time),
            fade_weight(animation)};
    }
    if (animation.fade == Fade::FadingOutOverOlder) {
        moments.older_fade = BlendSource{
            moment(model, global, animation.older_fade.sequence, animation.older_fade.time),
            animation.older_fade.weight};
    }
    if (animation.overlay.mode != OverlayMode::None) {
        moments.overlay = BlendSource{
            moment(model, global, animation.overlay.sequence, animation.overlay.time),
            smoothstep(animation.overlay.weight)};
    }
    return moments;
}

// Fills instance.poses in node order and writes each node's local placement to its entity. If the
// model and the instance disagree on the number of nodes, only the common part is posed.
void pose_nodes_of(ModelInstance& instance, const ModelAsset& model, const Moments& moments,
                   const Look& look, Query<Transform&, Without<ModelInstance>>& nodes) {
    const float bend = look.bend != nullptr ? look.bend->angle : 0.0f;
    const float rest = look.bend != nullptr ? look.bend->rest_weight : 0.0f;
    const float twist = look.twist != nullptr ? look.twist->angle : 0.0f;
    const std::size_t count = std::min(model.nodes.size(), instance.nodes.size());
    const auto is_upper = [&](std::size_t i) {
        return i < instance.upper_body.size() && instance.upper_body[i] != 0;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const Node& node = model.nodes[i];
        // NOTE: a parent listed at or after its child is ignored: the node is a root.
        const bool has_parent = node.parent && *node.parent < i;
        // This points into the vector that grows below, so it is valid only until the push_back
        // and is taken anew for each node.
        const glm::mat4* parent = has_parent ? &instance.poses[*node.parent] : nullptr;
        const bool upper = is_upper(i);
        // Bend and twist go only to the topmost upper-body nodes, since children inherit them
        // through the parent matrix. In a chain of hip, chest and arm with chest and arm flagged,
        // only the chest is turned; turning the arm too would apply the angle twice.
        const bool top = upper && !(has_parent && is_upper(*node.parent));

        PoseExtras extras;
        extras.fade = moments.fade;
        extras.older_fade = moments.older_fade;
        if (upper) {
            extras.overlay = moments.overlay;
        }
        extras.rest_weight = rest;
        extras.bend = top ? bend : 0.0f;
        NodePose pose = pose_node(node, parent, moments.main, extras, instance.view);
        if (top && twist != 0.0f) {
            // When the turned pose cannot be split into parts, the node keeps its untwisted pose.
            if (const std::optional<NodePose> turned = twisted(pose, node, parent, twist)) {
                pose = *turned;
            }
        }
        // Appended even if the node's entity has no Transform, because later children look their
        // parent up by index.
        instance.poses.push_back(pose.matrix);

        if (auto local = nodes.get(instance.nodes[i])) {
            Transform placed;
            placed.translation = pose.translation;
            placed.rotation = pose.rotation;
            placed.scale = pose.scale;
            // An unchanged placement is not written, so a node at rest is not marked as changed.
            local->set_if_neq(placed);
        }
    }
}

// Turns a posed node about the vertical Z axis through its pivot, then derives the local parts
// that match the turned matrix. With the posed pivot at (10, 0, 50) and a quarter turn, the point
// (12, 0, 50) moves to (10, 2, 50), while the pivot stays in place.
std::optional<NodePose> twisted(const NodePose& pose, const Node& node, const glm::mat4* parent,
                                float twist) {
    const glm::vec3 pivot(node.pivot[0], node.pivot[1], node.pivot[2]);
    const glm::vec3 p = glm::vec3(pose.matrix * glm::vec4(pivot, 1.0f));
    const glm::mat4 turn = glm::translate(glm::mat4(1.0f), p) *
                           glm::rotate(glm::mat4(1.0f), twist, glm::vec3(0.0f, 0.0f, 1.0f)) *
                           glm::translate(glm::mat4(1.0f), -p);
    const glm::mat4 turned = turn * pose.matrix;
    glm::mat4 local = turned;
    if (parent != nullptr) {
        // The negated test also rejects a NaN determinant, before the inverse could spread it to
        // the node.
        if (!(std::abs(glm::determinant(glm::mat3(*parent))) > singular_determinant)) {
            return std::nullopt;
        }
        // The turn was made in model space, so the parent's matrix is taken out again to get the
        // placement relative to the parent.
        local = glm::inverse(*parent) * turned;
    }
    const std::optional<AffineParts> parts = decompose_affine(local);
    if (!parts) {
        return std::nullopt;
    }
    NodePose result;
    result.matrix = turned;
    result.rotation = parts->rotation;
    result.translation = parts->translation;
    result.scale = parts->scale;
    return result;
}

}  // namespace

// Uses the same calculation as the main moment in moments_of, so a caller samples at the time the
// nodes would be posed at, without fades or overlay.
SampleTime main_sample_time(const Wc3Animation& animation, const ModelAsset& model) noexcept {
    return moment(model, clock_ms(animation.clock), animation.sequence, animation.time);
}

}  // namespace vornhall::wc3
