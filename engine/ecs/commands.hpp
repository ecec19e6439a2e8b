#pragma once
// Commands: deferred world changes queued by a system and applied right after it runs
// (so before any system ordered after it). A command on a dead entity does nothing.
// `spawn` hands out the new id at once, so it can be stored before the spawn applies.

#include <string>
#include <type_traits>
#include <utility>

#include "engine/ecs/world.hpp"

namespace vornhall::ecs {

class Commands;

/// Commands for one entity; methods chain.
class EntityCommands {
public:
    EntityCommands(Commands& commands, Entity entity) noexcept
        : commands_(&commands), entity_(entity) {}

    /// The entity's id (valid at once, even before a spawn is applied).
    [[nodiscard]] Entity id() const noexcept { return entity_; }
    /// Inserts components, replacing existing values.
    template <class... Cs>
    EntityCommands& insert(Cs&&... components);
    /// Inserts the components the entity does not have yet.
    template <class... Cs>
    EntityCommands& insert_if_new(Cs&&... components);
    /// Removes the listed components where present.
    template <class... Cs>
    EntityCommands& remove();
    /// Despawns the entity and its descendants.
    void despawn();
    /// Despawns the entity's descendants and keeps the entity.
    EntityCommands& despawn_descendants();
    /// Attaches the entity under `parent` (a refused relation is reported as an error).
    EntityCommands& set_parent(Entity parent);
    /// Detaches the entity from its parent.
    EntityCommands& remove_parent();
    /// Spawns a child with the given components; returns the child's commands.
    template <class... Cs>
    EntityCommands with_child(Cs&&... components);
    /// Adds an observer of events targeted at this entity (first parameter `Trigger<E>`).
    template <class F>
    EntityCommands& observe(F&& observer);

private:
    Commands* commands_;
    Entity entity_;
};

/// The deferred-command system parameter.
class Commands {
public:
    Commands(World& world, CommandQueue& queue) noexcept : world_(&world), queue_(&queue) {}

    /// Reserves an entity and queues inserting the components.
    template <class... Cs>
    EntityCommands spawn(Cs&&... components) {
        Entity e = world_->spawn_empty();
        EntityCommands commands(*this, e);
        if constexpr (sizeof...(Cs) > 0) {
            commands.insert(std::forward<Cs>(components)...);
        }
        return commands;
    }
    /// Commands for an existing entity.
    [[nodiscard]] EntityCommands entity(Entity e) noexcept { return EntityCommands(*this, e); }
    /// Despawns `e` and its descendants.
    void despawn(Entity e) {
        push([e](World& w) { w.despawn(e); });
    }
    /// Inserts or replaces resource `T`.
    template <class T>
    void insert_resource(T value) {
        push([value = std::move(value)](World& w) mutable { w.insert_resource(std::move(value)); });
    }
    /// Inserts a default `T` unless present.
    template <class T>
    void init_resource() {
        push([](World& w) { w.init_resource<T>(); });
    }
    template <class T>
    void remove_resource() {
        push([](World& w) { w.remove_resource<T>(); });
    }
    /// Writes a message when applied.
    template <class E>
    void write_message(E message) {
        push([m = std::move(message)](World& w) mutable { w.write_message(std::move(m)); });
    }
    /// Triggers a global event when applied.
    template <class E>
    void trigger(E event) {
        push([ev = std::move(event)](World& w) mutable { w.trigger(std::move(ev)); });
    }
    /// Triggers an event at `target` when applied.
    template <class E>
    void trigger_target(E event, Entity target) {
        push([ev = std::move(event), target](World& w) mutable {
            if (w.is_alive(target)) {
                w.trigger_target(std::move(ev), target);
            }
        });
    }

    // NOTE: a one-shot system's failure is reported by the world itself, so the commands below
    // drop the result.

    /// Runs a registered one-shot system when applied.
    void run_system(SystemId<void> id) {
        push([id](World& w) { (void)w.run_system(id); });
    }
    /// Runs a registered one-shot system with its input when applied.
    template <class I>
    void run_system_with(SystemId<I> id, I input) {
        push([id, input = std::move(input)](World& w) mutable {
            (void)w.run_system_with(id, std::move(input));
        });
    }
    /// Runs `system` (registered once per function) when applied.
    template <class F>
    void run_system_cached(F system) {
        push([system](World& w) mutable { (void)w.run_system(w.register_system_cached(system)); });
    }
    /// Runs `system` (registered once per function) with `input` when applied.
    template <class F, class I>
    void run_system_cached_with(F system, I input) {
        push([system, input = std::move(input)](World& w) mutable {
            (void)w.run_system_with(w.register_system_cached(system), std::move(input));
        });
    }
    /// Queues any world operation: `void(World&)` or `SystemResult(World&)`.
    template <class F>
    void queue(F command) {
        if constexpr (std::is_void_v<std::invoke_result_t<F&, World&>>) {
            push(std::move(command));
        } else {
            push([command = std::move(command)](World& w) mutable {
                auto result = command(w);
                if (!result) {
                    w.report_error({"command", "queued command"}, result.error());
                }
            });
        }
    }
    /// Queues a raw command (internal to `EntityCommands`).
    void push(Command command) { queue_->push(std::move(command)); }
    [[nodiscard]] World& world_for_reservation() noexcept { return *world_; }

private:
    World* world_;
    CommandQueue* queue_;
};

template <class... Cs>
EntityCommands& EntityCommands::insert(Cs&&... components) {
    Entity e = entity_;
    commands_->push([e, ... cs = std::forward<Cs>(components)](World& w) mutable {
        w.insert(e, std::move(cs)...);
    });
    return *this;
}

template <class... Cs>
EntityCommands& EntityCommands::insert_if_new(Cs&&... components) {
    Entity e = entity_;
    commands_->push([e, ... cs = std::forward<Cs>(components)](World& w) mutable {
        w.insert_if_new(e, std::move(cs)...);
    });
    return *this;
}

template <class... Cs>
EntityCommands& EntityCommands::remove() {
    Entity e = entity_;
    commands_->push([e](World& w) { w.remove<Cs...>(e); });
    return *this;
}

inline void EntityCommands::despawn() { commands_->despawn(entity_); }

inline EntityCommands& EntityCommands::set_parent(Entity parent) {
    Entity e = entity_;
    commands_->push([e, parent](World& w) {
        if (!w.is_alive(e)) {
            return;
        }
        SystemResult result = w.set_parent(e, parent);
        if (!result) {
            w.report_error({"command", "set_parent"}, result.error());
        }
    });
    return *this;
}

inline EntityCommands& EntityCommands::despawn_descendants() {
    Entity e = entity_;
    commands_->push([e](World& w) { w.despawn_descendants(e); });
    return *this;
}

inline EntityCommands& EntityCommands::remove_parent() {
    Entity e = entity_;
    commands_->push([e](World& w) { w.remove_parent(e); });
    return *this;
}

template <class... Cs>
EntityCommands EntityCommands::with_child(Cs&&... components) {
    EntityCommands child = commands_->spawn(std::forward<Cs>(components)...);
    child.set_parent(entity_);
    return child;
}

template <class F>
EntityCommands& EntityCommands::observe(F&& observer) {
    Entity e = entity_;
    commands_->push([e, observer = std::forward<F>(observer)](World& w) mutable {
        if (w.is_alive(e)) {
            w.observe(e, std::move(observer));
        }
    });
    return *this;
}

}  // namespace vornhall::ecs
