#pragma once
// Test doubles of the services the interface toolkit reads: an image cache loader answering
// from a table, and a manifest holding texture sizes.

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"

#include "client/play/ui.hpp"
#include "client/wc3/manifest.hpp"

namespace vornhall::play::test {

/// Answers image requests from a table; unknown paths are still on their way.
class TableIcons final : public IconLoader {
public:
    std::map<std::string, ImageAnswer, std::less<>> answers;
    int requests = 0;

    ImageAnswer load(std::string_view path) override {
        ++requests;
        auto it = answers.find(path);
        return it != answers.end() ? it->second : ImageAnswer{};
    }
    /// Makes `path` ready with a made-up image handle.
    void ready(std::string_view path, std::uint32_t index) {
        answers[std::string(path)] =
            ImageAnswer{ArtState::Ready, render::Handle<render::Image>{index, 0}};
    }
};

/// A manifest listing textures of the given sizes.
inline wc3::ManifestAsset manifest_with(
    std::initializer_list<std::pair<std::string_view, glm::uvec2>> textures) {
    wc3::ManifestAsset manifest;
    for (const auto& [path, size] : textures) {
        manifest.files[std::string(path)] = wc3::ManifestFile{
            std::string(path) + ".mip.png", wc3::file_kind::Texture{size.x, size.y}, 100};
    }
    return manifest;
}

/// Puts a loaded manifest in place (its store and the handle the loader keeps).
inline void load_manifest(ecs::World& world, wc3::ManifestAsset manifest) {
    auto& store = world.resource<asset::Assets<wc3::ManifestAsset>>();
    world.insert_resource(wc3::ManifestHandle{store.add(std::move(manifest))});
}

/// Every frame advances time by exactly `step`.
inline void use_fixed_step(ecs::App& app, std::chrono::milliseconds step) {
    app.world().insert_resource(ecs::TimeStep{std::chrono::duration_cast<ecs::Duration>(step)});
}

}  // namespace vornhall::play::test
