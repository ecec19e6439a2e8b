#pragma once
// Events delivered to observers. An event is any type; one that declares
// `static constexpr bool propagates = true;` travels from its target up through the
// target's ancestors until an observer stops it. Component lifecycle events `OnAdd<T>`,
// `OnInsert<T>` and `OnRemove<T>` are triggered by the world itself.

#include "engine/ecs/entity.hpp"

namespace vornhall::ecs {

/// Triggered when an entity gets a `T` it did not have (after the value is stored).
template <class T>
struct OnAdd {};
/// Triggered on every insert of a `T`, new or replacing (after `OnAdd`).
template <class T>
struct OnInsert {};
/// Triggered before an entity loses its `T` (removal or despawn); the value is still readable.
template <class T>
struct OnRemove {};

/// True for event types that travel up to ancestors.
template <class E>
inline constexpr bool propagates_v = requires { requires E::propagates; };

/// What an observer gets as its first parameter: the event and where it is now.
template <class E>
class Trigger {
public:
    Trigger(E* event, Entity target, bool* propagate) noexcept
        : event_(event), target_(target), original_(target), propagate_(propagate) {}

    /// The event; observers may modify it for those that run after them.
    [[nodiscard]] E& event() const noexcept { return *event_; }
    [[nodiscard]] E* operator->() const noexcept { return event_; }
    [[nodiscard]] E& operator*() const noexcept { return *event_; }
    /// The entity the event is at now (null for a global event).
    [[nodiscard]] Entity target() const noexcept { return target_; }
    /// The entity the event was first triggered on.
    [[nodiscard]] Entity original_target() const noexcept { return original_; }
    /// Stops (false) or continues (true) travel to the parent after this entity's observers.
    void propagate(bool on) const noexcept { *propagate_ = on; }

    /// Moves the trigger one step up (world internal).
    void retarget(Entity target) noexcept { target_ = target; }

private:
    E* event_;
    Entity target_;
    Entity original_;
    bool* propagate_;
};

}  // namespace vornhall::ecs
