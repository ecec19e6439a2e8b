#pragma once
// The world: entities, their components, resources, observers and registered one-shot
// systems. Systems normally reach it through their parameters (queries, resources,
// commands); tests and exclusive systems use it directly. Include "engine/ecs/ecs.hpp",
// which also defines the members that build systems (observers, one-shot systems).
//
// Sections: Entities · Components · Hierarchy · Resources · Messages · Ticks and change
// tracking · Observers and events · One-shot systems · Deferred commands · Errors

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/ecs/change.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/event.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/log.hpp"
#include "engine/ecs/message.hpp"
#include "engine/ecs/storage.hpp"
#include "engine/ecs/type_info.hpp"

namespace vornhall::ecs {

class System;
template <class... Ts>
class Query;

/// What a system, run condition, observer or command returns when it may fail.
using SystemResult = std::expected<void, std::string>;

/// Names the failing item for the error handler: `kind` is "system", "condition",
/// "observer" or "command".
struct ErrorContext {
    std::string_view kind;
    std::string_view name;
};

/// Receives every error returned by a system, run condition, observer or command.
using ErrorHandler = std::function<void(const ErrorContext&, std::string_view error)>;

/// The default handler: logs "{kind} {name} failed: {error}" at WARN; the frame goes on.
void warn_handler(const ErrorContext& context, std::string_view error);

/// Id of a registered one-shot system taking input `I` (`void`: no input).
template <class I = void>
struct SystemId {
    std::uint32_t index = UINT32_MAX;
    bool operator==(const SystemId&) const = default;
};

/// Components a component brings along: declare `using Requires = std::tuple<B, C>;`
/// inside `A`, and inserting a new `A` also inserts a default `B` and `C` where absent.
template <class T>
struct RequiredComponents {
    using type = std::tuple<>;
};
template <class T>
    requires requires { typename T::Requires; }
struct RequiredComponents<T> {
    using type = typename T::Requires;
};

/// The whole state of the entity-component system.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- Entities ---

    /// A new entity without components.
    Entity spawn_empty();
    /// A new entity with the given components.
    template <class... Cs>
    Entity spawn(Cs&&... components) {
        Entity e = spawn_empty();
        insert(e, std::forward<Cs>(components)...);
        return e;
    }
    /// True while `e` names a live entity (false for null and stale ids).
    [[nodiscard]] bool is_alive(Entity e) const noexcept {
        return e.index < entities_.size() && entities_[e.index].alive &&
               entities_[e.index].generation == e.generation;
    }
    /// Despawns `e` and all its descendants; a dead id is a no-op.
    void despawn(Entity e);
    /// Despawns `e`'s descendants and keeps `e` (a panel emptied before refilling).
    void despawn_descendants(Entity e);
    /// Number of live entities.
    [[nodiscard]] std::size_t entity_count() const noexcept { return live_count_; }
    /// Size of the entity table (live and free slots), for whole-world iteration.
    [[nodiscard]] std::uint32_t entity_capacity() const noexcept {
        return static_cast<std::uint32_t>(entities_.size());
    }
    /// The live entity in table slot `index`, or null.
    [[nodiscard]] Entity entity_at(std::uint32_t index) const noexcept {
        const EntitySlot& slot = entities_[index];
        return slot.alive ? Entity{index, slot.generation} : Entity::null();
    }

    // --- Components ---

    /// Inserts components into `e`, replacing existing values; a dead id is a no-op.
    template <class... Cs>
    void insert(Entity e, Cs&&... components) {
        if (!is_alive(e)) {
            return;
        }
        (insert_one<std::remove_cvref_t<Cs>>(e, std::forward<Cs>(components), false), ...);
    }
    /// Inserts only the components `e` does not have yet.
    template <class... Cs>
    void insert_if_new(Entity e, Cs&&... components) {
        if (!is_alive(e)) {
            return;
        }
        (insert_one<std::remove_cvref_t<Cs>>(e, std::forward<Cs>(components), true), ...);
    }
    /// Removes the listed components from `e` where present.
    template <class... Cs>
    void remove(Entity e) {
        (remove_one<Cs>(e), ...);
    }
    /// `e`'s component, or null.
    template <class T>
    [[nodiscard]] const T* get(Entity e) const noexcept {
        const Storage<T>* s = storage<T>();
        return s != nullptr ? const_cast<Storage<T>*>(s)->find(e) : nullptr;
    }
    /// Change-detected mutable access to `e`'s component (empty when absent).
    template <class T>
    [[nodiscard]] Mut<T> get_mut(Entity e) noexcept {
        Storage<T>* s = storage<T>();
        std::uint32_t slot = s != nullptr ? s->slot_of(e) : no_slot;
        if (slot == no_slot) {
            return {};
        }
        return {&s->at(slot), &s->changed_at(slot), &s->added_at(slot), &s->writes, 0,
                change_tick_};
    }
    template <class T>
    [[nodiscard]] bool has(Entity e) const noexcept {
        const Storage<T>* s = storage<T>();
        return s != nullptr && s->contains(e);
    }
    /// The storage of `T`, or null when no `T` was ever stored.
    template <class T>
    [[nodiscard]] Storage<T>* storage() noexcept {
        TypeId id = type_id<T>();
        return id < storages_.size() ? static_cast<Storage<T>*>(storages_[id].get()) : nullptr;
    }
    template <class T>
    [[nodiscard]] const Storage<T>* storage() const noexcept {
        return const_cast<World*>(this)->storage<T>();
    }
    /// The storage of `T`, created empty when missing.
    template <class T>
    Storage<T>& storage_or_create();
    /// A query over the whole world that treats everything as added since the start.
    template <class... Ts>
    [[nodiscard]] Query<Ts...> query();

