#pragma once
// The store of one asset type, `Assets<T>`, a resource of the world, and its events.
//
// Assets enter the store when a load finishes, when the program adds one (`add` gives a
// strong handle) or inserts one at a known id (`insert`). Every change is reported once as
// an `AssetEvent<T>` message: `Added`, `Modified` (through `get_mut` or a second `insert`),
// `Removed`, `Unused` (the last strong handle went; the asset is removed right after) and
// `LoadedWithDependencies` (a loaded asset and everything it loaded are all in their stores).
// The events of a frame are written in the order the changes happened.
//
// The store is used on the main thread; only its handles travel to other threads.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/asset/handle.hpp"

namespace vornhall::asset {

/// What happened to an asset.
enum class AssetEventKind : std::uint8_t {
    Added,
    Modified,
    Removed,
    /// The last strong handle was dropped (a `Removed` follows when the asset was stored).
    Unused,
    /// The asset and all its dependencies, recursively, are loaded.
    LoadedWithDependencies,
};

/// A change of one asset of type `T` (a message).
template <class T>
struct AssetEvent {
    AssetEventKind kind = AssetEventKind::Added;
    AssetId<T> id;

    [[nodiscard]] bool is_added(AssetId<T> asset) const noexcept {
        return kind == AssetEventKind::Added && id == asset;
    }
    [[nodiscard]] bool is_loaded_with_dependencies(AssetId<T> asset) const noexcept {
        return kind == AssetEventKind::LoadedWithDependencies && id == asset;
    }
    bool operator==(const AssetEvent&) const = default;
};

/// The assets of type `T` by id (a resource; register with `init_asset<T>(app)`).
template <class T>
class Assets {
public:
    Assets() : provider_(std::make_shared<detail::HandleProvider>(ecs::type_id<T>())) {}

    /// Stores `value` under a fresh id and gives its strong handle.
    Handle<T> add(T value) {
        Handle<T> handle = reserve_handle();
        values_.insert_or_assign(handle.id(), std::move(value));
        events_.push_back({AssetEventKind::Added, handle.id()});
        return handle;
    }
    /// A strong handle of a fresh id with nothing stored under it yet.
    [[nodiscard]] Handle<T> reserve_handle() {
        AssetId<T> id{provider_->next_id()};
        return Handle<T>(std::make_shared<detail::StrongHandle>(UntypedAssetId::of(id), provider_,
                                                                std::nullopt));
    }
    /// Stores `value` under `id`, replacing what was there (`Modified`, else `Added`).
    void insert(AssetId<T> id, T value) {
        auto [at, is_new] = values_.insert_or_assign(id, std::move(value));
        events_.push_back({is_new ? AssetEventKind::Added : AssetEventKind::Modified, id});
    }
    /// The asset, or null when nothing is stored under the id.
    [[nodiscard]] const T* get(AssetId<T> id) const {
        auto at = values_.find(id);
        return at != values_.end() ? &at->second : nullptr;
    }
    [[nodiscard]] const T* get(const Handle<T>& handle) const { return get(handle.id()); }
    /// The asset for a change (reported as `Modified`), or null.
    [[nodiscard]] T* get_mut(AssetId<T> id) {
        auto at = values_.find(id);
        if (at == values_.end()) {
            return nullptr;
        }
        events_.push_back({AssetEventKind::Modified, id});
        return &at->second;
    }
    [[nodiscard]] T* get_mut(const Handle<T>& handle) { return get_mut(handle.id()); }
    /// Takes the asset out of the store (`Removed`); nothing when it was not there.
    std::optional<T> remove(AssetId<T> id) {
        auto at = values_.find(id);
        if (at == values_.end()) {
            return std::nullopt;
        }
        std::optional<T> value(std::move(at->second));
        values_.erase(at);
        events_.push_back({AssetEventKind::Removed, id});
        return value;
    }
    [[nodiscard]] bool contains(AssetId<T> id) const { return values_.contains(id); }
    [[nodiscard]] std::size_t size() const noexcept { return values_.size(); }
    [[nodiscard]] bool is_empty() const noexcept { return values_.empty(); }
    /// The stored assets in id order: pairs of `AssetId<T>` and `T`.
    [[nodiscard]] auto begin() const { return values_.begin(); }
    [[nodiscard]] auto end() const { return values_.end(); }

    // --- For the asset systems ---

    /// The id source shared with the asset server.
    [[nodiscard]] const std::shared_ptr<detail::HandleProvider>& provider() const noexcept {
        return provider_;
    }
    /// Records an event the store did not cause itself (a finished load's dependencies).
    void push_event(AssetEvent<T> event) { events_.push_back(event); }
    /// Removes the assets whose last strong handle went (`Unused`, then `Removed`) and
    /// gives their ids.
    void take_dropped(std::vector<std::uint64_t>& dropped) {
        provider_->take_dropped(dropped);
        for (std::uint64_t value : dropped) {
            AssetId<T> id{value};
            events_.push_back({AssetEventKind::Unused, id});
            remove(id);
        }
    }
    /// Moves the pending events into `out` (cleared first).
    void take_events(std::vector<AssetEvent<T>>& out) {
        out.swap(events_);
        events_.clear();
    }
    [[nodiscard]] bool has_events() const noexcept { return !events_.empty(); }

private:
    std::shared_ptr<detail::HandleProvider> provider_;
    std::map<AssetId<T>, T> values_;
    std::vector<AssetEvent<T>> events_;
};

}  // namespace vornhall::asset
