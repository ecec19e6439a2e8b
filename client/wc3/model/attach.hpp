#pragma once
// Attachments: a model that hangs on a named attachment point of another entity's model (an
// effect over a head, a weapon in a hand). The hanging entity carries its own `Wc3Model` and
// an `AttachedTo` request; once the target's instance and model are there, `attach_models`
// makes it a child of the node entity that carries the point (or of the target itself when
// the model has no such point) and marks it `Attached`. From then on transform propagation
// moves it with the node, and `track_attachment_visibility` shows or hides it from the
// point's visibility track.
//
//     cmds.spawn(Wc3Model{"abilities/spells/mark.mdx"}, AttachedTo{"overhead", unit});
//
// `attach_models` runs in the Update model chain after the team colours; the visibility step
// is the last of the posing chain, before transform propagation.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/asset/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system.hpp"
#include "engine/transform/transform.hpp"

#include "client/wc3/format/model.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::wc3 {

/// A request to hang this entity's model on an attachment point of `target`'s model
/// (component; added by the feature that wants the attachment).
struct AttachedTo {
    /// The point's name as the model names it ("overhead", "hand left"); compared after
    /// `normalize_key`, so case, spaces and a final "ref" do not count.
    std::string point;
    /// The entity whose model instance carries the point.
    ecs::Entity target;
    /// Uniform scale of the hanging model (default 1, its natural size).
    float scale = 1.0f;
    /// Raise along the up axis in world units for a target at its natural size, not
    /// multiplied by `scale` (default 0: at the point).
    float lift = 0.0f;
    bool operator==(const AttachedTo&) const = default;
};

/// The attachment is made (component added by `attach_models`; remove it to place the entity
/// again).
struct Attached {
    /// Index into the target model's attachment points; none when hung at the target's root.
    std::optional<std::size_t> point;
    bool operator==(const Attached&) const = default;
};

/// A name reduced for comparison: only ASCII letters and digits, lower-cased, without a final
/// "ref" ("Hand Left Ref" and "hand left" both give "handleft"; "ref" gives "").
[[nodiscard]] std::string normalize_key(std::string_view text);

/// The name of an attachment point: the name of the node that carries it; empty when its node
/// index lies past the model's nodes.
[[nodiscard]] std::string_view attachment_name(const ModelAsset& model,
                                               const Attachment& point) noexcept;

/// Index of the first attachment point whose name matches `name` after `normalize_key`; for
/// "overhead" without such a point, the first "head" point. Points whose node lies past the
/// model's nodes have no name and match nothing. Never fails, logs nothing.
[[nodiscard]] std::optional<std::size_t> find_attachment_point(const ModelAsset& model,
                                                               std::string_view name);

/// Update, model chain: hangs every requesting entity whose target's model has loaded on its
/// point, or at the target's root with the warning "{model} has no attachment point {name};
/// attaching at its root". A request whose target or model is missing waits, silently.
void attach_models(ecs::Query<ecs::Entity, const AttachedTo&, ecs::Without<Attached>> requests,
                   ecs::Query<const ModelInstance&> instances,
                   ecs::Res<asset::Assets<ModelAsset>> models, ecs::Commands cmds);

/// PostUpdate, posing chain: shows (inherited) or hides every model hung on a point from the
/// point's visibility track at the target's current moment; a point without a track shows it.
/// Models hung at the root keep their visibility. A point that no longer fits the target's
/// model (swapped since) hangs the model at the root with one warning.
void track_attachment_visibility(
    ecs::Query<ecs::Entity, const AttachedTo&, Attached&, transform::Visibility&> hangers,
    ecs::Query<const ModelInstance&, const Wc3Animation&> targets,
    ecs::Res<asset::Assets<ModelAsset>> models, ecs::Commands cmds);

}  // namespace vornhall::wc3
