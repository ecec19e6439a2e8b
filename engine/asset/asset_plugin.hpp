#pragma once
// Assets in the app. `AssetPlugin` adds the `AssetServer` (on the sources of `AssetSources`,
// the default being the asset folder beside the program unless one was set before), the IO
// pool, the frame's asset systems and the built-in types and loaders (`Image` from "png",
// `FontBytes` from "ttf"/"otf", `RawBytes` from any file).
//
//   AssetSources sources;                           // optional: before AssetPlugin
//   sources.set_default(std::make_shared<MyReader>());
//   app.insert_resource(std::move(sources)).add_plugins(AssetPlugin{});
//   init_asset<Model>(app);
//   register_loader<Model>(app, "ModelLoader", {"bin"}, load_model);
//
// Each frame in `PreUpdate`: stores drop assets whose last strong handle went
// (`AssetSystems::TrackHandles`), finished loads enter their stores (`HandleLoads`), and the
// stores' changes are written as `AssetEvent<T>` messages (`WriteEvents`; again in `Last`
// for changes made during the frame). Systems that react to loads order after
// `AssetSystems::WriteEvents` or simply run in `Update`.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/asset/assets.hpp"
#include "engine/asset/builtin_loaders.hpp"
#include "engine/asset/handle.hpp"
#include "engine/asset/image.hpp"
#include "engine/asset/loader.hpp"
#include "engine/asset/server.hpp"
#include "engine/asset/source.hpp"
#include "engine/ecs/log.hpp"

namespace vornhall::asset {

/// Adds the asset server, its sources and pool, the asset systems and the built-in loaders.
struct AssetPlugin {
    /// The asset folder of the default file source, relative to the program's folder unless
    /// absolute (default "dist/assets"); unused when a default source was set before.
    std::string file_path = "dist/assets";
    /// Worker threads of the IO pool; 0 picks `IoTaskPool::default_thread_count()`.
    std::size_t io_threads = 0;

    void build(ecs::App& app) const;
};

/// The asset systems of `PreUpdate`, in this order.
enum class AssetSystems : std::uint8_t {
    /// Assets whose last strong handle went are removed.
    TrackHandles,
    /// Finished loads enter their stores.
    HandleLoads,
    /// Store changes are written as `AssetEvent<T>` messages.
    WriteEvents,
};

namespace detail {

template <class T>
void track_asset_handles(ecs::World& world) {
    Assets<T>* assets = world.get_resource<Assets<T>>();
    if (assets == nullptr) {
        return;
    }
    std::vector<std::uint64_t> dropped;
    assets->take_dropped(dropped);
    if (AssetServer* server = world.get_resource<AssetServer>()) {
        server->forget(ecs::type_id<T>(), dropped);
    }
}

template <class T>
void write_asset_events(ecs::World& world) {
    Assets<T>* assets = world.get_resource<Assets<T>>();
    if (assets == nullptr || !assets->has_events()) {
        return;
    }
    std::vector<AssetEvent<T>> events;
    assets->take_events(events);
    auto& messages = world.resource<ecs::Messages<AssetEvent<T>>>();
    for (const AssetEvent<T>& event : events) {
        messages.write(event);
    }
}

}  // namespace detail

/// Adds the store `Assets<T>`, its `AssetEvent<T>` messages and its systems, and makes
/// `T` loadable; once per type (later calls do nothing). Needs `AssetPlugin` added first.
template <class T>
void init_asset(ecs::App& app) {
    ecs::World& world = app.world();
    if (world.has_resource<Assets<T>>()) {
        return;
    }
    AssetServer* server = world.get_resource<AssetServer>();
    if (server == nullptr) {
        ecs::detail::fatal(fmt::format("the asset type {} needs AssetPlugin added before it",
                                       ecs::short_type_name<T>()));
    }
    Assets<T>& assets = world.init_resource<Assets<T>>();
    server->register_type(ecs::type_id<T>(),
                          AssetServer::TypeOps{
                              ecs::short_type_name<T>(),
                              assets.provider(),
                              [](ecs::World& w, std::uint64_t id, std::shared_ptr<void> value) {
                                  w.resource<Assets<T>>().insert(
                                      AssetId<T>{id}, std::move(*static_cast<T*>(value.get())));
                              },
                              [](ecs::World& w, std::uint64_t id, AssetEventKind kind) {
                                  w.resource<Assets<T>>().push_event({kind, AssetId<T>{id}});
                              },
                          });
    app.add_message<AssetEvent<T>>()
        .add_systems(ecs::PreUpdate,
                     ecs::system(&detail::track_asset_handles<T>)
                         .named(fmt::format("track_asset_handles<{}>", ecs::short_type_name<T>()))
                         .in_set(AssetSystems::TrackHandles),
                     ecs::system(&detail::write_asset_events<T>)
                         .named(fmt::format("write_asset_events<{}>", ecs::short_type_name<T>()))
                         .in_set(AssetSystems::WriteEvents))
        .add_systems(ecs::Last,
                     ecs::system(&detail::write_asset_events<T>)
                         .named(fmt::format("write_asset_events<{}>", ecs::short_type_name<T>())));
}

/// Registers a loader of `T` (settings `S`) for the extensions (see `loader.hpp`); `T` must
/// have been added with `init_asset`. `loader` is called as
/// `std::expected<T, std::string>(Reader&, const S&, LoadContext&)` on the IO pool.
template <class T, class S = NoSettings, class F>
void register_loader(ecs::App& app, std::string name, std::vector<std::string> extensions,
                     F loader) {
    AssetServer* server = app.world().get_resource<AssetServer>();
    if (server == nullptr || !server->is_type_registered(ecs::type_id<T>())) {
        ecs::detail::fatal(fmt::format("the loader {} needs init_asset<{}> first", name,
                                       ecs::short_type_name<T>()));
    }
    server->register_loader(
        detail::make_loader<T, S>(std::move(name), std::move(extensions), std::move(loader)));
}

}  // namespace vornhall::asset
