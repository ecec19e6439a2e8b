#pragma once
// Asset loaders: turn the bytes of a file into an asset of one type.
//
// A loader is a function `std::expected<T, std::string>(Reader&, const S&, LoadContext&)`
// registered with a name, its asset type `T`, its settings type `S` and the extensions it
// claims (without the leading dot; "mip.png" has two parts; "*" claims every file but is
// only chosen when no other extension fits). It runs on the asset IO pool, possibly several
// times at once, so it keeps no mutable state of its own.
//
// Choice of loader for a path and a requested type: the file name's extensions are tried
// longest first ("mip.png" before "png"); among loaders claiming one, the last registered
// that produces the requested type wins; when none there produces it, the next shorter
// extension is tried, and "*" loaders last. Companion meta files are never read: every load
// uses the settings of its request, else the loader's default settings.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset/handle.hpp"
#include "engine/asset/path.hpp"
#include "engine/asset/source.hpp"
#include "engine/ecs/type_info.hpp"

namespace vornhall::asset {

class AssetServer;

/// The settings type of loaders that take none.
struct NoSettings {
    bool operator==(const NoSettings&) const = default;
};

/// What a running load may do besides reading: load the assets it depends on.
class LoadContext {
public:
    LoadContext(AssetServer& server, AssetPath path) : server_(server), path_(std::move(path)) {}

    /// The path being loaded.
    [[nodiscard]] const AssetPath& path() const noexcept { return path_; }
    /// Starts loading a dependency (a path in any source) and gives its strong handle; the
    /// asset counts as loaded with dependencies once this one is too.
    template <class T>
    [[nodiscard]] Handle<T> load(std::string_view path);
    /// The dependencies started so far.
    [[nodiscard]] const std::vector<UntypedHandle>& dependencies() const noexcept {
        return dependencies_;
    }

private:
    AssetServer& server_;
    AssetPath path_;
    std::vector<UntypedHandle> dependencies_;
};

namespace detail {

/// A loader with its types erased, as the server keeps it.
struct ErasedLoader {
    std::string name;
    std::vector<std::string> extensions;
    ecs::TypeId asset_type = 0;
    ecs::TypeId settings_type = 0;
    /// Loads with the given settings (of `settings_type`), or the defaults when null.
    std::function<std::expected<std::shared_ptr<void>, std::string>(Reader&, const void*,
                                                                    LoadContext&)>
        load;
};

/// The loader for `path` and `type` by the rule above, or null.
[[nodiscard]] const ErasedLoader* choose_loader(
    std::span<const std::shared_ptr<const ErasedLoader>> loaders, std::string_view path,
    ecs::TypeId type);

/// Wraps a typed loader function.
template <class T, class S, class F>
[[nodiscard]] std::shared_ptr<const ErasedLoader> make_loader(std::string name,
                                                              std::vector<std::string> extensions,
                                                              F function) {
    auto loader = std::make_shared<ErasedLoader>();
    loader->name = std::move(name);
    loader->extensions = std::move(extensions);
    loader->asset_type = ecs::type_id<T>();
    loader->settings_type = ecs::type_id<S>();
    loader->load = [function = std::move(function)](
                       Reader& reader, const void* settings,
                       LoadContext& context) -> std::expected<std::shared_ptr<void>, std::string> {
        static const S defaults{};
        const S& chosen = settings != nullptr ? *static_cast<const S*>(settings) : defaults;
        std::expected<T, std::string> asset = function(reader, chosen, context);
        if (!asset) {
            return std::unexpected(std::move(asset.error()));
        }
        return std::shared_ptr<void>(std::make_shared<T>(std::move(*asset)));
    };
    return loader;
}

}  // namespace detail

}  // namespace vornhall::asset