    // --- Hierarchy ---

    /// Makes `child` a child of `parent` (detaching it from its old parent). Refused when
    /// either is dead, they are the same entity, or `parent` descends from `child`.
    SystemResult set_parent(Entity child, Entity parent);
    /// Detaches `child` from its parent, if any.
    void remove_parent(Entity child);
    /// `e`'s parent or null.
    [[nodiscard]] Entity parent_of(Entity e) const noexcept {
        const Parent* p = get<Parent>(e);
        return p != nullptr ? p->entity : Entity::null();
    }
    /// `e`'s children (empty when none).
    [[nodiscard]] std::span<const Entity> children_of(Entity e) const noexcept {
        const Children* c = get<Children>(e);
        return c != nullptr ? std::span<const Entity>(c->list) : std::span<const Entity>{};
    }
    /// `e`'s parent, grandparent and so on up to the root.
    [[nodiscard]] std::vector<Entity> ancestors(Entity e) const;
    /// `e`'s descendants in breadth-first order (not including `e`).
    [[nodiscard]] std::vector<Entity> descendants(Entity e) const;

    // --- Resources ---

    /// Inserts or replaces resource `T`.
    template <class T>
    T& insert_resource(T value) {
        return emplace_resource<T>(std::move(value));
    }
    /// Constructs resource `T` in place (replacing any value); for types that cannot move.
    template <class T, class... Args>
    T& emplace_resource(Args&&... args);
    /// Inserts a default `T` unless one exists; returns the resource.
    template <class T>
    T& init_resource() {
        if (T* existing = get_resource<T>()) {
            return *existing;
        }
        return emplace_resource<T>();
    }
    template <class T>
    [[nodiscard]] bool has_resource() const noexcept {
        return const_cast<World*>(this)->get_resource<T>() != nullptr;
    }
    /// Resource `T`, or null.
    template <class T>
    [[nodiscard]] T* get_resource() noexcept {
        ResourceSlot* slot = resource_slot(type_id<T>());
        return slot != nullptr ? static_cast<T*>(slot->value) : nullptr;
    }
    /// Resource `T`; it must exist.
    template <class T>
    [[nodiscard]] T& resource() {
        T* value = get_resource<T>();
        if (value == nullptr) {
            detail::fatal(std::string("the resource ") + std::string(short_type_name<T>()) +
                          " does not exist");
        }
        return *value;
    }
    /// Change-detected mutable access to resource `T` (empty when absent).
    template <class T>
    [[nodiscard]] Mut<T> resource_mut() noexcept {
        ResourceSlot* slot = resource_slot(type_id<T>());
        if (slot == nullptr) {
            return {};
        }
        return {static_cast<T*>(slot->value), &slot->ticks, &slot->writes, 0, change_tick_};
    }
    /// Removes resource `T` if present.
    template <class T>
    void remove_resource() {
        remove_resource_raw(type_id<T>());
    }

    /// One resource's storage (internal to system parameters).
    struct ResourceSlot {
        void* value = nullptr;
        void (*destroy)(void*) = nullptr;
        ComponentTicks ticks;
        WriteLog writes;
        std::string_view name;
    };
    [[nodiscard]] ResourceSlot* resource_slot(TypeId id) noexcept {
        return id < resources_.size() && resources_[id].value != nullptr ? &resources_[id]
                                                                         : nullptr;
    }

    // --- Messages ---

    /// Registers message type `E` (its `Messages<E>` resource and its per-frame update).
    template <class E>
    void add_message() {
        if (has_resource<Messages<E>>()) {
            return;
        }
        init_resource<Messages<E>>();
        message_updaters_.push_back([](World& world) { world.resource<Messages<E>>().update(); });
    }
    /// Writes a message of a registered type.
    template <class E>
    void write_message(E message) {
        resource<Messages<E>>().write(std::move(message));
    }
    /// Advances every message buffer by one frame (the app calls this at frame start).
    void update_messages();

