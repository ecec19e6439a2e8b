/*
 * Runs asset loads from request to finished asset. load_erased records a load and hands its
 * reading and decoding to the IO pool, whose task queues the outcome in the shared state.
 * apply_finished_loads later drains that queue on the main thread, puts assets into the world and
 * announces those whose dependencies are complete. forget removes the records of dropped assets.
 * One mutex guards the records and the queue, and it is released before the world is touched or a
 * loader runs.
 */
#include "engine/asset/server.hpp"

#include <exception>

#include "engine/core/log.hpp"
#include "engine/ecs/log.hpp"
#include "engine/ecs/message.hpp"

namespace vornhall::asset {

namespace detail {

/// One load the server knows of.
struct LoadInfo {
    // Weak, so the server's own record doesn't keep the asset alive; load_erased locks it to give
    // out the same handle again.
    std::weak_ptr<StrongHandle> handle;
    std::string path;
    LoadState state;
    // Set by settle and never cleared while the record lives, so the matching event is sent once
    // per load.
    bool is_loaded_with_dependencies = false;
    /// Strong handles of what the load started, kept while this asset is known.
    std::vector<UntypedHandle> dependencies;
    // The reverse of dependencies: loads to check again once this one is complete. It may name
    // loads already forgotten, which settle skips.
    std::vector<UntypedAssetId> dependants;
};

/// A load the IO pool finished, waiting for the main thread.
struct FinishedLoad {
    UntypedAssetId id;
    // The decoded asset with its type erased, or the error text; TypeOps::insert takes the asset.
    std::expected<std::shared_ptr<void>, std::string> result;
    std::vector<UntypedHandle> dependencies;
};

// Shared by copies of the server and reached weakly from IO tasks. The sources are set in the
// constructor and then read by tasks without the lock, so they must not change afterwards.
struct ServerState {
    std::mutex mutex;
    AssetSources sources;
    std::shared_ptr<IoTaskPool> pool;
    std::map<ecs::TypeId, std::shared_ptr<const AssetServer::TypeOps>> types;
    std::vector<std::shared_ptr<const ErasedLoader>> loaders;
    std::map<std::pair<ecs::TypeId, std::string>, UntypedAssetId> by_path;
    std::unordered_map<UntypedAssetId, LoadInfo> infos;
    std::vector<FinishedLoad> finished;
};

}  // namespace detail

namespace {

constexpr std::string_view log_module = "asset";

/// Marks `start` and then its dependants loaded with dependencies where that now holds;
/// appends the ones newly marked.
void settle(detail::ServerState& state, UntypedAssetId start, std::vector<UntypedAssetId>& newly) {
    // The caller must hold the mutex. Suppose A loads B and A finishes first: A stops at the
    // incomplete B. When B finishes, B is marked, its dependant A is queued and passes this time,
    // so newly becomes B, A.
    std::vector<UntypedAssetId> pending{start};
    while (!pending.empty()) {
        UntypedAssetId id = pending.back();
        pending.pop_back();
        auto at = state.infos.find(id);
        // Skipping marked loads keeps an id reached through several dependencies from being
        // reported twice.
        if (at == state.infos.end() || !at->second.state.is_loaded() ||
            at->second.is_loaded_with_dependencies) {
            continue;
        }
        bool is_complete = true;
        // Direct dependencies are enough, because the flag of each already covers its own. A
        // failed dependency never gets the flag, so its dependants stay unmarked.
        for (const UntypedHandle& dependency : at->second.dependencies) {
            auto found = state.infos.find(dependency.id());
            if (found == state.infos.end() || !found->second.is_loaded_with_dependencies) {
                is_complete = false;
                break;
            }
        }
        if (!is_complete) {
            continue;
        }
        at->second.is_loaded_with_dependencies = true;
        newly.push_back(id);
        pending.insert(pending.end(), at->second.dependants.begin(), at->second.dependants.end());
    }
}

}  // namespace

AssetServer::AssetServer(const AssetSources& sources, std::shared_ptr<IoTaskPool> pool)
    : state_(std::make_shared<detail::ServerState>()) {
    // The server keeps its own copy, so a source inserted into the caller's object later isn't
    // seen here.
    state_->sources = sources;
    state_->pool = std::move(pool);
}

AssetServer::AssetServer(std::shared_ptr<detail::ServerState> state) : state_(std::move(state)) {}

// --- Loading ---

UntypedHandle AssetServer::load_erased(ecs::TypeId type, std::string_view path,
                                       ecs::TypeId settings_type,
                                       std::shared_ptr<const void> settings) const {
    const AssetPath parsed = AssetPath::parse(path);
    // The key is the normalised text, so "./icons/a.png" and "icons\a.png" share one load.
    std::string key = parsed.to_string();
    // Held to the end of the function, so two threads asking for the same path can't both find it
    // absent and start two loads.
    std::lock_guard lock(state_->mutex);
    auto ops = state_->types.find(type);
    if (ops == state_->types.end()) {
        ecs::detail::fatal(fmt::format(
            "{} was loaded as an asset type that was never registered with init_asset", key));
    }
    if (auto known = state_->by_path.find({type, key}); known != state_->by_path.end()) {
        auto info = state_->infos.find(known->second);
        if (info != state_->infos.end()) {
            // The lock fails when the last strong handle has gone but forget has not yet run. The
            // path then gets a new id and a new load, and by_path moves on to that id.
            if (auto alive = info->second.handle.lock()) {
                return UntypedHandle(std::move(alive));
            }
        }
    }
    const UntypedAssetId id{type, ops->second->provider->next_id()};
    // This local is what keeps the new handle alive until it is returned, since the record holds
    // it only weakly.
    auto strong = std::make_shared<detail::StrongHandle>(id, ops->second->provider, key);
    state_->infos[id] =
        detail::LoadInfo{strong, key, {LoadState::Kind::Loading, {}}, false, {}, {}};
    state_->by_path[{type, key}] = id;

    const detail::ErasedLoader* chosen = detail::choose_loader(state_->loaders, parsed.path, type);
    std::shared_ptr<const detail::ErasedLoader> loader;
    // choose_loader returns a bare pointer; this finds the shared pointer to the same loader, so
    // that the task can keep it alive.
    for (const auto& candidate : state_->loaders) {
        if (candidate.get() == chosen) {
            loader = candidate;
        }
    }
    std::string refusal;
    if (!loader) {
        refusal = fmt::format("no {} loader for the extension of {}", ops->second->name, key);
    } else if (settings && settings_type != loader->settings_type) {
        refusal = fmt::format("the settings given for {} are not those of {}", key, loader->name);
    } else if (!state_->sources.get(parsed.source)) {
        refusal = fmt::format("no asset source named {}", parsed.source);
    }
    if (!refusal.empty()) {
        // A refusal takes the same route as a failed read: the caller gets a valid handle that
        // stays Loading until apply_finished_loads marks it Failed and reports it.
        state_->finished.push_back({id, std::unexpected(std::move(refusal)), {}});
        return UntypedHandle(std::move(strong));
    }
    // The state owns the pool, so a strong capture would let a waiting task keep both alive. If
    // the state has gone, the task does nothing.
    std::weak_ptr<detail::ServerState> weak = state_;
    state_->pool->spawn([weak, id, parsed, loader, settings] {
        std::shared_ptr<detail::ServerState> state = weak.lock();
        if (!state) {
            return;
        }
        AssetServer server(state);
        detail::FinishedLoad finished{id, std::unexpected(std::string()), {}};
        // Not null, because load_erased checked the same name before it spawned the task.
        std::shared_ptr<AssetReader> source = state->sources.get(parsed.source);
        // Loads the loader starts through the context go to this same state and are collected as
        // dependencies. They take the mutex themselves, so it must not be held while the loader
        // runs.
        LoadContext context(server, parsed);
        // NOTE: a source or loader that throws fails its load, never the pool's thread.
        try {
            auto reader = source->read(parsed.path);
            if (!reader) {
                finished.result = std::unexpected(to_string(reader.error()));
            } else {
                finished.result = loader->load(**reader, settings.get(), context);
            }
        } catch (const std::exception& failure) {
            finished.result = std::unexpected(
                fmt::format("the loader {} failed: {}", loader->name, failure.what()));
        }
        finished.dependencies = context.dependencies();
        std::lock_guard lock(state->mutex);
        state->finished.push_back(std::move(finished));
    });
    return UntypedHandle(std::move(strong));
}

std::optional<UntypedHandle> AssetServer::find_handle(ecs::TypeId type,
                                                      std::string_view path) const {
    std::lock_guard lock(state_->mutex);
    auto known = state_->by_path.find({type, AssetPath::parse(path).to_string()});
    if (known == state_->by_path.end()) {
        return std::nullopt;
    }
    auto info = state_->infos.find(known->second);
    if (info == state_->infos.end()) {
        return std::nullopt;
    }
    // A record whose handles have all gone counts as absent; unlike load_erased, this starts no
    // new load.
    if (auto alive = info->second.handle.lock()) {
        return UntypedHandle(std::move(alive));
    }
    return std::nullopt;
}

// --- State ---

LoadState AssetServer::load_state(UntypedAssetId id) const {
    std::lock_guard lock(state_->mutex);
    auto at = state_->infos.find(id);
    return at != state_->infos.end() ? at->second.state : LoadState{};
}

bool AssetServer::is_loaded_with_dependencies(UntypedAssetId id) const {
    std::lock_guard lock(state_->mutex);
    auto at = state_->infos.find(id);
    return at != state_->infos.end() && at->second.is_loaded_with_dependencies;
}

std::optional<std::string> AssetServer::path_of(UntypedAssetId id) const {
    std::lock_guard lock(state_->mutex);
    auto at = state_->infos.find(id);
    return at != state_->infos.end() ? std::optional(at->second.path) : std::nullopt;
}

// --- Set-up ---

void AssetServer::register_type(ecs::TypeId type, TypeOps ops) {
    std::lock_guard lock(state_->mutex);
    // emplace keeps the first registration if the type is registered again.
    state_->types.emplace(type, std::make_shared<const TypeOps>(std::move(ops)));
}

bool AssetServer::is_type_registered(ecs::TypeId type) const {
    std::lock_guard lock(state_->mutex);
    return state_->types.contains(type);
}

void AssetServer::register_loader(std::shared_ptr<const detail::ErasedLoader> loader) {
    std::lock_guard lock(state_->mutex);
    // Registration order is kept, as choose_loader receives the whole list and later loaders are
    // to win.
    state_->loaders.push_back(std::move(loader));
}

std::string AssetServer::loader_name_for(ecs::TypeId type, std::string_view path) const {
    std::lock_guard lock(state_->mutex);
    const detail::ErasedLoader* loader =
        detail::choose_loader(state_->loaders, AssetPath::parse(path).path, type);
    return loader != nullptr ? loader->name : std::string();
}

// --- Frame work ---

void AssetServer::forget(ecs::TypeId type, const std::vector<std::uint64_t>& dropped) {
    if (dropped.empty()) {
        return;
    }
    // NOTE: dependency handles are released after the lock, since dropping them reports to
    // their stores and may end further loads' last handles.
    std::vector<UntypedHandle> released;
    {
        std::lock_guard lock(state_->mutex);
        for (std::uint64_t value : dropped) {
            const UntypedAssetId id{type, value};
            auto at = state_->infos.find(id);
            // Dropped ids may belong to assets that the server never loaded.
            if (at == state_->infos.end()) {
                continue;
            }
            auto known = state_->by_path.find({type, at->second.path});
            // The path may already belong to a newer load. If id 5 was dropped and the path
            // reloaded as id 9 before this call, the entry names 9 and must stay.
            if (known != state_->by_path.end() && known->second == id) {
                state_->by_path.erase(known);
            }
            for (UntypedHandle& dependency : at->second.dependencies) {
                released.push_back(std::move(dependency));
            }
            state_->infos.erase(at);
        }
    }
}

void AssetServer::apply_finished_loads(ecs::World& world) {
    std::vector<detail::FinishedLoad> finished;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->finished.empty()) {
            return;
        }
        // Taking the whole queue at once keeps the lock short; loads that finish during this call
        // wait for the next one.
        finished.swap(state_->finished);
    }
    for (detail::FinishedLoad& load : finished) {
        std::shared_ptr<const TypeOps> ops;
        std::string path;
        std::vector<UntypedAssetId> newly;
        {
            std::lock_guard lock(state_->mutex);
            auto at = state_->infos.find(load.id);
            // Every handle was dropped while the load ran, so its result is discarded.
            if (at == state_->infos.end()) {
                continue;
            }
            // Copied out so that insert can be called after the lock is released.
            ops = state_->types.at(load.id.type);
            path = at->second.path;
            if (!load.result) {
                at->second.state = LoadState{LoadState::Kind::Failed, load.result.error()};
            } else {
                at->second.state = LoadState{LoadState::Kind::Loaded, {}};
                at->second.dependencies = std::move(load.dependencies);
                for (const UntypedHandle& dependency : at->second.dependencies) {
                    // Links are made before settle runs, so a dependency that finishes later can
                    // find this load through its dependants.
                    if (auto found = state_->infos.find(dependency.id());
                        found != state_->infos.end()) {
                        found->second.dependants.push_back(load.id);
                    }
                }
            }
        }
        if (!load.result) {
            log::warn(log_module, "couldn't load {}: {}", path, load.result.error());
            if (auto* messages = world.get_resource<ecs::Messages<AssetLoadFailed>>()) {
                messages->write({load.id, path, load.result.error()});
            }
            continue;
        }
        // Comes before settle, so the asset is in its store before LoadedWithDependencies is
        // announced. It runs unlocked because the mutex isn't recursive and code reached from here
        // may call the server.
        ops->insert(world, load.id.value, std::move(*load.result));
        {
            std::lock_guard lock(state_->mutex);
            settle(*state_, load.id, newly);
        }
        // Dependencies come before their dependants in this list, and the assets may be of
        // different types, so each looks up its own ops.
        for (UntypedAssetId id : newly) {
            std::shared_ptr<const TypeOps> owner;
            {
                std::lock_guard lock(state_->mutex);
                owner = state_->types.at(id.type);
            }
            owner->notify(world, id.value, AssetEventKind::LoadedWithDependencies);
        }
    }
}

}  // namespace vornhall::asset
