/*
 * Turns attachment requests into parent links and local transforms, then keeps the hung models'
 * visibility in step with their points. A request's name is resolved to a point index, the index
 * is checked against both model and instance, and the placement is queued through the commands
 * together with an Attached marker. That marker takes the entity out of the request query and into
 * the tracking query. Tracking checks the index again on each run, because the target's model can
 * change under it. Both systems fall back to the target's root, where the marker holds no index
 * and tracking leaves the entity alone.
 */
#include "client/wc3/model/attach.hpp"

#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/log.hpp"
#include "engine/core/quoted.hpp"

#include "client/wc3/animation/animate.hpp"
#include "client/wc3/animation/sample.hpp"

namespace vornhall::wc3 {

using namespace vornhall::ecs;
using transform::Transform;
using transform::Visibility;

namespace {

constexpr std::string_view log_module = "wc3::attach";
/// Model units per world unit at a model scale of 1.
constexpr float model_units = 64.0f;

/// Where an entity hangs and the local transform that puts it there.
struct Placement {
    // The node entity for a point, the target itself for the root.
    Entity parent;
    Transform local;
    Attached attached;
};

Placement at_point(const AttachedTo& request, const ModelAsset& model,
                   const ModelInstance& instance, std::size_t index);
Placement at_root(const AttachedTo& request);
bool fits(const ModelAsset& model, const ModelInstance& instance, std::size_t index) noexcept;
void place(Commands& cmds, Entity entity, const Placement& placement);
std::string quoted_name(std::string_view text);

}  // namespace

// Compares plain byte ranges, so the result does not depend on the locale, and every byte of a
// non-ASCII character is dropped.
std::string normalize_key(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c >= 'A' && c <= 'Z') {
            out.push_back(static_cast<char>(c - 'A' + 'a'));
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out.push_back(c);
        }
    }
    // Cut after filtering, so that "Hand - Ref" first becomes "handref" and then "hand". Only one
    // suffix goes: "refref" leaves "ref".
    if (out.ends_with("ref")) {
        out.resize(out.size() - 3);
    }
    return out;
}

// The result is a view into the model's own node name, so it must not outlive the model.
std::string_view attachment_name(const ModelAsset& model, const Attachment& point) noexcept {
    if (point.node >= model.nodes.size()) {
        return {};
    }
    return model.nodes[point.node].name;
}

std::optional<std::size_t> find_attachment_point(const ModelAsset& model, std::string_view name) {
    const auto first_named = [&](std::string_view wanted) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < model.attachments.size(); ++i) {
            const Attachment& point = model.attachments[i];
            // The range test must stay in front of the comparison. A point past the nodes has an
            // empty name, which would otherwise match a request that normalizes to nothing, such
            // as "ref" or "--".
            if (point.node < model.nodes.size() &&
                normalize_key(attachment_name(model, point)) == wanted) {
                return i;
            }
        }
        return std::nullopt;
    };
    const std::string wanted = normalize_key(name);
    if (const std::optional<std::size_t> found = first_named(wanted)) {
        return found;
    }
    // Tried only after the exact name failed, and in one direction: a request for "head" never
    // falls back to "overhead".
    if (wanted == "overhead") {
        return first_named("head");
    }
    return std::nullopt;
}

void attach_models(Query<Entity, const AttachedTo&, Without<Attached>> requests,
                   Query<const ModelInstance&> instances, Res<asset::Assets<ModelAsset>> models,
                   Commands cmds) {
    for (auto [entity, request] : requests) {
        // Skipping leaves the entity without Attached, so the request query yields it again on the
        // next run; that is how a request waits.
        const auto instance = instances.get(request.target);
        if (!instance) {
            continue;
        }
        const ModelAsset* model = models->get(instance->model);
        if (model == nullptr) {
            continue;
        }
        const std::optional<std::size_t> found = find_attachment_point(*model, request.point);
        if (!found) {
            log::warn(log_module, "{} has no attachment point {}; attaching at its root",
                      model->name, quoted_name(request.point));
            place(cmds, entity, at_root(request));
            continue;
        }
        // The name search looks only at the model's nodes. The instance has its own node list,
        // which may be shorter, and at_point indexes both without checks.
        if (!fits(*model, *instance, *found)) {
            log::warn(log_module,
                      "{}: attachment point {} lies on a node its instance lacks; attaching at "
                      "its root",
                      model->name, quoted_name(request.point));
            place(cmds, entity, at_root(request));
            continue;
        }
        place(cmds, entity, at_point(request, *model, *instance, *found));
    }
}