    // --- Ticks and change tracking ---

    [[nodiscard]] Tick change_tick() const noexcept { return change_tick_; }
    /// Starts a new tick and returns it (each system run gets its own).
    Tick increment_change_tick() noexcept { return ++change_tick_; }
    /// Drops removal records older than the previous call (the app calls it each frame).
    void clear_trackers();
    /// Entities that lost component `T` after tick `since`.
    template <class T>
    [[nodiscard]] std::vector<Entity> removed_since(Tick since) const {
        std::vector<Entity> out;
        if (const Storage<T>* s = storage<T>()) {
            for (const auto& [e, tick] : s->removed) {
                if (tick > since) {
                    out.push_back(e);
                }
            }
        }
        return out;
    }
    /// Total number of counted writes to components and resources so far.
    [[nodiscard]] std::uint64_t write_count() const noexcept;
    /// Counted writes per component and resource type name (only those with writes).
    [[nodiscard]] std::vector<std::pair<std::string_view, std::uint64_t>> write_counts() const;

    // --- Observers and events ---

    /// Triggers a global event (no target) for the observers of `E`.
    template <class E>
    void trigger(E event) {
        trigger_target(std::move(event), Entity::null());
    }
    /// Triggers `event` at `target`: its observers, then (for propagating events) its
    /// ancestors' in turn, until one stops it. Global observers of `E` run at each step.
    template <class E>
    void trigger_target(E event, Entity target);
    /// Adds a global observer; its first parameter is `Trigger<E>`.
    template <class F>
    std::uint32_t add_observer(F&& observer);
    /// Adds an observer of events targeted at `e`; removed when `e` is despawned. A dead
    /// `e` gets none (the result is then UINT32_MAX).
    template <class F>
    std::uint32_t observe(Entity e, F&& observer);
    /// True when some observer of event type `event` exists.
    [[nodiscard]] bool has_observers(TypeId event) const noexcept {
        return event < observers_.size() && observers_[event].count > 0;
    }

    // --- One-shot systems ---

    /// Registers a one-shot system; each call registers a new instance.
    template <class F>
    auto register_system(F&& system);
    /// Registers `system` once per function: the same function gives the same id.
    template <class F>
    auto register_system_cached(F&& system);
    /// Runs a registered one-shot system and applies its commands.
    SystemResult run_system(SystemId<void> id) { return run_system_raw(id.index, nullptr); }
    /// Runs a registered one-shot system with its input.
    template <class I>
    SystemResult run_system_with(SystemId<I> id, I input) {
        return run_system_raw(id.index, &input);
    }
    /// Runs a system once. A plain function runs through its cached registration; any other
    /// callable (a lambda with its captures) is built afresh for this run, so each call sees
    /// its own captures.
    template <class F>
    SystemResult run_system_once(F&& system);

    // --- Deferred commands ---

    /// The world's own command queue, applied by `flush`.
    [[nodiscard]] CommandQueue& commands() noexcept { return queue_; }
    /// Applies the world's own command queue.
    void flush();

    // --- Errors ---

    void set_error_handler(ErrorHandler handler) { error_handler_ = std::move(handler); }
    /// Hands an error to the error handler.
    void report_error(const ErrorContext& context, std::string_view error) const {
        error_handler_(context, error);
    }

    // --- Internal: used by system parameters and the observer machinery ---

    void run_observers(TypeId event, Entity target, void* trigger);
    SystemResult run_system_raw(std::uint32_t index, const void* input);
    /// Initialises, runs and drops `system`, applying its commands.
    SystemResult run_unregistered_system(std::unique_ptr<System> system);
    std::uint32_t add_observer_raw(TypeId event, Entity watched, std::unique_ptr<System> system);
    std::uint32_t add_one_shot_raw(std::unique_ptr<System> system, const void* key);

private:
    struct EntitySlot {
        std::uint32_t generation = 0;
        bool alive = false;
        bool observed = false;
    };
    struct ObserverSlot {
        std::unique_ptr<System> system;
        TypeId event = 0;
        Entity watched;
        bool alive = true;
    };
    struct EventObservers {
        std::vector<std::uint32_t> global;
        std::unordered_map<Entity, std::vector<std::uint32_t>> scoped;
        std::size_t count = 0;
    };
    struct OneShotSlot {
        std::unique_ptr<System> system;
        bool initialized = false;
    };
    struct StorageEntry {
        void (*fire_remove)(World&, Entity) = nullptr;
    };

