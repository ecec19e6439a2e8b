#pragma once
// The asset server (a resource): starts loads by path and answers their state.
//
//   Handle<Image> icon = server->load<Image>("icons/fire.png");   // at once, still loading
//   if (server->is_loaded(icon)) { const Image* image = images->get(icon); }
//   if (auto failed = server->load_state(icon).error()) { ... }
//
// `load` gives the same handle for the same path and type as long as a strong handle of it
// lives (also after the load failed: nothing retries). The file is read and decoded on the
// IO pool; each frame, in `PreUpdate`, finished loads enter their `Assets<T>` store on the
// main thread (`AssetEvent<T>` `Added`, then `LoadedWithDependencies` once everything it
// loaded is in too), and failures are logged and written as `AssetLoadFailed`. The main
// thread never waits for a load.
//
// The server may be copied; copies share one state, usable from any thread (loaders use it
// through their `LoadContext`).

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/asset/assets.hpp"
#include "engine/asset/handle.hpp"
#include "engine/asset/io_pool.hpp"
#include "engine/asset/loader.hpp"
#include "engine/asset/path.hpp"
#include "engine/asset/source.hpp"
#include "engine/ecs/world.hpp"

namespace vornhall::asset {

/// Where a load stands.
struct LoadState {
    enum class Kind : std::uint8_t { NotLoaded, Loading, Loaded, Failed };
    Kind kind = Kind::NotLoaded;
    /// The failure's text (empty unless `Failed`).
    std::string message;

    [[nodiscard]] bool is_loading() const noexcept { return kind == Kind::Loading; }
    [[nodiscard]] bool is_loaded() const noexcept { return kind == Kind::Loaded; }
    [[nodiscard]] bool is_failed() const noexcept { return kind == Kind::Failed; }
    /// The failure's text, or null.
    [[nodiscard]] const std::string* error() const noexcept {
        return kind == Kind::Failed ? &message : nullptr;
    }
    bool operator==(const LoadState&) const = default;
};

/// A load failed (a message): the asset, its path and the error text.
struct AssetLoadFailed {
    UntypedAssetId id;
    std::string path;
    std::string error;
};

namespace detail {
struct ServerState;
}

/// Starts loads and keeps their state (a resource, added by `AssetPlugin`).
class AssetServer {
public:
    /// A server reading from `sources` on `pool`.
    AssetServer(const AssetSources& sources, std::shared_ptr<IoTaskPool> pool);

    // --- Loading ---

    /// The handle of the asset at `path` ("source://path" or a path in the default source),
    /// starting its load unless one of the same path and type is alive.
    template <class T>
    [[nodiscard]] Handle<T> load(std::string_view path) const {
        return load_erased(ecs::type_id<T>(), path, 0, nullptr).template typed<T>();
    }
    /// Like `load`, with settings for the loader (its settings type must be `S`, else the
    /// load fails). A path already loading keeps the settings of its first request.
    template <class T, class S>
    [[nodiscard]] Handle<T> load_with_settings(std::string_view path, S settings) const {
        return load_erased(ecs::type_id<T>(), path, ecs::type_id<S>(),
                           std::make_shared<const S>(std::move(settings)))
            .template typed<T>();
    }
    /// The live handle of a path loaded as `T`, if any (strong).
    template <class T>
    [[nodiscard]] std::optional<Handle<T>> get_handle(std::string_view path) const {
        std::optional<UntypedHandle> handle = find_handle(ecs::type_id<T>(), path);
        return handle ? std::optional<Handle<T>>(handle->typed<T>()) : std::nullopt;
    }

    // --- State ---

    /// The load state (`NotLoaded` for assets the server did not load).
    [[nodiscard]] LoadState load_state(UntypedAssetId id) const;
    template <class T>
    [[nodiscard]] LoadState load_state(const Handle<T>& handle) const {
        return load_state(UntypedAssetId::of(handle.id()));
    }
    template <class T>
    [[nodiscard]] bool is_loaded(const Handle<T>& handle) const {
        return load_state(handle).is_loaded();
    }
    /// True once the asset and every dependency it loaded, recursively, are loaded.
    [[nodiscard]] bool is_loaded_with_dependencies(UntypedAssetId id) const;
    template <class T>
    [[nodiscard]] bool is_loaded_with_dependencies(const Handle<T>& handle) const {
        return is_loaded_with_dependencies(UntypedAssetId::of(handle.id()));
    }
    /// The path an asset was loaded from.
    [[nodiscard]] std::optional<std::string> path_of(UntypedAssetId id) const;

    // --- Set-up (through `init_asset` and `register_loader`) ---

    /// How the server puts a finished asset of one type into the world.
    struct TypeOps {
        std::string_view name;
        std::shared_ptr<detail::HandleProvider> provider;
        std::function<void(ecs::World&, std::uint64_t, std::shared_ptr<void>)> insert;
        std::function<void(ecs::World&, std::uint64_t, AssetEventKind)> notify;
    };
    /// Registers an asset type (once per type).
    void register_type(ecs::TypeId type, TypeOps ops);
    [[nodiscard]] bool is_type_registered(ecs::TypeId type) const;
    /// Registers a loader; a later one wins over an earlier one of the same extension and type.
    void register_loader(std::shared_ptr<const detail::ErasedLoader> loader);
    /// The name of the loader `path` would use for `T` ("" when none).
    template <class T>
    [[nodiscard]] std::string loader_name_for(std::string_view path) const {
        return loader_name_for(ecs::type_id<T>(), path);
    }
    [[nodiscard]] std::string loader_name_for(ecs::TypeId type, std::string_view path) const;

    // --- Frame work (the asset systems) ---

    /// Forgets loads whose last strong handle went.
    void forget(ecs::TypeId type, const std::vector<std::uint64_t>& dropped);
    /// Puts the loads finished since the last call into the world (main thread).
    void apply_finished_loads(ecs::World& world);

    /// Untyped `load`.
    [[nodiscard]] UntypedHandle load_erased(ecs::TypeId type, std::string_view path,
                                            ecs::TypeId settings_type,
                                            std::shared_ptr<const void> settings) const;

private:
    explicit AssetServer(std::shared_ptr<detail::ServerState> state);
    [[nodiscard]] std::optional<UntypedHandle> find_handle(ecs::TypeId type,
                                                           std::string_view path) const;

    std::shared_ptr<detail::ServerState> state_;
};

template <class T>
Handle<T> LoadContext::load(std::string_view path) {
    Handle<T> handle = server_.load<T>(path);
    dependencies_.push_back(handle.untyped());
    return handle;
}

}  // namespace vornhall::asset
