/*
 * Hands out type ids from one atomic counter, the first being 0.
 */
#include "engine/ecs/type_info.hpp"

#include <atomic>

namespace vornhall::ecs::detail {

TypeId next_type_id() noexcept {
    static std::atomic<TypeId> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace vornhall::ecs::detail
