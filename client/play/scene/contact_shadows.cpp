/*
 * Places and shrinks the contact shadow discs among each unit's children according to the unit's
 * lift.
 */
#include "client/play/scene/contact_shadows.hpp"

#include <algorithm>

namespace vornhall::play {

using namespace ecs;

namespace {

/// The height from which a disc is at its smallest, metres.
constexpr float smallest_from = 1.1f;

}  // namespace

void follow_contact_shadows(Query<const ZizorUnit&, const Children&> units,
                            Query<const ContactShadowOf&, transform::Transform&> discs) {
    for (auto [unit, children] : units) {
        // A lift of 0.55 m gives 0.75 of the base size.
        const float shrink = 1.0f - 0.5f * std::clamp(unit.lift / smallest_from, 0.0f, 1.0f);
        for (const Entity child : children) {
            // Children without a shadow are passed over.
            auto disc = discs.get(child);
            if (!disc) {
                continue;
            }
            auto [shadow, placed] = *disc;
            transform::Transform next = placed.get();
            // The disc's height is local to the unit, so the lift is taken off again.
            next.translation = glm::vec3(0.0f, shadow_lift - unit.lift, 0.0f);
            next.scale = glm::vec3(shadow.base_size * shrink);
            placed.set_if_neq(next);
        }
    }
}

}  // namespace vornhall::play
