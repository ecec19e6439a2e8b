/*
 * Carries out the untemplated work of the world: entity lifetime, the parent and child links,
 * type-erased resources, change records, observer runs and one-shot systems. Entities live in
 * slots that are reused under a new generation, while storages, resources and observer lists are
 * tables indexed by type id, so they can have empty entries. Despawning ties the parts together:
 * it unlinks the hierarchy, fires removal observers, records the lost components and then drops
 * the entity's own observers. Observers and systems get the world itself and may change it while
 * they run, so the loops here copy ids or look slots up again.
 */
#include "engine/ecs/world.hpp"

#include <algorithm>
#include <deque>

#include <fmt/format.h>

#include "engine/ecs/ecs.hpp"

namespace vornhall::ecs {

void warn_handler(const ErrorContext& context, std::string_view error) {
    detail::log_warn(fmt::format("{} {} failed: {}", context.kind, context.name, error));
}

// Constructor and destructor are defined here because the header only forward-declares System, and
// destroying a unique_ptr to it needs the complete type.
World::World() = default;

World::~World() {
    // Values are held as void*, so each slot's own function deletes them. This runs before the
    // members are destroyed, so entity storages still exist at this point.
    for (ResourceSlot& slot : resources_) {
        if (slot.value != nullptr) {
            slot.destroy(slot.value);
        }
    }
}

// --- Entities ---

Entity World::spawn_empty() {
    ++live_count_;
    // The last freed slot is reused first. Its generation was raised at despawn: after {3, 0}
    // dies, slot 3 comes back as {3, 1}, and the old id no longer passes is_alive.
    if (!free_.empty()) {
        std::uint32_t index = free_.back();
        free_.pop_back();
        entities_[index].alive = true;
        return {index, entities_[index].generation};
    }
    auto index = static_cast<std::uint32_t>(entities_.size());
    entities_.push_back({0, true, false});
    return {index, 0};
}

void World::despawn(Entity e) {
    if (!is_alive(e)) {
        return;
    }
    // Unlinking needs the Parent component, and the descendant list needs the Children components,
    // so both steps come before anything is erased.
    remove_parent(e);
    std::vector<Entity> doomed{e};
    std::vector<Entity> below = descendants(e);
    doomed.insert(doomed.end(), below.begin(), below.end());
    for (Entity d : doomed) {
        despawn_one(d);
    }
}

void World::despawn_descendants(Entity e) {
    // Despawning a child edits this same Children list through remove_parent, so the loop walks a
    // copy.
    std::vector<Entity> children(children_of(e).begin(), children_of(e).end());
    for (Entity child : children) {
        despawn(child);
    }
}

void World::despawn_one(Entity e) {
    if (!is_alive(e)) {
        return;
    }
    // The first pass only fires removal observers, with the components still in place for them to
    // read. It goes by index because an observer can create a storage and reallocate the table.
    for (std::size_t id = 0; id < storages_.size(); ++id) {
        StorageBase* s = storages_[id].get();
        if (s == nullptr || !s->contains(e)) {
            continue;
        }
        storage_entries_[id].fire_remove(*this, e);
        // NOTE: an observer may already have despawned the entity.
        if (!is_alive(e)) {
            return;
        }
    }
    for (const std::unique_ptr<StorageBase>& s : storages_) {
        if (s != nullptr && s->contains(e)) {
            // The record outlives the component and is what removed_since reads.
            s->removed.emplace_back(e, change_tick_);
            s->erase(e);
        }
    }
    EntitySlot& slot = entities_[e.index];
    slot.alive = false;
    ++slot.generation;
    if (slot.observed) {
        slot.observed = false;
        drop_observers_of(e);
    }
    free_.push_back(e.index);
    --live_count_;
}

// --- Hierarchy ---

SystemResult World::set_parent(Entity child, Entity parent) {
    if (!is_alive(child) || !is_alive(parent)) {
        return std::unexpected(
            fmt::format("cannot attach {} to {}: an entity is gone", child, parent));
    }
    if (child == parent) {
        return std::unexpected(fmt::format("cannot make {} its own parent", child));
    }
    // Walks from the new parent to the root to keep the hierarchy free of cycles. With A above B
    // above C, attaching A to C visits C, B, then A, and is refused.
    for (Entity a = parent; !a.is_null(); a = parent_of(a)) {
        if (a == child) {
            return std::unexpected(
                fmt::format("cannot attach {} to its own descendant {}", child, parent));
        }
    }
    if (parent_of(child) == parent) {
        return {};
    }
    // The old link must go first, since remove_parent finds the old parent through the Parent
    // component that the insert replaces.
    remove_parent(child);
    insert(child, Parent{parent});
    if (Mut<Children> children = get_mut<Children>(parent)) {
        children->list.push_back(child);
    } else {
        insert(parent, Children{{child}});
    }
    return {};
}

void World::remove_parent(Entity child) {
    Entity parent = parent_of(child);
    if (parent.is_null()) {
        return;
    }
    if (Mut<Children> children = get_mut<Children>(parent)) {
        std::vector<Entity>& list = children->list;
        list.erase(std::remove(list.begin(), list.end(), child), list.end());
        // An emptied Children component is removed rather than kept with an empty list.
        if (list.empty()) {
            remove<Children>(parent);
        }
    }
    remove<Parent>(child);
}

std::vector<Entity> World::ancestors(Entity e) const {
    std::vector<Entity> out;
    for (Entity a = parent_of(e); !a.is_null(); a = parent_of(a)) {
        out.push_back(a);
    }
    return out;
}

std::vector<Entity> World::descendants(Entity e) const {
    std::vector<Entity> out;
    for (Entity c : children_of(e)) {
        out.push_back(c);
    }
    // The vector doubles as the work queue and grows during the loop, hence the index. If e has A
    // and B, and A has C, the result is A, B, C.
    for (std::size_t i = 0; i < out.size(); ++i) {
        for (Entity c : children_of(out[i])) {
            out.push_back(c);
        }
    }
    return out;
}

// --- Resources ---

void World::remove_resource_raw(TypeId id) {
    if (id >= resources_.size() || resources_[id].value == nullptr) {
        return;
    }
    ResourceSlot& slot = resources_[id];
    slot.destroy(slot.value);
    slot.value = nullptr;
    // The write log and name stay, so write totals do not fall when a resource is removed.
    slot.ticks = {};
}

// --- Messages and trackers ---

void World::update_messages() {
    for (auto update : message_updaters_) {
        update(*this);
    }
}

void World::clear_trackers() {
    for (const std::unique_ptr<StorageBase>& s : storages_) {
        if (s == nullptr || s->removed.empty()) {
            continue;
        }
        // With trackers_tick_ at 5 and change_tick_ at 9, records up to tick 5 go and 6 to 9 stay;
        // the next call drops those up to 9.
        std::erase_if(s->removed,
                      [&](const auto& entry) { return entry.second <= trackers_tick_; });
    }
    trackers_tick_ = change_tick_;
}

std::uint64_t World::write_count() const noexcept {
    std::uint64_t total = 0;
    for (const std::unique_ptr<StorageBase>& s : storages_) {
        total += s != nullptr ? s->write_count() : 0;
    }
    for (const ResourceSlot& r : resources_) {
        total += r.writes.count;
    }
    return total;
}

std::vector<std::pair<std::string_view, std::uint64_t>> World::write_counts() const {
    std::vector<std::pair<std::string_view, std::uint64_t>> out;
    for (const std::unique_ptr<StorageBase>& s : storages_) {
        if (s != nullptr && s->write_count() > 0) {
            out.emplace_back(s->name(), s->write_count());
        }
    }
    for (const ResourceSlot& r : resources_) {
        if (r.writes.count > 0) {
            out.emplace_back(r.name, r.writes.count);
        }
    }
    return out;
}

// --- Observers ---

std::uint32_t World::add_observer_raw(TypeId event, Entity watched,
                                      std::unique_ptr<System> system) {
    // NOTE: an observer of a dead entity would never run; it is not kept.
    if (!watched.is_null() && !is_alive(watched)) {
        return UINT32_MAX;
    }
    system->initialize(*this);
    // The id is the slot's index. Slots are never erased, so ids stay valid and are not reused.
    auto id = static_cast<std::uint32_t>(observer_slots_.size());
    auto slot = std::make_unique<ObserverSlot>();
    slot->system = std::move(system);
    slot->event = event;
    slot->watched = watched;
    observer_slots_.push_back(std::move(slot));
    if (event >= observers_.size()) {
        observers_.resize(event + 1);
    }
    EventObservers& list = observers_[event];
    ++list.count;
    if (watched.is_null()) {
        list.global.push_back(id);
    } else {
        list.scoped[watched].push_back(id);
        // Lets despawn_one skip the search through every event's list for entities nobody
        // observes.
        entities_[watched.index].observed = true;
    }
    return id;
}

void World::drop_observers_of(Entity e) {
    for (EventObservers& list : observers_) {
        auto it = list.scoped.find(e);
        if (it == list.scoped.end()) {
            continue;
        }
        for (std::uint32_t id : it->second) {
            observer_slots_[id]->alive = false;
            dead_observers_.push_back(id);
            --list.count;
        }
        list.scoped.erase(it);
    }
    // Inside a trigger, a dropped observer may be the one running, so its system is freed only
    // once the outermost run ends.
    if (trigger_depth_ == 0) {
        collect_dead_observers();
    }
}

void World::collect_dead_observers() {
    // NOTE: only the dropped ones: a walk over every slot ever made would make each despawn of
    // an observed entity cost more the longer the world lives.
    for (const std::uint32_t id : dead_observers_) {
        observer_slots_[id]->system.reset();
    }
    dead_observers_.clear();
}

void World::run_observers(TypeId event, Entity target, void* trigger) {
    if (event >= observers_.size()) {
        return;
    }
    // NOTE: observers may add or remove observers while they run, so the ids are copied.
    std::vector<std::uint32_t> ids;
    const EventObservers& list = observers_[event];
    if (!target.is_null()) {
        auto it = list.scoped.find(target);
        if (it != list.scoped.end()) {
            ids = it->second;
        }
    }
    // Observers scoped to the target run before the global ones; a null target gets only the
    // global ones.
    ids.insert(ids.end(), list.global.begin(), list.global.end());
    ++trigger_depth_;
    RunContext context;
    context.trigger = trigger;
    for (std::uint32_t id : ids) {
        // The reference survives observers being added, because slots are held by pointer and only
        // the pointers move.
        ObserverSlot& slot = *observer_slots_[id];
        // An earlier observer in this same run may have despawned the watched entity.
        if (!slot.alive) {
            continue;
        }
        auto result = slot.system->run(*this, context, nullptr);
        if (!result) {
            report_error({slot.system->kind(), slot.system->name()}, result.error());
        }
        // Applied after each observer, even a failed one, so the next observer sees the effects.
        slot.system->apply_deferred(*this);
    }
    --trigger_depth_;
    if (trigger_depth_ == 0 && !dead_observers_.empty()) {
        collect_dead_observers();
    }
}

// --- One-shot systems ---

namespace {

/// Runs an initialised one-shot system with `input` and applies its commands; its error is
/// reported under its name.
SystemResult run_one_shot(World& world, System& system, const void* input) {
    RunContext context;
    context.input = input;
    auto result = system.run(world, context, nullptr);
    // Commands queued before a failure are still applied.
    system.apply_deferred(world);
    if (!result) {
        world.report_error({"system", system.name()}, result.error());
        return std::unexpected(result.error());
    }
    return {};
}

}  // namespace

std::uint32_t World::add_one_shot_raw(std::unique_ptr<System> system, const void* key) {
    auto index = static_cast<std::uint32_t>(one_shots_.size());
    one_shots_.push_back({std::move(system), false});
    // A null key leaves the system uncached; for a key already present, emplace keeps the first
    // index.
    if (key != nullptr) {
        cached_one_shots_.emplace(key, index);
    }
    return index;
}

SystemResult World::run_system_raw(std::uint32_t index, const void* input) {
    if (index >= one_shots_.size()) {
        std::string error = fmt::format("no one-shot system has the id {}", index);
        report_error({"command", "run_system"}, error);
        return std::unexpected(error);
    }
    // NOTE: the system is taken out while it runs, so a run of itself is refused.
    std::unique_ptr<System> system = std::move(one_shots_[index].system);
    if (system == nullptr) {
        std::string error = fmt::format("the one-shot system {} is already running", index);
        report_error({"command", "run_system"}, error);
        return std::unexpected(error);
    }
    // Initialization waits for the first run and happens once per registration.
    if (!one_shots_[index].initialized) {
        system->initialize(*this);
        one_shots_[index].initialized = true;
    }
    SystemResult result = run_one_shot(*this, *system, input);
    // Indexed afresh, since the system may have registered others and reallocated the vector.
    one_shots_[index].system = std::move(system);
    return result;
}

SystemResult World::run_unregistered_system(std::unique_ptr<System> system) {
    system->initialize(*this);
    return run_one_shot(*this, *system, nullptr);
}

// --- Deferred commands ---

void World::flush() {
    // A flush requested by a command being applied returns at once instead of re-entering the
    // queue.
    if (flushing_) {
        return;
    }
    flushing_ = true;
    queue_.apply(*this);
    flushing_ = false;
}

}  // namespace vornhall::ecs