    template <class T>
    void insert_one(Entity e, T value, bool only_if_new);
    template <class T>
    void remove_one(Entity e);
    template <class Tuple, std::size_t... I>
    void insert_required([[maybe_unused]] Entity e, std::index_sequence<I...>) {
        (insert_one<std::tuple_element_t<I, Tuple>>(e, std::tuple_element_t<I, Tuple>{}, true),
         ...);
    }
    void despawn_one(Entity e);
    void remove_resource_raw(TypeId id);
    void drop_observers_of(Entity e);
    void collect_dead_observers();

    std::vector<EntitySlot> entities_;
    std::vector<std::uint32_t> free_;
    std::size_t live_count_ = 0;
    std::vector<std::unique_ptr<StorageBase>> storages_;
    std::vector<StorageEntry> storage_entries_;
    std::vector<ResourceSlot> resources_;
    std::vector<void (*)(World&)> message_updaters_;
    std::vector<std::unique_ptr<ObserverSlot>> observer_slots_;
    std::vector<EventObservers> observers_;
    int trigger_depth_ = 0;
    /// Observers dropped since their systems were last freed (freed outside triggers).
    std::vector<std::uint32_t> dead_observers_;
    std::vector<OneShotSlot> one_shots_;
    std::unordered_map<const void*, std::uint32_t> cached_one_shots_;
    CommandQueue queue_;
    bool flushing_ = false;
    Tick change_tick_ = 1;
    Tick trackers_tick_ = 0;
    /// Changes of any storage's dense order (what a running query iteration watches).
    MoveCount storage_moves_ = 0;
    ErrorHandler error_handler_ = warn_handler;
};

// --- Template definitions ---

template <class T>
Storage<T>& World::storage_or_create() {
    TypeId id = type_id<T>();
    if (id >= storages_.size()) {
        storages_.resize(id + 1);
        storage_entries_.resize(id + 1);
    }
    if (!storages_[id]) {
        storages_[id] = std::make_unique<Storage<T>>();
        storages_[id]->count_moves_in(&storage_moves_);
        storage_entries_[id].fire_remove = [](World& world, Entity e) {
            if (world.has_observers(type_id<OnRemove<T>>())) {
                world.trigger_target(OnRemove<T>{}, e);
            }
        };
    }
    return static_cast<Storage<T>&>(*storages_[id]);
}

template <class T, class... Args>
T& World::emplace_resource(Args&&... args) {
    TypeId id = type_id<T>();
    if (id >= resources_.size()) {
        resources_.resize(id + 1);
    }
    ResourceSlot& slot = resources_[id];
    if (slot.value != nullptr) {
        slot.destroy(slot.value);
        slot.value = nullptr;
    } else {
        slot.ticks.added = change_tick_;
    }
    slot.value = new T(std::forward<Args>(args)...);
    slot.destroy = [](void* p) { delete static_cast<T*>(p); };
    slot.ticks.changed = change_tick_;
    slot.name = short_type_name<T>();
    ++slot.writes.count;
    slot.writes.last_changed = change_tick_;
    return *static_cast<T*>(slot.value);
}

template <class T>
void World::insert_one(Entity e, T value, bool only_if_new) {
    Storage<T>& s = storage_or_create<T>();
    if (only_if_new && s.contains(e)) {
        return;
    }
    bool added = s.put(e, std::move(value), change_tick_);
    if (added) {
        using Required = typename RequiredComponents<T>::type;
        insert_required<Required>(e, std::make_index_sequence<std::tuple_size_v<Required>>{});
        if (has_observers(type_id<OnAdd<T>>())) {
            trigger_target(OnAdd<T>{}, e);
        }
    }
    if (has_observers(type_id<OnInsert<T>>())) {
        trigger_target(OnInsert<T>{}, e);
    }
}

template <class T>
void World::remove_one(Entity e) {
    Storage<T>* s = storage<T>();
    if (s == nullptr || !s->contains(e)) {
        return;
    }
    if (has_observers(type_id<OnRemove<T>>())) {
        trigger_target(OnRemove<T>{}, e);
        // NOTE: an observer may have removed the component or despawned the entity.
        if (!s->contains(e)) {
            return;
        }
    }
    s->removed.emplace_back(e, change_tick_);
    s->erase(e);
}

template <class E>
void World::trigger_target(E event, Entity target) {
    TypeId id = type_id<E>();
    if (!has_observers(id)) {
        return;
    }
    bool propagate = propagates_v<E>;
    Trigger<E> trigger(&event, target, &propagate);
    Entity at = target;
    while (true) {
        trigger.retarget(at);
        run_observers(id, at, &trigger);
        if (!propagates_v<E> || !propagate || at.is_null()) {
            return;
        }
        at = parent_of(at);
        if (at.is_null()) {
            return;
        }
    }
}

}  // namespace vornhall::ecs
