/*
 * Gives transparent items that belong to underlays a sort value made from the underlay's order. At
 * extraction a system fills a map from entity to order, and a hook in the render world's
 * transparent sorting reads that same map.
 */
#include "client/src/underlay/underlay.hpp"

#include <span>

#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"

namespace vornhall::client {
namespace {

using namespace ecs;

void extract_underlays(Query<Entity, const Underlay&> underlays, ResMut<Underlays> extracted) {
    auto& orders = *extracted.get().orders;
    // Rebuilt on each run, so entities that lost their underlay drop out.
    orders.clear();
    for (auto [entity, underlay] : underlays) {
        orders.insert_or_assign(entity.to_bits(), underlay.order);
    }
}

}  // namespace

// Order 0 gives -1,000,000 and order 3 gives -997,000.
float underlay_sort_value(std::uint16_t order) {
    return static_cast<float>(order) * 1000.0f - 1'000'000.0f;
}

void UnderlayPlugin::build(App& app) const {
    auto* world = app.world().get_resource<render::RenderWorld>();
    if (world == nullptr) {
        return;
    }
    Underlays underlays;
    // The hook keeps its own copy of the pointer, so the map must be changed in place; a new map
    // put in the resource would go unseen.
    world->transparent_sort_hooks.push_back(
        [orders = underlays.orders](std::span<render::TransparentItem> items) {
            if (orders->empty()) {
                return;
            }
            for (render::TransparentItem& item : items) {
                if (auto found = orders->find(item.entity); found != orders->end()) {
                    item.sort_value = underlay_sort_value(found->second);
                }
            }
        });
    app.insert_resource(std::move(underlays))
        .add_systems(Extract, system(extract_underlays)
                                  .after(render::RenderSystems::Extract)
                                  .before(render::RenderSystems::Draw));
}

}  // namespace vornhall::client