void track_attachment_visibility(
    Query<Entity, const AttachedTo&, Attached&, Visibility&> hangers,
    Query<const ModelInstance&, const Wc3Animation&> targets,
    Res<asset::Assets<ModelAsset>> models, Commands cmds) {
    for (auto [entity, request, attached, visibility] : hangers) {
        // No index means the entity hangs at the root, where no track applies.
        if (!attached.get().point) {
            continue;
        }
        auto target = targets.get(request.target);
        if (!target) {
            continue;
        }
        const auto& [instance, animation] = *target;
        const ModelAsset* model = models->get(instance.model);
        if (model == nullptr) {
            continue;
        }
        const std::size_t index = *attached.get().point;
        if (!fits(*model, instance, index)) {
            // NOTE: the target's model was swapped since the attachment was made.
            log::warn(log_module,
                      "{}: attachment point {} no longer fits the model; attaching at its root",
                      model->name, quoted_name(request.point));
            // The new Attached replaces the old one and has no index, so once the command is
            // applied later runs skip this entity and the warning is not repeated.
            place(cmds, entity, at_root(request));
            continue;
        }
        const Attachment& point = model->attachments[index];
        Visibility::Mode mode = Visibility::Mode::Inherited;
        if (point.visibility) {
            const float shown =
                sample_scalar_track(*point.visibility, main_sample_time(animation, *model), 1.0f);
            // NOTE: a value that is not a number hides, like 0.
            mode = shown > 0.0f ? Visibility::Mode::Inherited : Visibility::Mode::Hidden;
        }
        // Writes only when the mode differs, so a steady state does not count as a change to the
        // component.
        visibility.set_if_neq(Visibility{mode});
    }
}

namespace {

// The caller must have passed the index through fits; neither the attachment nor the node lists
// are checked here.
Placement at_point(const AttachedTo& request, const ModelAsset& model,
                   const ModelInstance& instance, std::size_t index) {
    const std::uint16_t node = model.attachments[index].node;
    const Vec3& pivot = model.nodes[node].pivot;
    Placement placement;
    placement.parent = instance.nodes[node];
    // NOTE: the world's up axis (Y) lies along the model's Z once turned +90° about X.
    placement.local.translation = {pivot[0], pivot[1], pivot[2] + model_units * request.lift};
    placement.local.rotation =
        glm::angleAxis(std::numbers::pi_v<float> / 2.0f, glm::vec3(1.0f, 0.0f, 0.0f));
    // Children of a node live in model units. A scale of 2 gives 128 here, while a lift of 0.5
    // adds 32 to the pivot's Z whatever the scale is.
    placement.local.scale = glm::vec3(model_units * request.scale);
    placement.attached.point = index;
    return placement;
}

// The target entity itself works in world units with Y up, so there is no factor of 64 and no
// turn: a lift of 0.5 stays 0.5 along Y. The attached index is left empty on purpose, as tracking
// tests for it.
Placement at_root(const AttachedTo& request) {
    Placement placement;
    placement.parent = request.target;
    placement.local.translation = {0.0f, request.lift, 0.0f};
    placement.local.scale = glm::vec3(request.scale);
    return placement;
}

/// Whether attachment point `index` and its node exist in both the model and the instance.
bool fits(const ModelAsset& model, const ModelInstance& instance, std::size_t index) noexcept {
    // Must come first, since the node number is read from the attachment at this index.
    if (index >= model.attachments.size()) {
        return false;
    }
    const std::size_t node = model.attachments[index].node;
    return node < model.nodes.size() && node < instance.nodes.size();
}

// Parent, transform and marker are queued in one chain, so an entity is not marked as attached
// without also getting the parent and transform that go with it.
void place(Commands& cmds, Entity entity, const Placement& placement) {
    cmds.entity(entity).set_parent(placement.parent).insert(placement.local, placement.attached);
}

std::string quoted_name(std::string_view text) {
    std::string out;
    append_quoted(out, text, NulEscape::Short);
    return out;
}

}  // namespace

}  // namespace vornhall::wc3
