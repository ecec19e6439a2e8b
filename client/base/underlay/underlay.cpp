#include "client/base/underlay/underlay.hpp"

#include <span>
#include <utility>

#include "engine/core/hash.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"

namespace vornhall::base {
namespace {

using namespace ecs;

void extract_underlays(Query<Entity, const Underlay&> underlays, ResMut<Underlays> extracted);

/// A number for the underlays' orders, equal for equal maps whatever their iteration order.
std::uint64_t orders_state(const std::unordered_map<std::uint64_t, std::uint16_t>& orders);

void extract_underlays(Query<Entity, const Underlay&> underlays, ResMut<Underlays> extracted) {
    auto& orders = *extracted.get().orders;
    orders.clear();
    for (auto [entity, underlay] : underlays) {
        orders.insert_or_assign(entity.to_bits(), underlay.order);
    }
}

std::uint64_t orders_state(const std::unordered_map<std::uint64_t, std::uint16_t>& orders) {
    // NOTE: a sum of mixed entries, so that the map's order does not matter.
    std::uint64_t sum = orders.size();
    for (const auto& [entity, order] : orders) {
        sum += splitmix64_mix((entity ^ (static_cast<std::uint64_t>(order) << 48)) +
                              SplitMix64::step + order);
    }
    return sum;
}

}  // namespace

float underlay_sort_value(std::uint16_t order) {
    return static_cast<float>(order) * 1000.0f - 1'000'000.0f;
}

void UnderlayPlugin::build(App& app) const {
    auto* world = app.world().get_resource<render::RenderWorld>();
    if (world == nullptr) {
        return;
    }
    Underlays underlays;
    render::TransparentSortHook hook;
    hook.sort = [orders = underlays.orders](std::span<render::TransparentItem> items) {
        if (orders->empty()) {
            return;
        }
        for (render::TransparentItem& item : items) {
            if (auto found = orders->find(item.entity); found != orders->end()) {
                item.sort_value = underlay_sort_value(found->second);
            }
        }
    };
    // NOTE: the orders are all the hook reads, so an unchanged frame need not be drawn again.
    hook.state = [orders = underlays.orders] { return orders_state(*orders); };
    world->transparent_sort_hooks.push_back(std::move(hook));
    app.insert_resource(std::move(underlays))
        .add_systems(Extract, system(extract_underlays)
                                  .after(render::RenderSystems::Extract)
                                  .before(render::RenderSystems::Draw));
}

}  // namespace vornhall::base
